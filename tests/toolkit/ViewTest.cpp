// Views and containers: hit tests, dirty/update cycles, ownership through
// the list, update modes, event routing and offsets.
#include <memory>

#include "CBitmap.h"
#include "COffscreenContext.h"
#include "CViewContainer.h"
#include "ToolkitFixture.h"

namespace {

class ViewTest : public HeadlessTest {
protected:
    // Takes the context's port handle to be a platform::Port, as the headless backend supplies.
    static platform::Port& portOf(CDrawContext& c) { return *static_cast<platform::Port*>(c.getPort()); }
};

TEST_F(ViewTest, HitTestCountsAllFourEdgesInside) {
    CView v(CRect(10, 10, 20, 20));
    struct Case {
        CPoint p;
        bool hit;
    };
    // Both the left and top edge (10) and the right and bottom edge (20) are hits; 9 and 21 miss.
    const Case cases[] = {{{20, 20}, true}, {{10, 10}, true}, {{21, 15}, false},
                          {{15, 9}, false}, {{10, 20}, true}, {{9, 15}, false}};
    for (const Case& c : cases) EXPECT_EQ(v.hitTest(c.p), c.hit) << c.p.h << "," << c.p.v;
}

TEST_F(ViewTest, CheckUpdateIsTrueForTouchingRectangles) {
    CView v(CRect(10, 10, 20, 20));
    // touching meets the view only at the point (20, 10), while apart begins one pixel to the
    // right.
    CRect touching(20, 0, 30, 10), apart(21, 0, 30, 30), inside(12, 12, 13, 13);
    EXPECT_TRUE(v.checkUpdate(touching));
    EXPECT_FALSE(v.checkUpdate(apart));
    EXPECT_TRUE(v.checkUpdate(inside));
}

TEST_F(ViewTest, DirtyUpdateCycleDrawsOnce) {
    RecordingView v(CRect(0, 0, 5, 5));
    EXPECT_FALSE(v.isDirty());
    // Nothing is dirty yet, so update draws nothing, even with no context.
    v.update(nullptr);
    EXPECT_EQ(v.draws, 0);
    CRect bigger(0, 0, 8, 8);
    // Resizing marks the view dirty, but the next lines show the mouseable area keeps the old
    // size.
    v.setViewSize(bigger);
    EXPECT_TRUE(v.isDirty());
    CRect area;
    v.getMouseableArea(area);
    EXPECT_EQ(area, CRect(0, 0, 5, 5)) << "the mouseable area stays";
    v.update(nullptr);
    EXPECT_EQ(v.draws, 1);
    EXPECT_FALSE(v.isDirty());
    v.update(nullptr);
    EXPECT_EQ(v.draws, 1);
}

TEST_F(ViewTest, ReferenceCountsThroughAddAndRemove) {
    // Made with new because forget, not scope, ends its life.
    CViewContainer* box = new CViewContainer(CRect(0, 0, 50, 50), nullptr, nullptr);
    box->useOffscreen(false);
    bool keptDeleted = false, releasedDeleted = false;
    // Each view sets its flag when destroyed, which is how deletion is observed.
    auto* kept = new RecordingView(CRect(0, 0, 5, 5), nullptr, "kept", &keptDeleted);
    auto* released = new RecordingView(CRect(0, 0, 5, 5), nullptr, "released", &releasedDeleted);
    box->addView(kept);
    box->addView(released);
    // Two references: the creator's and the container's.
    EXPECT_EQ(kept->getNbReference(), 2);
    EXPECT_EQ(kept->attachedTo, box);
    EXPECT_TRUE(kept->isDirty()) << "added views are marked dirty";
    EXPECT_EQ(kept->getParentView(), box);

    // With false, the container drops its reference without destroying the view.
    box->removeView(kept, false);
    EXPECT_FALSE(keptDeleted);
    EXPECT_EQ(kept->getNbReference(), 1);
    EXPECT_EQ(kept->removedFrom, box);
    EXPECT_FALSE(box->isChild(kept));

    // With true the view is destroyed, as its flag shows.
    box->removeView(released, true);
    EXPECT_TRUE(releasedDeleted);
    EXPECT_EQ(box->getNbViews(), 0);

    // Removing a view that is not in the list changes nothing.
    box->removeView(kept, true);
    EXPECT_FALSE(keptDeleted);
    EXPECT_EQ(kept->getNbReference(), 1);

    // The creator's reference is the last one now.
    kept->forget();
    EXPECT_TRUE(keptDeleted);

    // The container's destructor releases what it still holds.
    bool lastDeleted = false;
    // The added view's only reference is the container's.
    box->addView(new RecordingView(CRect(0, 0, 5, 5), nullptr, "last", &lastDeleted));
    box->forget();
    EXPECT_TRUE(lastDeleted);
}

TEST_F(ViewTest, GetViewOutsideTheListIsNull) {
    CViewContainer box(CRect(0, 0, 50, 50), nullptr, nullptr);
    EXPECT_EQ(box.getNbViews(), 0);
    EXPECT_EQ(box.getView(0), nullptr);
    auto* a = new CView(CRect(0, 0, 1, 1));
    auto* b = new CView(CRect(0, 0, 1, 1));
    box.addView(a);
    box.addView(b);
    EXPECT_EQ(box.getView(0), a);
    EXPECT_EQ(box.getView(1), b);
    // Any index outside 0 .. count - 1 gives null.
    EXPECT_EQ(box.getView(-1), nullptr);
    EXPECT_EQ(box.getView(2), nullptr);
    // A null view is not added.
    box.addView(nullptr);
    EXPECT_EQ(box.getNbViews(), 2);
}

TEST_F(ViewTest, ClickReachesTheTopmostEnabledChildInLocalCoordinates) {
    CViewContainer box(CRect(100, 50, 200, 150), nullptr, nullptr);
    box.useOffscreen(false);
    auto* below = new RecordingView(CRect(0, 0, 40, 40));
    auto* above = new RecordingView(CRect(20, 20, 60, 60));
    box.addView(below);
    box.addView(above);
    COffscreenContext ctx(nullptr, 10, 10, kBlackCColor);

    // (130, 80) minus the container's origin (100, 50) is local (30, 30), inside both children;
    // the one added last is tried first.
    CPoint overlap(130, 80);  // local (30, 30)
    box.mouse(&ctx, overlap);
    EXPECT_EQ(above->clicks, 1);
    EXPECT_EQ(below->clicks, 0);
    EXPECT_EQ(above->lastClick, CPoint(30, 30));

    // A child that is not mouse-enabled is skipped, so the click falls through to the child below.
    above->setMouseEnabled(false);
    box.mouse(&ctx, overlap);
    EXPECT_EQ(below->clicks, 1);
    EXPECT_EQ(above->clicks, 1);
    EXPECT_TRUE(box.hitTestSubViews(overlap));
    // Local (95, 95) lies in neither child.
    CPoint nowhere(195, 145);
    EXPECT_FALSE(box.hitTestSubViews(nowhere));
    // The context's offsets are back where they were.
    EXPECT_EQ(ctx.getOffset(), CPoint(0, 0));
    EXPECT_EQ(ctx.getOffsetScreen(), CPoint(0, 0));
}

TEST_F(ViewTest, KeyHandledByAChildStopsThere) {
    CViewContainer box(CRect(0, 0, 50, 50), nullptr, nullptr);
    auto* first = new RecordingView(CRect(0, 0, 5, 5));
    auto* second = new RecordingView(CRect(0, 0, 5, 5));
    auto* third = new RecordingView(CRect(0, 0, 5, 5));
    first->keyAnswer = 5;
    second->keyAnswer = 7;
    box.addView(first);
    box.addView(second);
    box.addView(third);
    // The children are tried from the last added: third does not stop the key, second answers 7
    // and stops it, and first is never asked.
    CKeyCode key{'a', 0, 0};
    EXPECT_EQ(box.onKeyDown(key), 7);
    EXPECT_EQ(third->keysDown, 1);
    EXPECT_EQ(second->keysDown, 1);
    EXPECT_EQ(first->keysDown, 0);
    second->keyAnswer = -1;
    first->keyAnswer = -1;
    // When every child answers -1, all are asked and the container returns -1.
    EXPECT_EQ(box.onKeyUp(key), -1);
    EXPECT_EQ(first->keysUp, 1);
}

// A container whose children draw into a window context, for counting draws
// and reading pixels.
class ContainerDrawTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // The container tests draw into this 60 x 60 window, which starts all black.
        window.reset(backend.openWindow(kHostWindow, 60, 60).window);
        ASSERT_TRUE(window);
        ctx = std::make_unique<CDrawContext>(nullptr, window.get(), window.get());
        window->port().setForeColor(platform::kBlack);
        window->port().fillRect(window->port().bounds());
    }
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<CDrawContext> ctx;
};

