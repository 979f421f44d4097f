// Game messages the HUD and the talk window send. Least forms, each noting its call: the talk
// and trade messages until the NPC work, the loot request until the head-up display work.
#pragma once

void NetMsg_NPCINITTALK(int npc, int row);
void NetMsg_NPCDONETALK(int npc, int row);
void NetMsg_NPCDONETRADE(int npc, int row);
constexpr int kNpcTalkTextChars = 81;  // the text a talk message carries
// Asks the NPC about a keyword (or a typed text, cut to kNpcTalkTextChars).
void NetMsg_NPCTALK(int npc, int row, int argument, int keyword, const char* text);
// Takes loot entry `entry` of creature `bag` (-1: everything).
void NetMsg_REQLOOT(int row, int bag, int entry);
