// The root frame's pixels through both draw contexts: the drag label's box following the mouse
// with its easing, the highlight outline's shrink and fade, the corner brackets, the shadow's
// strength, the two logos in their places and the readout's hold and fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CDragContainer.h"
#include "FrameHackFixtures.h"
#include "lib/Merra_CBitmap.h"
#include "platform/gui/dnd/DragData.h"
#include "source/editor/CDragView.h"
#include "source/editor/CFadingReadout.h"
#include "source/editor/EditorDrawing.h"
#include "support/DisplayCanvas.h"
#include "support/InEditorWindowFixtures.h"

using displaytest::Backend;
using framehacktest::FrameWorld;
using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;

namespace {

// The backdrop is dark but not black, so the drag label's shade can still be seen as a darkening:
// a shaded pixel needs red below 24 and blue below 32.
const CColor kBackdrop(30, 33, 38, 255);
constexpr Backend kBothBackends[] = {Backend::kSoftware, Backend::kOpenGL};

const char* backendName(Backend backend) { return backend == Backend::kSoftware ? "software" : "OpenGL"; }

// One paint of the whole frame on the backdrop.
std::unique_ptr<displaytest::Canvas> paintOver(CFrameHack& frame, Backend backend)
{
    // Drawing is not a pure look at the frame. A paint moves the drag label's point on and drops
    // highlights that are past their end, so each call of this helper counts as one step in the
    // tests below.
    frame.setBackgroundColor(kBackdrop);
    const CRect& size = frame.getViewSize();
    auto canvas = displaytest::makeCanvas(backend, int(size.getWidth()), int(size.getHeight()));
    // A software context without a frame clips to 1000 x 1000 until told otherwise.
    canvas->context()->setClipRect(CRect(0, 0, size.getWidth(), size.getHeight()));
    frame.draw(canvas->context());
    canvas->finish();
    return canvas;
}

// Alpha is ignored, and the small default tolerance leaves room for rounding in the two drawing
// contexts.
bool sameColour(const CColor& a, const CColor& b, int tolerance = 2)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

// This asks for an outline near full strength. One at half strength over the backdrop has a red of
// about 142 and does not pass, so the fading stage is checked by its red value instead.
bool isRed(const CColor& c) { return c.red > 200 && c.green < 80 && c.blue < 80; }

// Darker than the backdrop by the label's shade.
bool shaded(const CColor& c) { return c.red < kBackdrop.red - 6 && c.blue < kBackdrop.blue - 6; }

// The brightest red value inside the rectangle.
int brightest(const displaytest::Canvas& canvas, const CRect& r)
{
    // The right and bottom edges are excluded, and an empty rectangle gives 0, which is below the
    // backdrop's red of 30.
    int best = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x)
            best = std::max(best, int(canvas.at(x, y).red));
    return best;
}

// drag is built from the address of data, so data has to stay declared before it: members are
// built in this order and destroyed in reverse.
struct FileDrag {
    explicit FileDrag(const char* path) : data(withFile(path)) {}
    static gui::MemoryDragData withFile(const char* path)
    {
        gui::MemoryDragData files;
        files.addFile(path);
        return files;
    }
    gui::MemoryDragData data;
    Merra::CDragContainer drag{&data};
};

}  // namespace