TEST_F(ContainerDrawTest, RedrawAllRedrawsEverythingUpdateDirtyOnlyTheDirtyChild) {
    for (long mode : {long(kContainerRedrawAll), long(kContainerUpdateDirty)}) {
        window->port().setForeColor(platform::kBlack);
        window->port().fillRect(window->port().bounds());
        CViewContainer box(CRect(10, 10, 50, 50), nullptr, nullptr);
        box.setMode(mode);
        box.setBackgroundColor(kYellowCColor);
        auto* a = new RecordingView(CRect(0, 0, 10, 10), nullptr, "a", nullptr, kRedCColor);
        auto* b = new RecordingView(CRect(20, 20, 30, 30), nullptr, "b", nullptr, kBlueCColor);
        box.addView(a);
        box.addView(b);
        // Attaching creates the off-screen context the container draws through.
        box.attached(nullptr);
        ASSERT_NE(box.getOffscreenContext(), nullptr);
        box.draw(ctx.get());
        ASSERT_EQ(a->draws, 1);
        ASSERT_EQ(b->draws, 1);
        // The container's origin is (10, 10), so child a covers window (10, 10)-(20, 20), and (45,
        // 45) is local (35, 35), where only the yellow background lies.
        EXPECT_EQ(pixelOf(window->port(), 15, 15), kRedCColor);
        EXPECT_EQ(pixelOf(window->port(), 45, 45), kYellowCColor);
        EXPECT_EQ(pixelOf(window->port(), 10, 10), kRedCColor) << "the child's top-left pixel";
        EXPECT_EQ(pixelOf(window->port(), 9, 9), kBlackCColor) << "nothing outside the container";

        // Paint over the screen to see what the update copies back.
        window->port().setForeColor(platform::kWhite);
        window->port().fillRect(platform::Rect{0, 0, 60, 60});
        b->setDirty(true);
        box.update(ctx.get());
        if (mode == kContainerRedrawAll) {
            EXPECT_EQ(a->draws, 2);
            EXPECT_EQ(b->draws, 2);
        } else {
            EXPECT_EQ(a->draws, 1);
            EXPECT_EQ(b->draws, 2);
        }
        // Either way the whole off-screen area reaches the screen.
        EXPECT_EQ(pixelOf(window->port(), 15, 15), kRedCColor);
        // Child b at local (20, 20)-(30, 30) is window (30, 30)-(40, 40).
        EXPECT_EQ(pixelOf(window->port(), 35, 35), kBlueCColor);
        EXPECT_EQ(pixelOf(window->port(), 45, 45), kYellowCColor);
        EXPECT_FALSE(box.isDirty());

        // The first update cleared every dirty flag.
        box.update(ctx.get());
        EXPECT_EQ(b->draws, 2) << "nothing dirty: nothing drawn";
    }
}

