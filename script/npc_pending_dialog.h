// Functions of the NPC work that other owners build; these do nothing until they land.
#pragma once

void RunNPCScript();
void NPC_RunFromStart();
void Lexicon_LearnMarkedWords(const char* text, int npc, int pc);
void PCTalk_Say(int pc, int id);
void PCTalk_SayWith(int pc, int id, const char* word);