// The label moves per paint and not per millisecond: the tick stands still throughout, yet the box
// travels from one paint to the next.
TEST(CFrameHackDraw, TheDragLabelsBoxSitsAtTheEasedPointAndMovesAThirdOfTheWayPerPaint)
{
    for (const Backend backend : kBothBackends) {
        SCOPED_TRACE(backendName(backend));
        windowtest::FixedTick tick;
        FrameWorld world(framehacktest::readoutSkin(), 300, 200);
        auto frame = world.makeFrame();
        FileDrag sample("/s/Kick.wav");
        frame->onDragEnter(&sample.drag, CPoint(50, 40));

        // At the first point: the box's top-left at (66, 56), its inner box from (71, 61).
        auto first = paintOver(*frame, backend);
        // The box's corner is 16 right of and below the mouse, and its inner part begins 5 further
        // in. That part ends at 61 + 20 = 81 and its shadow at 84, so y 80 is dark and y 85 is
        // clear.
        EXPECT_TRUE(shaded(first->at(73, 63)));
        EXPECT_TRUE(shaded(first->at(73, 80))) << "the inner box is 20 high, its shadow 3 lower";
        EXPECT_TRUE(sameColour(first->at(73, 85), kBackdrop));
        EXPECT_TRUE(sameColour(first->at(64, 63), kBackdrop));
        // y 58 is inside the outer box, which begins at 56, but above the inner one, so nothing is
        // painted there.
        EXPECT_TRUE(sameColour(first->at(73, 58), kBackdrop));

        // The mouse jumps by (100, 100): this paint still shows the old place, the next 30 % on.
        frame->onDragMove(&sample.drag, CPoint(150, 140));
        auto second = paintOver(*frame, backend);
        EXPECT_TRUE(shaded(second->at(73, 63)));
        // A paint draws at the shown point first and eases it afterwards: 50 + 0.3 x (150 - 50) =
        // 80, and 40 + 0.3 x (140 - 40) = 70. The next paint is the first to use that place.
        EXPECT_EQ(frame->getDragView()->getShownPoint().x, 80);
        EXPECT_EQ(frame->getDragView()->getShownPoint().y, 70);
        auto third = paintOver(*frame, backend);
        // The point has moved by (30, 30), so each probe of the first paint is moved by as much:
        // (73, 63) becomes (103, 93), and the clear spot at x 64 becomes 94.
        EXPECT_TRUE(shaded(third->at(103, 93)));
        EXPECT_TRUE(sameColour(third->at(73, 63), kBackdrop));
        EXPECT_TRUE(sameColour(third->at(94, 93), kBackdrop));
        // The third of the way is taken from what remains, not from the whole jump: 80 + 21 = 101,
        // so the steps become shorter.
        EXPECT_DOUBLE_EQ(frame->getDragView()->getShownPoint().x, 80 + 70 * 0.3);

        frame->onDragLeave(&sample.drag, CPoint(150, 140));
        auto gone = paintOver(*frame, backend);
        EXPECT_TRUE(sameColour(gone->at(103, 93), kBackdrop));
    }
}

// The outline's life is 500 ms, and t is the share of it that has passed. It shrinks while 1.5 t
// is below 1, which is 333 ms, and fades over the rest.
TEST(CFrameHackDraw, AHighlightShrinksOntoItsRectangleIn333MsAndIsGoneAt500)
{
    for (const Backend backend : kBothBackends) {
        SCOPED_TRACE(backendName(backend));
        windowtest::FixedTick tick;
        FrameWorld world(framehacktest::readoutSkin(), 300, 200);
        auto frame = world.makeFrame();
        frame->addHighlight(CRect(100, 80, 140, 110), nullptr);

        // The whole frame's outline first.
        auto start = paintOver(*frame, backend);
        EXPECT_TRUE(isRed(start->at(150, 0)));
        EXPECT_TRUE(sameColour(start->at(120, 80), kBackdrop));
        // Half way in time, 63 % of the way in space: the top edge near y = 50.
        tick.advance(167);
        // 167 ms make t 0.334. The top edge travels from y 0 to y 80, and 63 % of that is about
        // 50.
        auto middle = paintOver(*frame, backend);
        EXPECT_TRUE(isRed(middle->at(120, 50)));
        EXPECT_TRUE(sameColour(middle->at(150, 0), kBackdrop));
        // On the rectangle, still at full strength.
        tick.advance(167);
        // At 334 ms 1.5 t is 1.002, so the shrinking is just over and the fade has barely begun:
        // the strength is still 0.996.
        auto settled = paintOver(*frame, backend);
        EXPECT_TRUE(isRed(settled->at(120, 80)));
        EXPECT_TRUE(isRed(settled->at(100, 95)));
        EXPECT_TRUE(sameColour(settled->at(120, 50), kBackdrop));
        // Fading: 1 - (1.5 t - 1) x 2 at t = 0.84 is 0.48.
        tick.advance(86);
        auto fading = paintOver(*frame, backend);
        const int red = fading->at(120, 80).red;
        // A full red of 255 at 0.48 over the backdrop's 30 comes to about 138, well between the
        // two bounds.
        EXPECT_GT(red, kBackdrop.red + 60);
        EXPECT_LT(red, 220);
        tick.advance(80);
        // At exactly 500 ms the strength is 1 - 0.5 x 2 = 0, so nothing can be seen, but the entry
        // still counts. It is removed by the first paint after its end, here at 501 ms.
        auto end = paintOver(*frame, backend);
        EXPECT_TRUE(sameColour(end->at(120, 80), kBackdrop, 3));
        EXPECT_EQ(frame->getHighlightCount(), 1);
        tick.advance(1);
        auto after = paintOver(*frame, backend);
        EXPECT_EQ(frame->getHighlightCount(), 0);
        EXPECT_TRUE(sameColour(after->at(120, 80), kBackdrop));
    }
}