TEST_F(ContainerDrawTest, PartialDrawDrawsOverlappingChildrenAndTheBackgroundPart) {
    CViewContainer box(CRect(10, 10, 50, 50), nullptr, nullptr);
    box.setBackgroundColor(kYellowCColor);
    auto* a = new RecordingView(CRect(0, 0, 10, 10), nullptr, "a", nullptr, kRedCColor);
    auto* b = new RecordingView(CRect(20, 20, 30, 30), nullptr, "b", nullptr, kBlueCColor);
    box.addView(a);
    box.addView(b);
    // In local coordinates the area is (18, 18)-(24, 24), which overlaps b at (20, 20)-(30, 30)
    // and misses a.
    CRect area(28, 28, 34, 34);  // parent coordinates: touches only b
    box.drawRect(ctx.get(), area);
    EXPECT_EQ(a->draws, 0);
    EXPECT_EQ(b->draws, 1);
    EXPECT_EQ(pixelOf(window->port(), 31, 31), kBlueCColor);
    EXPECT_EQ(pixelOf(window->port(), 45, 45), kBlackCColor) << "only the area reaches the screen";
    EXPECT_EQ(pixelOf(window->port(), 33, 33), kBlueCColor);
    // The area's right and bottom edge (34) is left out.
    EXPECT_EQ(pixelOf(window->port(), 34, 34), kBlackCColor);
}

