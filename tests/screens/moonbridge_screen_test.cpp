// The moonbridge travel page over its table: gates, runes and the lock switch; the
// destinations a character learns by using a gate and by carrying the key; placing runes;
// the journey's countdown and where it ends. The page's messages are captured as a joiner
// sends them to the host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "net/moonbridge_messages.h"
#include "net/msg_types.h"
#include "objects/gobj.h"
#include "render/string_files.h"
#include "screens/moonbridge_screen.h"
#include "script/scene.h"
#include "shell/byte_io.h"
#include "shell/frame_clock.h"
#include "shell/spoke.h"
#include "shell/status_lines.h"
#include "tests/net/net_roles.h"
#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"
#include "world/world_collision.h"

namespace {

using namespace nettest;

// Plays the moonbridge page as a user would: Moonbridge_Open fills gMoonbridgePage and the rune
// flags from the character's known byte, clicks place runes and start the journey,
// Moonbridge_Update counts it down frame by frame, and Moonbridge_Close settles where it ends and
// gives the lock back. Those calls share the page's state, so their order matters. The tests run
// as a joiner, where the outcome shows as captured messages, counted by Sent and read through
// Last.
constexpr int kHero = 0;
constexpr int kSectionTwoBase = 500;  // where the tags of section 2 (200000 and up) begin

// The object tag each gate's world tag names in this world.
int32_t GateObject(int d) { return 0x08000000 | (0x100 + d); }

class Moonbridge : public ::testing::Test {
protected:
    void SetUp() override {
        Joiner();
        std::memset(&gPCData[kHero], 0, sizeof(PCRecord));
        gPCData[kHero].owner = kJoinerId;
        std::memset(gSwitchState, 0, sizeof gSwitchState);
        std::memset(gOBJTag, 0, sizeof gOBJTag);
        // Set before the loop below, which turns each gate's world tag into an index. GateObject
        // gives every destination its own object tag, 0x100 to 0x105 in the low part, so
        // 0x08000FFF is free to stand for an object that is no gate.
        gWorldTagBase[2] = kSectionTwoBase;
        gNumWorldTags = MAX_WORLDTAGS;
        for (int d = 0; d < kMoonbridgeDests; ++d) gOBJTag[WorldTagToIndex(gMoonbridgeDest[d].gateTag)] = GateObject(d);
        gSpokeNumber = 0;
        // Half a second a frame turns the three second journey into six updates.
        gFrameMs = 500;
        std::string error;
        ASSERT_TRUE(kit::WriteFileBytes(".", "Z4STRING.DAT", kit::StringFileBytes(kit::DemoSystemStrings()), &error));
        // Strings loaded by an earlier test are freed before the file just written is read.
        SysString_Free();
        LoadSTRINGS();
    }
    // Returns a reference, so tests both set and read the byte through it. Bit d stands for
    // destination d.
    static uint8_t& KnownByte() { return gPCData[kHero].questFlags[kMoonbridgeQuestFlag]; }
    static int Sent(int32_t type) {
        int n = 0;
        for (const NetSentMessage& m : NetSend_Captured()) n += m.type == type;
        return n;
    }
    // Walks the whole capture, so the latest message of the type wins. The result is null when
    // there is none, which callers check before they read it.
    static const NetSentMessage* Last(int32_t type) {
        const NetSentMessage* found = nullptr;
        for (const NetSentMessage& m : NetSend_Captured())
            if (m.type == type) found = &m;
        return found;
    }
    // Goes through the page's own click handler, so the rules on known, placed and surplus runes
    // apply here too.
    static void Place(std::initializer_list<int> runes) {
        for (int r : runes) Moonbridge_Click(kMoonFieldRune + r);
    }
    // Runs the journey's frames until the page would close.
    static int Journey() {
        int frames = 0;
        // The limit of 100 frames keeps a countdown that never ends from hanging the test.
        while (!gMoonbridgePage.done && frames < 100) {
            Moonbridge_Update(kHero);
            ++frames;
        }
        return frames;
    }
};

TEST_F(Moonbridge, TheTableNamesEachDestinationByItsRunesAndTheLockSwitchClosesAllButOne) {
    for (int d = 0; d < kMoonbridgeDests; ++d) {
        const MoonbridgeDest& m = gMoonbridgeDest[d];
        EXPECT_EQ(Moonbridge_FindByRunes(m.runes[0], m.runes[1], m.runes[2]), d);
        EXPECT_EQ(Moonbridge_FindByRunes(m.runes[2], m.runes[1], m.runes[0]), -1) << "the order counts";
        // The first destination lies in spoke 40 at entry 2. The others are in spoke 0 and have -1
        // for an entry.
        EXPECT_EQ(m.spoke, d == 0 ? 40 : 0);
        EXPECT_EQ(m.entry, d == 0 ? 2 : -1);
    }
    EXPECT_EQ(Moonbridge_FindByRunes(0, 0, 0), -1);
    gSwitchState[0][60] = 1;
    // -2 means the runes name a destination that is closed, as opposed to -1 for runes that name
    // none. With switch 60 of spoke 0 on, only destination 2 stays open.
    const int expected[kMoonbridgeDests] = {-2, -2, 2, -2, -2, -2};
    for (int d = 0; d < kMoonbridgeDests; ++d) {
        const MoonbridgeDest& m = gMoonbridgeDest[d];
        EXPECT_EQ(Moonbridge_FindByRunes(m.runes[0], m.runes[1], m.runes[2]), expected[d]) << d;
    }
    // The same switch is now on in spoke 40 and off in spoke 0, so destination 0 opens again
    // although it lies in spoke 40.
    gSwitchState[40][60] = 1;
    gSwitchState[0][60] = 0;
    EXPECT_EQ(Moonbridge_FindByRunes(4, 3, 0), 0) << "only spoke 0's switch closes";
}

TEST_F(Moonbridge, AGateIsFoundByItsObjectInItsOwnSpoke) {
    for (int d = 1; d < kMoonbridgeDests; ++d) EXPECT_EQ(Moonbridge_FindGate(GateObject(d), 0), d);
    EXPECT_EQ(Moonbridge_FindGate(GateObject(0), 40), 0);
    EXPECT_EQ(Moonbridge_FindGate(GateObject(0), 0), -1) << "the first gate stands in spoke 40";
    EXPECT_EQ(Moonbridge_FindGate(GateObject(3), 40), -1);
    EXPECT_EQ(Moonbridge_FindGate(0x08000FFF, 0), -1);
}

TEST_F(Moonbridge, TheArrowsStepToTheNextKnownDestination) {
    // The mask 0b100101 knows destinations 0, 2 and 5. From 0 a step forward passes over 1 and
    // stops at 2; from 5 it wraps to 0, and from 0 a step back wraps to 5. With only 3 known the
    // search comes round to 3 again, and with none known it stays where it was.
    const struct {
        int current, step, known, next;
    } cases[] = {
        {0, 1, 0b100101, 2}, {2, 1, 0b100101, 5}, {5, 1, 0b100101, 0}, {0, -1, 0b100101, 5}, {2, -1, 0b100101, 0},
        {3, 1, 0b001000, 3}, {3, -1, 0, 3},       {1, 1, 0b111111, 2}, {4, -7, 0b010001, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Moonbridge_NextKnown(c.current, c.step, c.known), c.next) << c.current << " " << c.step;
    EXPECT_EQ(Moonbridge_NextKnown(9, 1, 0b111111), 0) << "an index past the flag byte is refused";
}

TEST_F(Moonbridge, UsingAGateLearnsItAndTellsTheHostAndTheKeyLearnsTheLast) {
    struct Case {
        int gate;
        uint8_t before;
        bool key;
        int extra;
        uint8_t after;
        int sent;
        int known;
    };
    // In the third case gate 1 adds 0b000010 and the key adds 0b100000 to 0b000100, giving
    // 0b100110 and one message for each new bit. In the last, the party's 0b010001 joins 0b000100
    // as 0b010101 on the page, while the character's own byte stays as it was and nothing is sent.
    const Case cases[] = {
        {3, 0, false, 0, 0b001000, 1, 0b001000},                // first use: learned and sent
        {3, 0b001000, false, 0, 0b001000, 0, 0b001000},         // known already: nothing sent
        {1, 0b000100, true, 0, 0b100110, 2, 0b100110},          // the key learns destination 5 too
        {2, 0b000100, false, 0b010001, 0b000100, 0, 0b010101},  // the party's bits are shown, not kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gate);
        NetSend_ClearCaptured();
        KnownByte() = c.before;
        // The slot is emptied for every case, so the key of one case does not teach destination 5
        // in the next.
        gPCData[kHero].inventory[40] = ItemInstance{};
        if (c.key) gPCData[kHero].inventory[40].itemId = 327;
        Moonbridge_Open(kHero, GateObject(c.gate), c.extra);
        EXPECT_EQ(gMoonbridgePage.here, c.gate);
        EXPECT_EQ(gMoonbridgePage.shown, c.gate);
        EXPECT_EQ(KnownByte(), c.after);
        EXPECT_EQ(gMoonbridgePage.known, c.known);
        EXPECT_EQ(Sent(Z4sys_pcqflag), c.sent);
        if (const NetSentMessage* m = Last(Z4sys_pcqflag)) {
            EXPECT_EQ(m->dest, kHostId);
            ByteReader r(m->bytes.data() + 4, 12);
            EXPECT_EQ(r.i32(), kHero);
            EXPECT_EQ(r.i32(), kMoonbridgeQuestFlag);
            // When two messages went out, the last one carries the byte with both bits set.
            EXPECT_EQ(r.i32(), c.after);
        }
        // Exactly the runes of the known destinations are known.
        int runes = 0;
        // Gathers the runes of the known destinations as bits. Destinations 1 (2 0 5) and 2 (6 2
        // 5) would give runes 0, 2, 5 and 6, the shared ones once.
        for (int d = 0; d < kMoonbridgeDests; ++d)
            if (c.known & (1 << d))
                for (int16_t r : gMoonbridgeDest[d].runes) runes |= 1 << r;
        for (int r = 0; r < kMoonRunes; ++r) EXPECT_EQ(gMoonRunes[r], (runes >> r) & 1 ? MOONRUNE_KNOWN : 0) << r;
    }
    // A gate the table does not hold counts as the first destination.
    KnownByte() = 0;
    // Being taken for destination 0, the gate also teaches it, so bit 0 is set and the byte
    // becomes 1.
    Moonbridge_Open(kHero, 0x08000FFF, 0);
    EXPECT_EQ(gMoonbridgePage.shown, 0);
    EXPECT_EQ(KnownByte(), 1);
}

TEST_F(Moonbridge, OnlyKnownRunesArePlacedOnceEachAndThreeAtMost) {
    KnownByte() = 0b000110;  // runes 2 0 5 and 6 2 5
    Moonbridge_Open(kHero, GateObject(1), 0);
    Place({3, 2, 2});
    EXPECT_EQ(gMoonbridgePage.placedCount, 1) << "rune 3 is unknown, rune 2 goes in once";
    Moonbridge_Click(kMoonFieldButton);
    EXPECT_EQ(gMoonbridgePage.phase, 0) << "no journey before three runes";
    // Runes 0 and 5 join rune 2 and fill the three places in the order clicked. Rune 6 is known,
    // so it is the count alone that keeps it out.
    Place({0, 5, 6});
    EXPECT_EQ(gMoonbridgePage.placedCount, 3);
    EXPECT_EQ(gMoonbridgePage.placed[2], 5);
    EXPECT_FALSE(gMoonRunes[6] & MOONRUNE_PLACED) << "a fourth rune is ignored";
    // The second button takes all runes back, clearing the count and the placed flag of each rune.
    Moonbridge_Click(kMoonFieldButton + 1);
    EXPECT_EQ(gMoonbridgePage.placedCount, 0);
    for (int16_t r : gMoonRunes) EXPECT_FALSE(r & MOONRUNE_PLACED);
    Moonbridge_Click(kMoonFieldArrow + 1);
    EXPECT_EQ(gMoonbridgePage.shown, 2);
    // Only destinations 1 and 2 are known, so a second press of the same arrow comes back to 1.
    Moonbridge_Click(kMoonFieldArrow + 1);
    EXPECT_EQ(gMoonbridgePage.shown, 1);
    Moonbridge_Click(kMoonFieldButton + 2);
    EXPECT_TRUE(gMoonbridgePage.done);
}

TEST_F(Moonbridge, TheJourneyEndsWhereTheRunesLeadWhenTheWayIsKnownAndOpen) {
    gSpokeNumber = kNoCollisionSpoke;  // the beam drops to no floor here
    struct Case {
        const char* what;
        int known;
        std::initializer_list<int> runes;
        int lockSwitch;
        bool teleport;
        int text;
    };
    // Opening below also teaches destination 0, so its runes 4 3 0 are known in every case. In the
    // unknown case they join 2 0 5 of destination 1, which is enough to place 5 3 2 although
    // destination 3 itself is not known. In the closed case destination 4 (0 7 1) is known, but
    // the switch shuts it.
    const Case cases[] = {
        {"known", 0b011010, {5, 3, 2}, 0, true, 5068},    {"the gate itself", 0b000010, {2, 0, 5}, 0, false, 0},
        {"unknown", 0b000011, {5, 3, 2}, 0, false, 5069},  // its runes known from others
        {"closed", 0b010010, {0, 7, 1}, 1, false, 5070},  {"first gate", 0b000011, {4, 3, 0}, 0, true, 5068},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetSend_ClearCaptured();
        gSwitchState[0][60] = static_cast<uint8_t>(c.lockSwitch);
        KnownByte() = static_cast<uint8_t>(c.known);
        // The page still holds the journey of the case before, so it starts afresh.
        gMoonbridgePage = MoonbridgePage{};
        Moonbridge_Open(kHero, GateObject(4), 0);  // looked up in spoke 20: counts as the first
        // Set by hand, as the gate was not found. Runes 2 0 5 now lead back to the gate the hero
        // stands at, which must neither teleport nor report anything.
        gMoonbridgePage.here = 1;
        Place(c.runes);
        Moonbridge_Click(kMoonFieldButton);
        ASSERT_EQ(gMoonbridgePage.phase, 1);
        EXPECT_EQ(Sent(Z4sys_efx), 1) << "the beam rises";
        EXPECT_EQ(Journey(), 6) << "3 s in frames of 0.5 s";
        EXPECT_EQ(Sent(Z4sys_sfx), 2) << "the beam's sound and, below a second, the arrival's";
        // A marker line: if closing the page adds no message, this is still the last one.
        StatusText_Add("-");
        Moonbridge_Close();
        // For the closed case this is -2, so d may index the table only where a journey was made,
        // as the checks below do.
        const int d = Moonbridge_FindByRunes(*c.runes.begin(), *(c.runes.begin() + 1), *(c.runes.begin() + 2));
        EXPECT_EQ(Sent(Z4sys_mbteleport), c.teleport ? 1 : 0);
        if (const NetSentMessage* m = Last(Z4sys_mbteleport)) {
            ByteReader r(m->bytes.data() + 4, 20);
            EXPECT_EQ(r.i32(), gMoonbridgeDest[d].spoke);
            EXPECT_EQ(r.i32(), gMoonbridgeDest[d].entry);
            // The table holds points in units of 1024, and the message carries them scaled up.
            EXPECT_FLOAT_EQ(r.f32(), gMoonbridgeDest[d].point[0] * 1024.0f);
        }
        if (c.text == 5068) {
            EXPECT_EQ(std::string(StatusText_Last()),
                      "The moonbridge carries you to " + std::string(SysString(8900 + d)) + ".");
        } else if (c.text) {
            EXPECT_STREQ(StatusText_Last(), SysString(c.text));
        } else {
            EXPECT_STREQ(StatusText_Last(), "-");
        }
        // The lock is given back, whatever the end.
        const NetSentMessage* release = Last(Z4sys_moonbrlock);
        ASSERT_NE(release, nullptr);
        ByteReader r(release->bytes.data() + 4, 12);
        EXPECT_EQ(r.i32(), kHero);
        // The lock is released for the object the page was opened with, not for the gate set by
        // hand in here.
        EXPECT_EQ(r.i32(), GateObject(4));
        EXPECT_EQ(r.i32(), 0);
    }
}

TEST_F(Moonbridge, AJourneyCutOffGoesNowhereButStillGivesTheLockBack) {
    KnownByte() = 0b011010;
    Moonbridge_Open(kHero, GateObject(1), 0);
    Place({5, 3, 2});
    // Phase and countdown are set directly, leaving two seconds to go, so Moonbridge_Close meets a
    // journey that has not arrived. Runes and destination are valid, which leaves the unfinished
    // countdown as the only reason not to travel.
    gMoonbridgePage.phase = 1;  // under way when the level loop stops
    gMoonbridgePage.countdown = 2000;
    Moonbridge_Close();
    EXPECT_EQ(Sent(Z4sys_mbteleport), 0);
    EXPECT_EQ(Sent(Z4sys_moonbrlock), 1);
    EXPECT_EQ(gMoonbridgePage.phase, 0);
    // Closing put the phase back to 0, so this update finds nothing to count down and plays no
    // sound.
    Moonbridge_Update(kHero);
    EXPECT_EQ(Sent(Z4sys_sfx), 0) << "the level frame's step does nothing without a journey";
}

}  // namespace