// The rectangle has broken coordinates on purpose: without the snap to pixel centres the one-pixel
// lines would spread over two pixels and fall below the level that counts as lit.
TEST(CFrameHackDraw, CornerBracketsAreEightSegmentsPointingIntoTheRectangle)
{
    for (const Backend backend : kBothBackends) {
        SCOPED_TRACE(backendName(backend));
        auto canvas = displaytest::makeCanvas(backend, 60, 50);
        canvas->paint(CColor(0, 0, 0, 255));
        Merra::CDrawContext* context = canvas->context();
        // drawCornerBrackets is given neither colour nor width, so both have to be set on the
        // context before the call.
        context->setFrameColor(CColor(255, 255, 255, 255));
        context->setLineWidth(1.0);
        Merra::drawCornerBrackets(context, CRect(10.7, 10.2, 50.9, 40.6), 6, 4);
        canvas->finish();
        auto lit = [&](int x, int y) { return canvas->at(x, y).red > 150; };
        // On the pixel centres 10.5 and 49.5 across, 10.5 and 39.5 down.
        const struct {
            int x, y;
        } segments[] = {{13, 10}, {10, 12}, {46, 10}, {49, 12}, {13, 39}, {10, 37}, {46, 39}, {49, 37}};
        for (const auto& p : segments)
            EXPECT_TRUE(lit(p.x, p.y)) << p.x << ", " << p.y;
        // Besides the middle of each side, the points just past the ends are checked. The arms of
        // 6 end at 16.5 and 43.5 across, the legs of 4 at 14.5 and 35.5 down, so (18, 10), (10,
        // 16), (42, 39) and (49, 34) stay dark.
        for (const auto& p : {CPoint(30, 10), CPoint(10, 25), CPoint(49, 25), CPoint(30, 39), CPoint(30, 25),
                              CPoint(18, 10), CPoint(10, 16), CPoint(42, 39), CPoint(49, 34)})
            EXPECT_FALSE(lit(int(p.x), int(p.y))) << p.x << ", " << p.y;
    }
}

namespace {

// A dial that draws nothing of its own and only asks for its shadow, so the pixels under it belong
// to the shadow alone. It keeps the bitmap as a plain pointer and does not own it.
class ShadowedDial : public Merra::Merra_AnimKnob {
public:
    ShadowedDial(const CRect& size, Merra::CBitmap* shadow, float intensity)
        : Merra_AnimKnob(size, nullptr, nullptr, 0, 1, size.getHeight(), nullptr, CPoint(), nullptr),
          shadow_(shadow),
          intensity_(intensity)
    {
    }
    void draw(Merra::CDrawContext* context) override
    {
        drawFrameShadow(getViewSize(), shadow_, context->offset, intensity_);
        setDirty(false);
    }

private:
    Merra::CBitmap* shadow_;
    float intensity_;
};

}  // namespace

// Two dials of the same size use the same picture at intensities 1 and 0.7. White over black turns
// the alpha into a level that can be read directly.
TEST(CFrameHackDraw, AShadowIsDrawnAtTheTruncatedShareOf180OfItsIntensity)
{
    for (const Backend backend : kBothBackends) {
        SCOPED_TRACE(backendName(backend));
        windowtest::FixedTick tick;
        FrameWorld world(framehacktest::readoutSkin(), 300, 200);
        auto frame = world.makeFrame();
        // A white picture as the shadow, over black: the pixel's level is the alpha.
        const std::string white = skinmodeltest::flatPng(CColor(255, 255, 255, 255), 100, 100);
        Merra::CBitmap shadow(static_cast<const void*>(white.data()), white.size());
        ASSERT_TRUE(shadow.isLoaded());
        frame->addView(new ShadowedDial(CRect(20, 20, 101.25, 101.25), &shadow, 1.0f));
        frame->addView(new ShadowedDial(CRect(150, 20, 231.25, 101.25), &shadow, 0.7f));

        const CRect& size = frame->getViewSize();
        auto canvas = displaytest::makeCanvas(backend, int(size.getWidth()), int(size.getHeight()));
        frame->setBackgroundColor(CColor(0, 0, 0, 255));
        frame->draw(canvas->context());
        canvas->finish();
        ASSERT_EQ(frame->getShadows().size(), 2u);
        // The 81.25-wide dial scales the picture by 1 and drops it by 32 pixels.
        EXPECT_NEAR(canvas->at(60, 90).red, 180, 2);
        EXPECT_NEAR(canvas->at(190, 90).red, 126, 2);  // trunc(0.7 x 180)
        // From (10.5, 42.5) to (110.5, 142.5) after the half-pixel snap.
        EXPECT_NEAR(canvas->at(60, 44).red, 180, 2);
        EXPECT_NEAR(canvas->at(60, 140).red, 180, 2);
        EXPECT_NEAR(canvas->at(12, 90).red, 180, 2);
        // These points lie two or three pixels outside the four edges. The second dial's shadow
        // begins near x 140, so it cannot reach the probe at 113.
        for (const CPoint& p : {CPoint(60, 40), CPoint(60, 144), CPoint(8, 90), CPoint(113, 90)})
            EXPECT_EQ(canvas->at(int(p.x), int(p.y)).red, 0) << p.x << ", " << p.y;
    }
}