TEST_F(ContainerDrawTest, BackgroundBitmapFromItsOffsetAndItsReference) {
    CFrame frame(CRect(0, 0, 10, 10), nullptr, nullptr);
    CBitmap* bg = new CBitmap(frame, 40, 40);
    platform::Port* world = static_cast<platform::Port*>(bg->getHandle());
    // Each pixel's red and green give its own coordinates, so a pixel on screen shows which part
    // of the bitmap was drawn.
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 40; x++) world->setPixel(x, y, platform::Rgb{uint8_t(x), uint8_t(y), 7});
    {
        CViewContainer box(CRect(10, 10, 30, 30), nullptr, bg);
        // Passing the bitmap to the constructor adds the container's reference to the creator's.
        EXPECT_EQ(bg->getNbReference(), 2);
        box.setBackground(bg);
        EXPECT_EQ(bg->getNbReference(), 2) << "the same bitmap again keeps it";
        box.setBackgroundOffset(CPoint(5, 3));
        box.draw(ctx.get());
        // Window (10, 10) is local (0, 0), and the offset (5, 3) shifts it to bitmap (5, 3); (29,
        // 29) is local (19, 19), which gives (24, 22).
        EXPECT_EQ(window->port().getPixel(10, 10), (platform::Rgb{5, 3, 7}));
        EXPECT_EQ(window->port().getPixel(29, 29), (platform::Rgb{24, 22, 7}));
        // A partial draw shows the same part of the bitmap at each pixel.
        window->port().setForeColor(platform::kWhite);
        window->port().fillRect(platform::Rect{0, 0, 60, 60});
        CRect area(20, 20, 25, 25);
        box.drawRect(ctx.get(), area);
        // Window (22, 21) is local (12, 11), and the offset makes it (17, 14), as a full draw
        // would give.
        EXPECT_EQ(window->port().getPixel(22, 21), (platform::Rgb{17, 14, 7}));
        EXPECT_EQ(window->port().getPixel(19, 19), platform::kWhite);
    }
    // The container's destructor dropped its reference, leaving only the creator's.
    EXPECT_EQ(bg->getNbReference(), 1);
    bg->forget();
}

