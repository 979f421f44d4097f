// The overlay queue's bookkeeping (no device needed).
#include <gtest/gtest.h>

#include "render/card_local.h"
#include "render/overlay.h"
#include "render/screen.h"

namespace {

int CountKind(int32_t kind) {
    int n = 0;
    for (CardOverlay* e = Card_OverlayHead(); e; e = e->next) n += e->kind == kind && e->framesLeft > 0;
    return n;
}

}  // namespace

TEST(Overlay, DirtyMarksMakeOneFullScreenCopy) {
    gScreenWidth = 640;
    gScreenHeight = 480;
    Card_SetDirtyRegion(640, 480);  // as the card does when it comes up: marked
    ASSERT_NE(Card_QueueDirtyRegions(), nullptr);
    Card_ClearOverlays();
    // A rectangle wholly right of the screen leaves the region clean.
    Screen_MarkDirty(640, 0, 10, 10);
    EXPECT_EQ(Card_QueueDirtyRegions(), nullptr);
    Screen_MarkDirty(0, 0, 10, 10);
    Screen_MarkDirty(100, 100, 10, 10);
    CardOverlay* e = Card_QueueDirtyRegions();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, OVERLAY_COPY);
    EXPECT_EQ(e->framesLeft, gOverlayRepeatCount);
    EXPECT_EQ(Card_QueueDirtyRegions(), nullptr);  // the mark was cleared
    EXPECT_EQ(CountKind(OVERLAY_COPY), 1);
}

TEST(Overlay, KeyedCopiesLastOneFrameOrTwoWhilePersistent) {
    gOverlayPersist = 0;
    Card_QueueCanvasCopyKeyed(0, 0, 8, 8);
    Card_FlushKeyedCopies();
    Card_DropFinishedOverlays();
    EXPECT_EQ(Card_OverlayCount(), 0);

    gOverlayPersist = 1;
    Card_QueueCanvasCopyKeyed(0, 0, 8, 8);
    Card_FlushKeyedCopies();
    Card_DropFinishedOverlays();
    EXPECT_EQ(Card_OverlayCount(), 1);
    Card_FlushKeyedCopies();
    Card_DropFinishedOverlays();
    EXPECT_EQ(Card_OverlayCount(), 0);
}

TEST(Overlay, ThePoolHoldsTwoHundredFiftySixEntries) {
    gOverlayPersist = 0;
    for (int i = 0; i < kOverlayPool; ++i) ASSERT_NE(Card_QueueCanvasCopyKeyed(i, 0, 1, 1), nullptr) << i;
    EXPECT_EQ(Card_QueueCanvasCopyKeyed(0, 0, 1, 1), nullptr);  // the 257th is lost
    EXPECT_EQ(Card_OverlayCount(), kOverlayPool);
    Card_ClearOverlays();
    EXPECT_EQ(Card_OverlayCount(), 0);
    // Freed entries are taken again from the start of the pool.
    EXPECT_NE(Card_QueueCanvasCopyKeyed(0, 0, 1, 1), nullptr);
    EXPECT_EQ(Card_OverlayCount(), 1);
}
