// The message packs: the quest text pack, open while the party is in a spoke and read one
// text at a time, and the PC talk packs, one per party row, held whole in memory. A pack is
// int32 count, `count` heads {id, offset from the file start, length with the zero} sorted
// by id, then the texts. A pack whose heads do not fit it is fatal when it is opened.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- quest texts ("QUESTTEXT.PAK", the language letter in front unless it is 'E')
// Spoke entry: opens the pack of the current language (QuestText_OpenFile).
void QuestText_Open();
// Opens `name` and reads its heads; the file stays open. A pack left open is closed first.
// Fatal "ZORN4: Open Error On %s" when it cannot be opened.
void QuestText_OpenFile(const char* name);
// Spoke exit: closes the pack and frees its heads (every look-up then finds nothing).
void QuestText_Close();
// The byte offset of the id's head in the head table, or -1.
int QuestText_Find(int id);
// The text of `id` in a new buffer the caller frees (std::free); fatal
// "VX5150:: TextMsg# %d NOT FOUND" for an id the pack lacks.
char* QuestText_Get(int id);
// QuestText_Get into `buffer` (`bufferBytes` long; a longer text is cut), then freed.
void QuestText_CopyN(char* buffer, size_t bufferBytes, int id);
template <size_t N>
void QuestText_Copy(char (&buffer)[N], int id) {
    QuestText_CopyN(buffer, N, id);
}
// 1 while the pack is open.
extern int32_t gQuestTextOpen;

// ---- PC talk packs ("pctalk/TALKPAK.%03d" by the race value of the party row's record)
constexpr int kPCTalkTextBytes = 256;  // a said line, with its zero
// Loads the pack of party row `row`, freeing the old one. Fatal "ZORN4: Open Error On %s"
// when the race's pack is missing.
void PCTalk_Load(int row);
// Frees the row's pack (PC removal, shut-down).
void PCTalk_Free(int row);
// Forgets the row's pack without freeing it (start-up).
void PCTalk_ClearSlot(int row);
// The byte offset of the id's head in the row's pack, or -1 (also for a row outside the
// party). A caller with an id from a peer asks this before PCTalk_GetText or PCTalk_Say.
int PCTalk_Find(int row, int id);
// The row's text of `id` in place; fatal "ZORN4: PCTalkMsg# %d NOT FOUND" when it has none.
const char* PCTalk_GetText(int row, int id);
// The PC says its text of `id`.
void PCTalk_Say(int row, int id);
// The PC says its text of `id` with `word` in place of the first "$" (appended when there is
// none); the line is cut to kPCTalkTextBytes - 1 characters.
void PCTalk_SayWith(int row, int id, const char* word);
// The line PCTalk_SayWith says, built into `out` (kPCTalkTextBytes).
void PCTalk_FillWord(const char* text, const char* word, char* out);