TEST(CFrameHackDraw, BothLogosAreDrawnInTheirRectangles)
{
    const CColor first(220, 60, 40, 255), second(40, 160, 220, 255);
    for (const Backend backend : kBothBackends) {
        SCOPED_TRACE(backendName(backend));
        windowtest::FixedTick tick;
        FrameWorld world(framehacktest::readoutSkin(), 1743, 1118);
        // The pictures have exactly the size of their places, 198 x 50 and 198 x 33, and go into
        // the skin before the frame is made.
        world.skin.load({{"editor/skin.txt", "main.hide_logos=0\n"},
                         {"editor/main/main.logo1.png", skinmodeltest::flatPng(first, 198, 50)},
                         {"editor/main/main.logo2.png", skinmodeltest::flatPng(second, 198, 33)}});
        auto frame = world.makeFrame();
        auto canvas = paintOver(*frame, backend);
        // The first and the last pixel of each picture are probed: 84 + 198 - 1 = 281 and 1067 +
        // 50 - 1 = 1116. The points of the third list lie one pixel further out, so a shift by one
        // in whatever direction fails.
        for (const CPoint& p : {CPoint(84, 1067), CPoint(281, 1116), CPoint(180, 1090)})
            EXPECT_TRUE(sameColour(canvas->at(int(p.x), int(p.y)), first)) << p.x << ", " << p.y;
        for (const CPoint& p : {CPoint(305, 1075), CPoint(502, 1107), CPoint(400, 1090)})
            EXPECT_TRUE(sameColour(canvas->at(int(p.x), int(p.y)), second)) << p.x << ", " << p.y;
        for (const CPoint& p : {CPoint(83, 1067), CPoint(84, 1066), CPoint(282, 1090), CPoint(84, 1117),
                                CPoint(304, 1080), CPoint(305, 1074), CPoint(503, 1090), CPoint(400, 1108)})
            EXPECT_TRUE(sameColour(canvas->at(int(p.x), int(p.y)), kBackdrop)) << p.x << ", " << p.y;
    }
}

TEST(CFrameHackDraw, TheReadoutHoldsForASecondFadesAsOneMinusPSquaredAndIsGoneAfterTwo)
{
    for (const Backend backend : kBothBackends) {
        SCOPED_TRACE(backendName(backend));
        windowtest::FixedTick tick;
        FrameWorld world;
        auto frame = world.makeFrame();
        frame->setHintText("IIIIIIII");
        const CRect box = frame->getReadout()->getViewSize();

        // The level of the first paint is the measure for all later ones, so the text's own colour
        // need not be known here.
        const int full = brightest(*paintOver(*frame, backend), box);
        EXPECT_GT(full, 150);
        tick.advance(999);
        EXPECT_NEAR(brightest(*paintOver(*frame, backend), box), full, 2);
        // p = 0.5: three quarters of the way from the backdrop to the text.
        tick.advance(501);
        // The strength is 1 - p x p, with p counted from the end of the first second. At 1500 ms
        // it is 0.75: a full level of 230 would fall to 30 + 200 x 0.75 = 180. At 1800 ms it is
        // 0.36, which gives 102.
        const double threeQuarters = kBackdrop.red + (full - kBackdrop.red) * 0.75;
        EXPECT_NEAR(brightest(*paintOver(*frame, backend), box), threeQuarters, 6);
        tick.advance(300);
        const double p = 0.8;
        EXPECT_NEAR(brightest(*paintOver(*frame, backend), box), kBackdrop.red + (full - kBackdrop.red) * (1 - p * p), 6);
        tick.advance(201);
        // At 2001 ms not a trace may be left, hence the comparison without a tolerance.
        EXPECT_EQ(brightest(*paintOver(*frame, backend), box), kBackdrop.red);
        // A new text starts again at full strength.
        frame->setHintText("IIIIIIII");
        // The text is the same as before, so it is the call and not a change of text that starts
        // the fade again.
        EXPECT_NEAR(brightest(*paintOver(*frame, backend), box), full, 2);
    }
}
