/*
 * Checks the queue of delayed combat events: when an event fires, when it waits, and when it is
 * dropped unfired. Events are added with a delay in seconds, and each walk of the queue takes the
 * frame time off and fires what has come due. The queue and the creature rows are global, so each
 * test calls Fresh() before it adds events. Most checks read the event count; where firing must be
 * told from dropping, a spell with a countable slow motion or a change of attached items shows it.
 */
#include <gtest/gtest.h>

#include <string>

#include "creatures/combat_events.h"
#include "creatures/creature_models.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"
#include "render/model_manager.h"
#include "shell/frame_clock.h"
#include "tests/creatures/spell_calls.h"
#include "tests/render/card_fixture.h"
#include "tests/support/demo_models.h"
#include "tools/kit/model_files.h"

namespace {

// Marks the rows in use because a walk drops most events of a row that is not, and an earlier test
// may have freed row 8. The 100 ms frame is the step by which the delays below run down.
void Fresh() {
    ZEMEvent_ClearQueue();
    for (int row : {0, 8, 9}) Monster[row].inUse = 1, Monster[row].castHoldLeft = 0;
    gFrameMs = 100;
}

}  // namespace

TEST(ZEMEventQueue, AnEventFiresAtItsTickAndNotBefore) {
    Fresh();
    ZEMEvent_AddEvent(8, 9, ZEMEV_BASH, 5, 0.25f, 0, 3, 7);  // 250 ms
    ZEMEvent_AddEvent(8, 7, ZEMEV_BASH, 6, 0.0f, 0, 0, 0);   // due at the next walk
    // Takes 100 of the 250 ms off the first event and fires the second, which had no delay. The
    // third walk brings the first from 50 to below 0, and it fires.
    ZEMEvent_ProcessQueue();
    ASSERT_EQ(gZEMEventCount, 1);
    EXPECT_EQ(gZEMEvents[0].target, 9);
    ZEMEvent_ProcessQueue();  // 150 left, then 50
    EXPECT_EQ(gZEMEventCount, 1);
    ZEMEvent_ProcessQueue();
    EXPECT_EQ(gZEMEventCount, 0);
}

TEST(ZEMEventQueue, HeldEventsWaitForTheCastersHold) {
    using creaturetest::SlowMotionsApplied;
    const int spell = creaturetest::SlowMotionSpellRow();
    struct Case {
        int32_t holdLeft;
        bool fires, stays;
    };
    // The hold decides, not the delay of 30 seconds: time left keeps the event, 0 fires it on this
    // walk, and -1 drops it without effect.
    const Case cases[] = {{5000, false, true}, {0, true, false}, {-1, false, false}};
    for (const Case& c : cases) {
        Fresh();
        // Puts the clock back, so a slow motion set off by one case does not carry into the next.
        FrameClock_ResetTimeScale();
        Monster[8].castHoldLeft = c.holdLeft;
        ZEMEvent_AddEvent(8, 9, ZEMEV_SPELLEFFECT, spell, 30.0f, 0, 0, 1);  // long delay, hold mode 1
        ZEMEvent_ProcessQueue();
        EXPECT_EQ(SlowMotionsApplied(), c.fires ? 1 : 0) << c.holdLeft;
        EXPECT_EQ(gZEMEventCount, c.stays ? 1 : 0) << c.holdLeft;
    }
    // Once the creature update brings the hold to 0, the held effect fires regardless of its delay.
    Fresh();
    FrameClock_ResetTimeScale();
    Monster[8].castHoldLeft = 5000;
    ZEMEvent_AddEvent(8, 9, ZEMEV_SPELLEFFECT, spell, 30.0f, 0, 0, 1);
    ZEMEvent_ProcessQueue();
    Monster[8].castHoldLeft = 0;
    ZEMEvent_ProcessQueue();
    EXPECT_EQ(SlowMotionsApplied(), 1);
}

