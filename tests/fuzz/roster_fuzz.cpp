// The hero roster "ROSTER.DAT": its list, every slot's hero read and checked as a game
// takes it, and the creation screen's slot marks.
#include "characters/roster.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({"ROSTER.DAT"});
    fuzz::WriteInput("ROSTER.DAT", data, size);
    return fuzz::RunInput(
        [] {
            Roster_Open();
            for (int slot = 0; slot < kRosterSlots; ++slot) Roster_ReadHeroAt(slot, &gPendingHeroes[0]);
            Roster_Close();
            Roster_ReadHero(&gPendingHeroes[0], 1);
            Roster_MarkSlots(2);
        },
        [] {
            Roster_Close();
            Roster_ClearSlotMarks();
        });
}
