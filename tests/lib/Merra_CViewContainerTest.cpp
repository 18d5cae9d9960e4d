/*
 * Checks how a view container releases, hides and draws its children, and how the frame's lock
 * behaves around that. The lock is probed from a second thread, because it is reentrant and the
 * thread that holds it would simply get it again. The drawing tests render a view tree into a
 * buffer of 100 by 100 pixels and compare colours at chosen points. Views made with new pass to
 * their container on addView, so a test that looks at one after its release takes a reference of
 * its own first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "support/ViewTreeFixtures.h"

namespace {

bool lockedElsewhere(Merra::CFrame* frame)
{
    bool taken = false;
    // The helper thread gives the lock back at once when it gets it, and join keeps taken alive
    // until it has been written.
    std::thread([&] {
        taken = frame->tryLock();
        if (taken)
            frame->unlock();
    }).join();
    return !taken;
}

// Records whether the frame was locked while the view was released.
class Probe : public Merra::CView {
public:
    Probe(Merra::CFrame* frame, bool* lockedAtRelease) : frame_(frame), lockedAtRelease_(lockedAtRelease) {}
    // Runs during the release, so it samples the lock at the moment the view dies; both pointers
    // must outlive the view.
    ~Probe() override { *lockedAtRelease_ = lockedElsewhere(frame_); }

private:
    Merra::CFrame* frame_;
    bool* lockedAtRelease_;
};

TEST(CViewContainer, RemoveAllReleasesOrHandsBackUnderTheFrameLock)
{
    Merra::CFrame frame(Merra::CRect(0, 0, 100, 100));
    auto* container = new Merra::CViewContainer;
    frame.addView(container);
    bool lockedAtRelease = false;
    container->addView(new Probe(&frame, &lockedAtRelease));
    auto* kept = new Merra::CView;
    container->addView(kept);
    // The extra reference brings the count to 2, so removeAll(true) drops it to 1 and the view is
    // still there to be inspected.
    kept->remember();

    container->removeAll(true);
    EXPECT_TRUE(lockedAtRelease);
    EXPECT_EQ(container->getNbViews(), 0);
    EXPECT_EQ(kept->getReferenceCount(), 1);
    EXPECT_EQ(kept->getParentView(), nullptr);
    EXPECT_FALSE(lockedElsewhere(&frame));

    container->addView(kept);
    kept->remember();
    // With false the container does not drop its reference but leaves it to the caller: the count
    // stays 2, the test's own and the one handed back, and two calls of forget are due.
    container->removeAll(false);
    EXPECT_EQ(kept->getReferenceCount(), 2);
    kept->forget();
    kept->forget();
}

TEST(CViewContainer, VisibilityReachesTheChildrenAndMarksThemForRedrawing)
{
    Merra::CViewContainer container;
    auto* child = new Merra::CView;
    container.addView(child);
    container.setVisible(false);
    EXPECT_FALSE(child->isVisible());
    container.setVisible(true);
    EXPECT_TRUE(child->isVisible());
    EXPECT_TRUE(child->isDirty());
    EXPECT_TRUE(container.isDirty());
    EXPECT_TRUE(container.removeView(child, true));
    EXPECT_FALSE(container.removeView(child, true));
}

TEST(CFrame, TheFrameLockIsReentrantAndANullFrameOrViewTakesNone)
{
    Merra::CFrame frame;
    {
        // The second guard locks again on the same thread; a lock without reentrancy would fail
        // here. Both must be gone before another thread gets in.
        Merra::CFrameLock outer(&frame);
        Merra::CFrameLock inner(&frame);
        EXPECT_TRUE(outer.holdsLock());
        EXPECT_TRUE(lockedElsewhere(&frame));
    }
    EXPECT_FALSE(lockedElsewhere(&frame));

    Merra::CView loose;
    Merra::CFrameLock none(&loose);
    EXPECT_FALSE(none.holdsLock());
    // The casts pick the constructor, as a bare nullptr would fit both the frame and the view
    // overload.
    Merra::CFrameLock nullFrame(static_cast<Merra::CFrame*>(nullptr));
    EXPECT_FALSE(nullFrame.holdsLock());
    Merra::CFrameLock nullView(static_cast<const Merra::CView*>(nullptr));
    EXPECT_FALSE(nullView.holdsLock());

    auto* view = new Merra::CView;
    frame.addView(view);
    EXPECT_EQ(view->getFrame(), &frame);
    // The view leads to its frame, so this guard holds the frame's lock; declared after the frame,
    // it is released before the frame goes.
    Merra::CFrameLock throughView(view);
    EXPECT_TRUE(throughView.holdsLock());
    EXPECT_TRUE(lockedElsewhere(&frame));
}

}  // namespace

// Drawing, judged on the pixels of the software context.
namespace pixels {

using Merra::CColor;
using Merra::CRect;

// The renderer holds the address of the pixels and the context that of the renderer, so a Surface
// must stay where it was built and not be copied.
struct Surface {
    Surface() : pixels(size_t(kSide) * kSide * 4, 0)
    {
        renderer.attach(pixels.data(), kSide, kSide, int(kSide) * 4);
        context.setRenderer(&renderer);
        context.resetClipRect();
        context.clear(CColor(64, 64, 64, 255));  // not a colour of the scene
    }
    CColor at(int x, int y) const
    {
        const uint8_t* p = renderer.pixel(x, y);
        return CColor(p[0], p[1], p[2], p[3]);
    }
    static constexpr uint32_t kSide = 100;
    std::vector<uint8_t> pixels;
    Merra::CAggRenderer renderer;
    Merra::CDrawContext_AGG context{nullptr, nullptr, nullptr};
};

std::string name(const CColor& c)
{
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha);
}

// Paints yellow and asks to be removed, as a window closing itself does.
class SelfRemovingView : public viewtree::SolidView {
public:
    SelfRemovingView(const CRect& size, bool* gone) : SolidView(size, CColor(255, 255, 0, 255)), gone_(gone) {}
    ~SelfRemovingView() override { *gone_ = true; }
    void draw(Merra::CDrawContext* context) override
    {
        SolidView::draw(context);
        // The container is in the middle of drawing its children when this runs, so a removal at
        // once would free the view inside its own draw; the deferred one waits.
        static_cast<Merra::CViewContainer*>(getParentView())->removeViewDeferred(this, true);
    }
    Merra::CMouseEventResult onMouseDown(Merra::CPoint&, const Merra::CButtonState&) override
    {
        return Merra::kMouseEventHandled;
    }

private:
    bool* gone_;
};

// Fills whatever it is asked to draw into with one colour, from its own offset.
class FlatBitmap : public Merra::CBitmap {
public:
    explicit FlatBitmap(const CColor& colour) : colour_(colour) {}
    void draw(Merra::CDrawContext* context, const CRect& rect, const Merra::CPoint&) override
    {
        context->setFillColor(colour_);
        context->drawRect(rect, Merra::kDrawFilled);
        ++plainDraws;
    }
    void drawTransparent(Merra::CDrawContext* context, const CRect& rect, const Merra::CPoint& offset) override
    {
        // Going through draw counts a transparent draw as a plain one too, so a plain count of 1
        // means a direct call only together with a transparent count of 0.
        draw(context, rect, offset);
        ++transparentDraws;
    }
    int plainDraws = 0;
    int transparentDraws = 0;

private:
    CColor colour_;
};

const CColor kBlack(0, 0, 0, 255);
const CColor kRed(255, 0, 0, 255);
const CColor kGreen(0, 255, 0, 255);
const CColor kBlue(0, 0, 255, 255);
const CColor kYellow(255, 255, 0, 255);

TEST(CViewContainerDrawing, NestedContainersShowTheirColoursClippedToTheirParents)
{
    Surface s;
    Merra::CFrame frame(CRect(0, 0, 100, 100));
    auto* red = new Merra::CViewContainer(CRect(10, 10, 60, 60));
    red->setBackgroundColor(kRed);
    // In the frame its area would be (30, 30) to (90, 90), but red ends at 60, so (59, 59) is
    // green and (60, 59) is the frame's black.
    auto* green = new Merra::CViewContainer(CRect(20, 20, 80, 80));  // reaches past red
    green->setBackgroundColor(kGreen);
    auto* clear = new Merra::CViewContainer(CRect(0, 0, 15, 15));
    clear->setTransparency(true);
    // The offsets add up: 10 for red, 0 for clear and 5 for the child put the blue at 15 to 20, so
    // its last pixel is 19.
    clear->addView(new viewtree::SolidView(CRect(5, 5, 10, 10), kBlue));
    bool gone = false;
    auto* leaving = new SelfRemovingView(CRect(0, 30, 10, 40), &gone);
    frame.addView(red);
    red->addView(green);
    red->addView(clear);
    red->addView(leaving);

    // The leaving view takes a click, so the red panel points at it until it goes.
    Merra::CPoint onLeaving(15, 45);
    ASSERT_EQ(frame.onMouseDown(onLeaving, Merra::kLButton), Merra::kMouseEventHandled);
    frame.onMouseMoved(onLeaving, Merra::kLButton);
    ASSERT_EQ(red->getMouseDownView(), leaving);

    frame.draw(&s.context);
    const struct {
        int x, y;
        CColor colour;
    } first[] = {
        {5, 5, kBlack},      // the frame's own fill
        {95, 95, kBlack},    // green stops at red's edge
        {70, 70, kBlack},
        {12, 12, kRed},      // under the transparent container
        {59, 25, kRed},
        {35, 35, kGreen},
        {59, 59, kGreen},
        {60, 59, kBlack},
        {17, 17, kBlue},
        {15, 15, kBlue},
        {14, 17, kRed},
        {15, 45, kYellow},   // drawn once, then removed
    };
    for (const auto& c : first)
        EXPECT_EQ(name(s.at(c.x, c.y)), name(c.colour)) << c.x << "," << c.y;
    EXPECT_TRUE(gone);
    EXPECT_EQ(red->getNbViews(), 2);
    EXPECT_EQ(red->getMouseDownView(), nullptr);
    EXPECT_EQ(red->getMouseOverView(), nullptr);

    // Later events and draws find nothing of it.
    frame.onMouseMoved(onLeaving, 0);
    frame.onMouseUp(onLeaving, 0);
    frame.setDirty(true);  // the whole frame again, not only what was collected
    frame.draw(&s.context);
    EXPECT_EQ(name(s.at(15, 45)), name(kRed));
    EXPECT_EQ(name(s.at(35, 35)), name(kGreen));
}

TEST(CViewContainerDrawing, AnUpdateRectangleChangesNoPixelOutsideIt)
{
    Surface s;
    Merra::CFrame frame(CRect(0, 0, 100, 100));
    auto* panel = new Merra::CViewContainer(CRect(10, 10, 90, 90));
    panel->setBackgroundColor(kRed);
    frame.addView(panel);
    auto* child = new viewtree::SolidView(CRect(10, 10, 60, 60), kGreen);
    panel->addView(child);
    frame.draw(&s.context);
    const std::vector<uint8_t> before = s.pixels;

    // Only the colour changes here; the pixels are still red, so any blue found later comes from
    // the drawing below.
    panel->setBackgroundColor(kBlue);
    const CRect update(15, 15, 45, 50);
    frame.drawRect(&s.context, update);
    // Counts the pixels that change colour: 5 columns by 35 rows on the left and 25 columns by 5
    // rows above the child, 175 + 125 = 300. The child's pixels are painted green again and
    // compare as equal.
    int changedInside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const size_t i = (size_t(y) * 100 + size_t(x)) * 4;
            const bool same = std::equal(before.begin() + long(i), before.begin() + long(i) + 4, s.pixels.begin() + long(i));
            const bool inside = x >= 15 && x < 45 && y >= 15 && y < 50;
            if (!inside)
                ASSERT_TRUE(same) << x << "," << y;
            else if (!same)
                ++changedInside;
        }
    // The green child covers the update from (20, 20) on; the blue shows left of and above it.
    EXPECT_EQ(changedInside, 5 * 35 + 25 * 5);
    EXPECT_EQ(name(s.at(15, 15)), name(kBlue));
    EXPECT_EQ(name(s.at(44, 19)), name(kBlue));
    EXPECT_EQ(name(s.at(25, 30)), name(kGreen));
    EXPECT_EQ(name(s.at(44, 49)), name(kGreen));
    // The offset starts at zero so that the check at the end shows that drawRect puts back what it
    // changes.
    s.context.offset = Merra::CPoint();
    frame.drawRect(&s.context, CRect(12, 12, 18, 18));
    EXPECT_EQ(name(s.at(12, 12)), name(kBlue));
    EXPECT_EQ(name(s.at(12, 19)), name(kRed));
    EXPECT_EQ(s.context.offset.x, 0);
}

TEST(CViewContainerDrawing, BackgroundBitmapsTransparencyAndFractionalOffsets)
{
    Surface s;
    Merra::CFrame frame(CRect(0, 0, 100, 100));
    auto* bitmap = new FlatBitmap(kBlue);
    auto* withBitmap = new Merra::CViewContainer(CRect(0, 0, 40, 40), nullptr, bitmap);
    bitmap->forget();  // the container holds it now
    withBitmap->setTransparency(true);
    auto* bare = new Merra::CViewContainer(CRect(50.7, 50.2, 70.7, 70.2));  // edges inside pixels 50 and 70
    auto* clear = new Merra::CViewContainer(CRect(80, 80, 90, 90));
    clear->setTransparency(true);
    frame.setBackgroundColor(kGreen);
    frame.addView(withBitmap);
    frame.addView(bare);
    frame.addView(clear);
    frame.draw(&s.context);
    // Transparency does not stop the bitmap from being drawn, nor does it lead to drawTransparent:
    // the container calls the plain draw once.
    EXPECT_EQ(bitmap->plainDraws, 1);
    EXPECT_EQ(bitmap->transparentDraws, 0);
    EXPECT_EQ(name(s.at(20, 20)), name(kBlue));
    EXPECT_EQ(name(s.at(51, 51)), name(kBlack));  // a fresh container fills black
    EXPECT_EQ(name(s.at(69, 69)), name(kBlack));
    // The pixel its corner cuts keeps the green it does not cover.
    EXPECT_EQ(s.at(50, 50).red, 0);
    // Black covers 0.3 by 0.8 of this pixel, 0.24 of it, leaving about 255 * 0.76 = 194 of the
    // green; the range allows for rounding in the coverage.
    EXPECT_GT(s.at(50, 50).green, 150);
    EXPECT_LT(s.at(50, 50).green, 220);
    EXPECT_EQ(name(s.at(85, 85)), name(kGreen));  // transparent, no bitmap: nothing
}

}  // namespace pixels