// The targets 1 to 5 serve as labels that show which events are left and in what order. Removing
// row 8's events takes out target 1 but keeps its trail and emitter ends, which still have
// something to finish.
TEST(ZEMEventQueue, RemovalKeepsOrderAndTrailEnds) {
    Fresh();
    ZEMEvent_AddEvent(8, 1, ZEMEV_MELEEHIT, 0, 1.0f, 0, 4, 0);
    ZEMEvent_AddEvent(8, 2, ZEMEV_TRAILEND, 0, 1.0f, 0, 0, 0);
    ZEMEvent_AddEvent(9, 3, ZEMEV_MELEEHIT, 0, 1.0f, 0, 4, 0);
    ZEMEvent_AddEvent(8, 4, ZEMEV_EMITTEREND, 0, 1.0f, 0, 5, 0);
    ZEMEvent_AddEvent(9, 5, ZEMEV_MELEEHIT, 0, 1.0f, 0, 6, 0);
    ZEMEvent_RemoveMonsterEvents(8);
    ASSERT_EQ(gZEMEventCount, 4);
    const int32_t kept[] = {2, 3, 4, 5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gZEMEvents[i].target, kept[i]);
    // Removal by type also matches the code: 6 takes out target 5 alone, and -1 then matches
    // whatever code is left, which removes target 3.
    ZEMEvent_RemoveEvents(9, ZEMEV_MELEEHIT, 6);
    ASSERT_EQ(gZEMEventCount, 3);
    EXPECT_EQ(gZEMEvents[2].target, 4);
    ZEMEvent_RemoveEvents(9, ZEMEV_MELEEHIT, -1);
    EXPECT_EQ(gZEMEventCount, 2);
    // Trail and emitter ends of a removed creature still fire.
    Monster[8].inUse = 0;
    // A frame of 2000 ms outruns the delays of one second, so a single walk finishes both
    // remaining events.
    gFrameMs = 2000;
    ZEMEvent_ProcessQueue();
    EXPECT_EQ(gZEMEventCount, 0);
}

TEST(ZEMEventQueue, TheQueueKeeps255AndDropsTheNext) {
    Fresh();
    // The loop adds one event too many. The last one kept has target 254, so the newcomer is
    // refused and no older event gives way to it.
    for (int i = 0; i < ZEMEVENT_QUEUESIZE + 1; ++i) ZEMEvent_AddEvent(8, i, ZEMEV_MELEEHIT, 0, 1.0f, 0, 0, 0);
    EXPECT_EQ(gZEMEventCount, ZEMEVENT_QUEUESIZE);
    EXPECT_EQ(gZEMEvents[ZEMEVENT_QUEUESIZE - 1].target, ZEMEVENT_QUEUESIZE - 1);
}

// The delays are 0, so one walk reaches all three. Row 0 is still in use, so its event goes
// because of the unknown type and not because of its row.
TEST(ZEMEventQueue, EventsOfAFreedCreatureAreDroppedUnfired) {
    Fresh();
    ZEMEvent_AddEvent(8, 9, ZEMEV_MELEEHIT, 0, 0.0f, 0, 0, 0);  // a freed row swings no more
    ZEMEvent_AddEvent(8, 9, ZEMEV_STEALGOLD, 0, 0.0f, 0, 0, 0);
    ZEMEvent_AddEvent(0, 9, 99, 0, 0.0f, 0, 0, 0);  // unknown type: removed without effect
    Monster[8].inUse = 0;
    ZEMEvent_ProcessQueue();
    EXPECT_EQ(gZEMEventCount, 0);
}

TEST(ZEMEventQueue, AnAttachmentChangeReplacesWhatHangsUnderItsCode) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording));
    std::string error;
    ASSERT_TRUE(vxtest::WriteDemoModels(".", &error)) << error;
    // The card and the model files come first, because the creature needs a loaded model before
    // items can hang on it.
    ASSERT_EQ(ZEMGranny_Init(), 0);
    Fresh();
    MonsterData& m = Monster[8];
    m.obj = GOBJ_New();
    m.obj->tag = OBJTAG_MONSTER + 8;
    m.obj->model = LoadMonsterModel(CreatureModelIndex(0), 0, m.obj->tag, 0);
    ASSERT_NE(m.obj->model, nullptr);
    GOBJ* old = GOBJ_New();
    old->tag = OBJTAG_ATTACH + 26;
    ASSERT_EQ(AttachObjectToCreature(8, old, 6), 0);
    GOBJ* other = GOBJ_New();
    other->tag = OBJTAG_ATTACH + 27;
    ASSERT_EQ(AttachObjectToCreature(8, other, 4), 1);
    // The new record is refused here, so only the removal of the old one shows.
    ZEMEvent_AddEvent(8, -1, ZEMEV_ATTACH, 9999, 0.0f, 0, 6, 0);
    ZEMEvent_ProcessQueue();
    EXPECT_EQ(FindAttachSlot(8, 6), -1);
    // Slot 0 is now empty, yet the other item stays in slot 1: a removal does not shift the later
    // slots.
    EXPECT_EQ(FindAttachSlot(8, 4), 1) << "other codes keep their items";
    DetachAllItems(8);
    GOBJ_Free(m.obj);
    // The rows outlive the test, so the pointer to the freed object must not stay behind.
    m.obj = nullptr;
}