TEST_F(ContainerDrawTest, DirectlyDrawingContainersNestWithAddedOffsets) {
    CViewContainer outer(CRect(10, 10, 60, 60), nullptr, nullptr);
    outer.useOffscreen(false);
    // The inner container is transparent too, so only the leaf's pixels change.
    outer.setTransparency(true);  // no background fill
    auto* inner = new CViewContainer(CRect(5, 5, 40, 40), nullptr, nullptr);
    inner->useOffscreen(false);
    inner->setTransparency(true);
    auto* leaf = new RecordingView(CRect(2, 3, 6, 8));
    inner->addView(leaf);
    outer.addView(inner);
    outer.draw(ctx.get());
    // 10 + 5 + 2 = 17, 10 + 5 + 3 = 18.
    EXPECT_EQ(pixelOf(window->port(), 17, 18), kRedCColor);
    EXPECT_EQ(pixelOf(window->port(), 16, 18), kBlackCColor);
    // The leaf at (2, 3)-(6, 8) covers window columns 17 to 20 and rows 18 to 22; (21, 23) is just
    // past it.
    EXPECT_EQ(pixelOf(window->port(), 20, 22), kRedCColor);
    EXPECT_EQ(pixelOf(window->port(), 21, 23), kBlackCColor);
    EXPECT_EQ(ctx->getOffset(), CPoint(0, 0));

    // Clicks take the same way down: window (19, 20) is (4, 5) in the inner
    // container, where the leaf lives.
    CPoint where(19, 20);
    outer.mouse(ctx.get(), where);
    EXPECT_EQ(leaf->clicks, 1);
    EXPECT_EQ(leaf->lastClick, CPoint(4, 5));
}

TEST_F(ContainerDrawTest, ModifyAndRestoreDrawContext) {
    ctx->setOffset(CPoint(1, 2));
    ctx->setOffsetScreen(CPoint(3, 4));
    long save[4];
    CRect r(10, 20, 30, 40);
    // The old screen offset goes into save[0..1] and the old offset into save[2..3]; the rect's
    // top-left (10, 20) is added to both, giving (11, 22) and (13, 24).
    modifyDrawContext(save, ctx.get(), r);
    EXPECT_EQ(save[0], 3);
    EXPECT_EQ(save[1], 4);
    EXPECT_EQ(save[2], 1);
    EXPECT_EQ(save[3], 2);
    EXPECT_EQ(ctx->getOffset(), CPoint(11, 22));
    EXPECT_EQ(ctx->getOffsetScreen(), CPoint(13, 24));
    restoreDrawContext(ctx.get(), save);
    EXPECT_EQ(ctx->getOffset(), CPoint(1, 2));
    EXPECT_EQ(ctx->getOffsetScreen(), CPoint(3, 4));
}

TEST_F(ContainerDrawTest, DropsAndWheelGoToTheChildUnderTheMouse) {
    CFrame frame(CRect(0, 0, 100, 100), kHostWindow, nullptr);
    auto* box = new CViewContainer(CRect(20, 20, 80, 80), &frame, nullptr);
    auto* child = new RecordingView(CRect(10, 10, 20, 20));
    box->addView(child);
    frame.addView(box);

    // Only the string's pointer travels as the drop item.
    const char* file = "/tmp/x.wav";
    void* items[] = {const_cast<char*>(file)};
    // Window (35, 35) is box-local (15, 15), inside the child at (10, 10)-(20, 20), which gets it
    // in the box's coordinates; (75, 75) is local (55, 55), which hits no child.
    CPoint at(35, 35);
    EXPECT_TRUE(box->onDrop(items, 1, 0, at));
    EXPECT_EQ(child->dropWhere, CPoint(15, 15));
    CPoint miss(75, 75);
    EXPECT_FALSE(box->onDrop(items, 1, 0, miss));
    child->setMouseEnabled(false);
    // A child that is not mouse-enabled refuses the drop.
    EXPECT_FALSE(box->onDrop(items, 1, 0, at));

    pointerAt(31, 32);  // the child's mouseable area, in window coordinates
    EXPECT_EQ(box->getCurrentView(), child) << "the mouse-enabled flag is not consulted";
    // The child is still not mouse-enabled here, yet the wheel reaches it at box-local (11, 12).
    EXPECT_TRUE(box->onWheel(frame.getFrameContext(), CPoint(31, 32), 2.0f));
    EXPECT_EQ(child->wheels, 1);
    EXPECT_EQ(child->wheelWhere, CPoint(11, 12));
    EXPECT_EQ(child->wheelDistance, 2.0f);
    pointerAt(90, 90);
    EXPECT_FALSE(box->onWheel(frame.getFrameContext(), CPoint(90, 90), 1.0f));

    // The frame held the last reference to box, and box the last to child.
    frame.removeView(box, true);  // the last reference: box and child go
}

} // namespace
