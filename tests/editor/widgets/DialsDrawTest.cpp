// The dials' pixels through the OpenGL context on a CPU canvas: the macro dial's pointer, bezel,
// cap, opacity and disabled look; the draw layers of overlapping dials; the corona dial's rings;
// the film-strip dial over its shadow.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "DialFixtures.h"
#include "lib/Merra_CDrawContext_GL.h"
#include "platform/gui/vector/NanoVG.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/widgets/CBitmapShadowDial.h"
#include "source/editor/widgets/CCoronaDial.h"
#include "source/editor/widgets/CMakroDial.h"
#include "support/EditorFixtures.h"
#include "support/FilmStripPng.h"
#include "support/ScratchConfig.h"

namespace dialsdrawtest {

namespace {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using dialtest::at;
using dialtest::dialPoint;
using dialtest::inset;
using dialtest::near;

const CRect kDial(10, 10, 110, 110);
const CColor kPointer(220, 220, 220, 255);

class DialsDraw : public testing::Test {
protected:
    DialsDraw() { dialtest::loadShadowSkin(skin); }
    // The frame gets a bare pointer to the editor, which the fixture keeps, so a frame local to a
    // test is gone before its editor. A second call replaces the editor; a frame from an earlier
    // call must not be in use any more.
    std::unique_ptr<CFrameHack> makeFrame(int w, int h)
    {
        editor = std::make_unique<editortest::RecordingEditor>(nullptr, w, h);
        return std::make_unique<CFrameHack>(CRect(0, 0, w, h), nullptr, editor.get());
    }

    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    std::unique_ptr<editortest::RecordingEditor> editor;
};

// The macro dial's rectangles, as the test computes them.
struct MacroGeometry {
    // For kDial without a ring inset, r1 is (12, 12, 108, 108), width 96; o is 0.09 x 96 = 8.64;
    // r2 shrinks by that on each side to width 78.72, and r4 by another 0.4 x 8.64 = 3.456 to
    // 71.808. Each rectangle starts from the one before, so the assignments must keep their order.
    explicit MacroGeometry(const CRect& view, float ringInset = 0.0f)
    {
        r1 = inset(view, ringInset + 2.0);
        o = float(0.09 * r1.getWidth());
        r2 = inset(r1, o);
        r4 = inset(r2, 0.4 * o);
        c = dialtest::centre(view);
    }
    CRect r1, r2, r4;
    float o;
    CPoint c;
};

TEST_F(DialsDraw, TheMacroDialsPointerBezelAndCap)
{
    const MacroGeometry g(kDial);
    for (const float value : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(value);
        Merra::CMakroDial dial(kDial, nullptr, nullptr);
        dial.setShadowDisabled(true);
        dial.setValue(value);
        auto canvas = dialtest::glCanvas(120, 120);
        dial.draw(canvas->context());
        canvas->finish();
        // Shrinking r2 by 35 percent of its width on each side leaves 30 percent, 23.616 of 78.72.
        // The pointer thus runs from radius 11.8 to 39.4, and the samples at 0.2, 0.5 and 0.8 sit
        // at about 17.3, 25.6 and 33.9, clear of its ends.
        const CPoint inner = dialPoint(inset(g.r2, 0.35 * g.r2.getWidth()), value);
        const CPoint outer = dialPoint(g.r2, value);
        for (const double t : {0.2, 0.5, 0.8}) {
            const CPoint p = dialtest::between(inner, outer, t);
            EXPECT_TRUE(near(at(*canvas, p), kPointer)) << "on the pointer at " << t;
            // Mirrored through the centre. Here the wide tolerance of 30 makes the check stricter:
            // even a rough likeness to the pointer's grey fails it.
            const CPoint opposite(2 * g.c.x - p.x, 2 * g.c.y - p.y);
            EXPECT_FALSE(near(at(*canvas, opposite), kPointer, 30)) << "not on the opposite side at " << t;
        }
    }
    // The lower right of the outer bezel: its frame over the gradient's outer colour.
    Merra::CMakroDial dial(kDial, nullptr, nullptr);
    dial.setShadowDisabled(true);
    auto canvas = dialtest::glCanvas(120, 120);
    dial.draw(canvas->context());
    canvas->finish();
    // Half of r1's width is 48; at 45 degrees, with y growing downwards, that is about (93.9,
    // 93.9). Three pixels further out, at radius 51, the backdrop must show again.
    const double radius = g.r1.getWidth() / 2;
    const CPoint onBezel(g.c.x + radius * std::cos(0.7854), g.c.y + radius * std::sin(0.7854));
    EXPECT_TRUE(near(at(*canvas, onBezel), CColor(28, 28, 28, 255), 3));
    const CPoint outside(g.c.x + (radius + 3) * std::cos(0.7854), g.c.y + (radius + 3) * std::sin(0.7854));
    EXPECT_TRUE(near(at(*canvas, outside), dialtest::kDialBackdrop));
    // The cap's gradient runs from its top-left corner (103) to its bottom-right corner (84).
    const CPoint s(g.r4.left, g.r4.top), e(g.r4.right, g.r4.bottom);
    for (const double angle : {-2.356, 0.7854}) {  // up-left and down-right, clear of value 0's highlight
        const double r = g.r4.getWidth() / 2 - 3;
        const CPoint p(g.c.x + r * std::cos(angle), g.c.y + r * std::sin(angle));
        // Projects the pixel's centre onto the diagonal, 0 at s and 1 at e. Up-left, p is about
        // (36.7, 36.7), t 0.183 and the level 99.52, rounded to 100; down-right, p is about (83.3,
        // 83.3), t 0.831 and the level 87.
        const double t = ((p.x + 0.5 - s.x) * (e.x - s.x) + (p.y + 0.5 - s.y) * (e.y - s.y)) /
                         ((e.x - s.x) * (e.x - s.x) + (e.y - s.y) * (e.y - s.y));
        const int level = int(std::lround(103 + (84 - 103) * t));
        EXPECT_TRUE(near(at(*canvas, p), CColor(uint8_t(level), uint8_t(level), uint8_t(level), 255)))
            << angle << ": " << int(at(*canvas, p).red) << " against " << level;
    }
}

// An OpenGL context that writes down every global alpha it is given.
class AlphaRecordingContext : public Merra::CDrawContext_GL {
public:
    AlphaRecordingContext() : CDrawContext_GL(nullptr, nullptr, nullptr) {}
    void setGlobalAlpha(float alpha) override
    {
        alphas.push_back(alpha);
        CDrawContext_GL::setGlobalAlpha(alpha);
    }
    std::vector<float> alphas;
};

// Each row draws into a new vector context with no backdrop, so a pixel's alpha byte is what the
// dial's fills alone built up. The recorded calls show the order: body alpha first, entry alpha
// last.
TEST_F(DialsDraw, OpacityAndTheDisabledLookScaleTheBodyAndTheGlobalAlphaComesBack)
{
    struct Row {
        float opacity;
        bool enabled;
        float entry;
        float body;
    };
    // The body's alpha is entry x opacity, times 0.3 when disabled: 0.8 x 0.5 x 0.3 = 0.12 in the
    // last row. Its entry of 0.8 shows that the dial scales the alpha it finds instead of
    // replacing it.
    const Row rows[] = {{1.0f, true, 1.0f, 1.0f}, {0.5f, true, 1.0f, 0.5f}, {1.0f, false, 1.0f, 0.3f}, {0.5f, false, 0.8f, 0.12f}};
    // The cap's upper right, clear of value 0's highlight, lies under four fills.
    const CPoint cap = dialtest::shifted(dialtest::centre(kDial), 15, -15);
    int lastAlpha = 256;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        nvg::NVGcontext* vector = nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS);
        {
            // Lives in a block of its own so that it is destroyed before the vector context
            // attached to it is deleted.
            AlphaRecordingContext context;
            nvg::nvgBeginFrame(vector, 120, 120, 1.0f);
            context.attachNVGContext(vector);
            context.setSurfaceSize(120, 120);
            context.resetClipRect();
            // The qualified call goes past the recording override, and the clear drops whatever
            // the set-up calls wrote down, leaving just what draw does.
            context.CDrawContext_GL::setGlobalAlpha(row.entry);
            context.alphas.clear();
            Merra::CMakroDial dial(kDial, nullptr, nullptr);
            dial.setShadowDisabled(true);
            dial.setOpacity(row.opacity);
            dial.setEnabled(row.enabled);
            dial.draw(&context);
            EXPECT_EQ(context.alphas.size(), 2u);
            EXPECT_FLOAT_EQ(context.alphas.front(), row.body);
            EXPECT_FLOAT_EQ(context.alphas.back(), row.entry) << "back to the entry alpha";
            EXPECT_FLOAT_EQ(context.getGlobalAlpha(), row.entry);
            nvg::nvgEndFrame(vector);
            const nvg::NVGcanvas pixels = nvg::nvgCanvas(vector);
            const int alpha = pixels.pixels[size_t(cap.y) * size_t(pixels.stride) + size_t(cap.x) * 4 + 3];
            // Four fills of alpha a leave (1 - a)^4 uncovered: 0.5 gives 255 x 0.9375 = 239, 0.3
            // gives 194 and 0.12 gives 102. The tolerance takes up rounding in the fills.
            const double expected = 255.0 * (1.0 - std::pow(1.0 - row.body, 4.0));
            EXPECT_NEAR(alpha, expected, 4) << "four fills at the body's alpha";
            // The rows go by falling body alpha; after the first, an equal value still passes.
            EXPECT_LT(alpha, lastAlpha + (row.body == 1.0f ? 0 : 1));
            lastAlpha = alpha;
        }
        nvg::nvgDeleteCPU(vector);
    }

    // The shadow requests at 1.0 and, disabled, 0.5.
    auto frame = makeFrame(200, 200);
    auto* enabled = new Merra::CMakroDial(kDial, frame.get(), nullptr);
    auto* disabled = new Merra::CMakroDial(CRect(100, 100, 180, 180), frame.get(), nullptr);
    disabled->setEnabled(false);
    frame->addView(enabled);
    frame->addView(disabled);
    auto canvas = dialtest::glCanvas(200, 200);
    frame->draw(canvas->context());
    canvas->finish();
    ASSERT_EQ(frame->getShadows().size(), 2u);
    EXPECT_FLOAT_EQ(frame->getShadows()[0].intensity, 1.0f);
    EXPECT_FLOAT_EQ(frame->getShadows()[1].intensity, 0.5f);
}

// Sets a shift and a clip before the draw and gives the dial a pointer layer, so that it has a
// layer to switch to; then checks the transform, the clip and the layer.
TEST_F(DialsDraw, TheMacroDialLeavesTheVectorStateAsItFoundIt)
{
    auto canvas = dialtest::glCanvas(120, 120);
    auto* vector = static_cast<nvg::NVGcontext*>(canvas->context()->getSystemContext());
    nvg::nvgTranslate(vector, 3.0f, 4.0f);
    canvas->context()->setClipRect(CRect(0, 0, 60, 120));
    float before[6], after[6];
    nvg::nvgCurrentTransform(vector, before);
    Merra::CMakroDial dial(kDial, nullptr, nullptr);
    dial.setShadowDisabled(true);
    dial.setPointerLayer(12);
    dial.draw(canvas->context());
    nvg::nvgCurrentTransform(vector, after);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(after[i], before[i]) << i;
    // The clip still holds: a fill over everything leaves the right part untouched.
    nvg::nvgResetTransform(vector);
    canvas->context()->setFillColor(CColor(250, 0, 0, 255));
    canvas->context()->drawRect(CRect(0, 0, 120, 120), Merra::kDrawFilled);
    // Setting a layer returns the one that was current, so this call reads the layer the dial left
    // behind.
    EXPECT_EQ(nvg::nvgRenderLayer(vector, 0), 0) << "the draw layer is back";
    canvas->finish();
    EXPECT_TRUE(near(canvas->at(5, 60), CColor(250, 0, 0, 255)));
    EXPECT_FALSE(near(canvas->at(115, 60), CColor(250, 0, 0, 255), 40)) << "outside the clip";
}

// The first dial is added before the second, so in plain call order the second body covers the
// first pointer where they overlap, x 70 to 110. The layers have to reorder that; the software
// canvas is the counter-check without them.
TEST_F(DialsDraw, LayersPutPointersOverBodiesAndBodiesOverShadows)
{
    // Two dials overlapping by half: the first one's pointer reaches into the second one.
    auto frame = makeFrame(200, 120);
    auto* first = new Merra::CMakroDial(CRect(10, 10, 110, 110), frame.get(), nullptr);
    auto* second = new Merra::CMakroDial(CRect(70, 10, 170, 110), frame.get(), nullptr);
    for (Merra::CMakroDial* dial : {first, second}) {
        dial->setPointerLayer(12);
        dial->setValue(1.0f);  // the pointer to the lower right
        frame->addView(dial);
    }
    const MacroGeometry g(first->getViewSize());
    // Nine tenths along the pointer: radius 11.8 + 0.9 x 27.55 = 36.6, down-right at 45 degrees,
    // about (85.9, 85.9). That is some 43 from the second dial's centre (120, 60), within its
    // bezel radius of 48.
    const CPoint tip = dialtest::between(dialPoint(inset(g.r2, 0.35 * g.r2.getWidth()), 1.0f), dialPoint(g.r2, 1.0f), 0.9);
    ASSERT_GT(tip.x, 72.0) << "inside the second dial";
    frame->setBackgroundColor(dialtest::kDialBackdrop);
    auto canvas = dialtest::glCanvas(200, 120);
    frame->draw(canvas->context());
    canvas->finish();
    EXPECT_TRUE(near(at(*canvas, tip), kPointer)) << "the first pointer over the second body";
    // The second shadow falls on the first body: the bodies lie above both shadows.
    const CPoint body = dialtest::shifted(dialtest::centre(first->getViewSize()), 0, 30);
    EXPECT_FALSE(near(at(*canvas, body), dialtest::kShadowColour, 60));

    auto software = displaytest::makeCanvas(displaytest::Backend::kSoftware, 200, 120);
    frame->draw(software->context());
    software->finish();
    EXPECT_FALSE(near(at(*software, tip), kPointer)) << "the software context draws in call order";
}

TEST_F(DialsDraw, TheFilmStripDialDrawsItsValuesFrameOverItsShadow)
{
    const std::vector<CColor> frames = testsupport::distinctColours(5);
    Merra::CBitmap* strip = testsupport::filmStripBitmap(40, 40, frames);
    auto frame = makeFrame(200, 120);
    // The strip's five frames are 40 pixels high, like the dial, so value 0.5 picks index 0.5 x 4
    // = 2.
    auto* dial = new Merra::CBitmapShadowDial(CRect(20, 20, 60, 60), frame.get(), nullptr, strip, 5, 40);
    dial->setValue(0.5f);
    frame->addView(dial);
    frame->setBackgroundColor(dialtest::kDialBackdrop);
    auto canvas = dialtest::glCanvas(200, 120);
    frame->draw(canvas->context());
    canvas->finish();
    ASSERT_EQ(frame->getShadows().size(), 1u);
    EXPECT_TRUE(near(canvas->at(40, 40), frames[2])) << "frame 2 of 5 at 0.5, over the shadow";
    const CRect shadow = frame->getShadows()[0].rect;
    // Gives the next sample its meaning: two rows above a bottom beyond 62 is row 60 or further
    // down, outside the dial's own rectangle, so a colour there comes from the shadow.
    ASSERT_GT(shadow.bottom, 62.0);
    EXPECT_FALSE(near(canvas->at(40, int(shadow.bottom) - 2), dialtest::kDialBackdrop, 4)) << "the shadow below";

    dial->setShadowDisabled(true);
    auto again = dialtest::glCanvas(200, 120);
    // A fresh canvas: the whole frame.
    frame->setDirty(true);
    frame->draw(again->context());
    again->finish();
    EXPECT_TRUE(frame->getShadows().empty());
    EXPECT_TRUE(near(again->at(40, int(shadow.bottom) - 2), dialtest::kDialBackdrop));
    // Gives back the test's own reference to the strip, after the last draw that uses it.
    strip->forget();
}

// The corona dial's geometry: the ring's rectangle and the point at an angle clockwise from the top.
struct CoronaGeometry {
    CoronaGeometry(const CRect& view, float width) : r(inset(view, 0.55 * width)), c(dialtest::centre(view)) {}
    // Value 0.5 is the top, from which the angles count; value 0 lies at -135 degrees and value 1
    // at 135. With y growing downwards a positive angle turns to the right, so fromTop(90) is the
    // rightmost point of the ring.
    CPoint fromTop(double degrees) const { return dialtest::turned(dialPoint(r, 0.5f), c, degrees * 3.14159265 / 180); }
    CRect r;
    CPoint c;
};

std::unique_ptr<displaytest::Canvas> drawnCorona(Merra::CCoronaDial& dial, int size)
{
    auto canvas = dialtest::glCanvas(size, size);
    dial.draw(canvas->context());
    canvas->finish();
    return canvas;
}

// One block for each style: the default ring fills from the minimum, style 1 fills from the top
// towards the value, and style 3 draws no arc for the value at all.
TEST_F(DialsDraw, CoronaRings)
{
    const CRect view(0, 0, 220, 220);
    const CColor ring(255, 255, 255, 255);
    const CoronaGeometry g(view, 3.0f);
    {
        Merra::CCoronaDial dial(view, nullptr, nullptr, 3.0f, CColor(0, 0, 0, 0));
        dial.setValue(0.0f);
        auto canvas = drawnCorona(dial, 220);
        // Ten points at the minimum: whatever they draw lies there (a zero-length line with the
        // context's flat ends shows nothing).
        const CPoint minimum = g.fromTop(-135);
        for (int y = 0; y < 220; ++y) {
            for (int x = 0; x < 220; ++x) {
                if (!near(canvas->at(x, y), dialtest::kDialBackdrop, 0)) {
                    // An ASSERT, since a single stray arc would otherwise report a failure for
                    // each of its pixels.
                    ASSERT_LT(std::hypot(x + 0.5 - minimum.x, y + 0.5 - minimum.y), 4.0) << x << ", " << y;
                }
            }
        }
        dial.setValue(1.0f);
        canvas = drawnCorona(dial, 220);
        for (const double a : {-130.0, -90.0, -45.0, 0.0, 45.0, 90.0, 130.0})
            EXPECT_TRUE(near(at(*canvas, g.fromTop(a)), ring, 40)) << a;
        EXPECT_TRUE(near(at(*canvas, g.fromTop(180)), dialtest::kDialBackdrop)) << "the gap at the bottom";
    }
    {
        Merra::CCoronaDial dial(view, nullptr, nullptr, 3.0f, CColor(0, 0, 0, 0));
        dial.setStyle(1);
        dial.setValue(0.5f);
        auto canvas = drawnCorona(dial, 220);
        // From y 3 up to y 0 on the centre line, one pixel wide.
        EXPECT_FALSE(near(canvas->at(109, 1), dialtest::kDialBackdrop, 4) && near(canvas->at(110, 1), dialtest::kDialBackdrop, 4))
            << "the tick";
        for (const double a : {-20.0, 20.0})
            EXPECT_TRUE(near(at(*canvas, g.fromTop(a)), dialtest::kDialBackdrop)) << "no arc at " << a;
        // The value is 0.25 past the middle, half of the 135 degrees on that side: 67.5. The arc
        // runs on by 0.01 of the 135, to 68.85. One degree is about 1.9 pixels here, so 71 lies
        // some four pixels past the end.
        dial.setValue(0.75f);
        canvas = drawnCorona(dial, 220);
        EXPECT_TRUE(near(at(*canvas, g.fromTop(40)), ring, 40));
        EXPECT_FALSE(near(at(*canvas, g.fromTop(68.4)), dialtest::kDialBackdrop, 4)) << "past 67.5 degrees, to 0.51 x 135";
        EXPECT_TRUE(near(at(*canvas, g.fromTop(71)), dialtest::kDialBackdrop));
    }
    {
        Merra::CCoronaDial dial(view, nullptr, nullptr, 3.0f, CColor(0, 0, 0, 0));
        dial.setStyle(3);
        // At size 0 the inner circle must not show although its colour is opaque; with a
        // transparent background as well, the canvas has to stay exactly as painted.
        dial.setInnerCircle(0.0f, CColor(255, 0, 0, 255));
        dial.setValue(0.6f);
        auto canvas = drawnCorona(dial, 220);
        for (int y = 0; y < 220; y += 5)
            for (int x = 0; x < 220; x += 5)
                ASSERT_TRUE(near(canvas->at(x, y), dialtest::kDialBackdrop, 0)) << x << ", " << y;
        Merra::CCoronaDial disc(view, nullptr, nullptr, 3.0f, CColor(40, 40, 200, 255));
        disc.setStyle(3);
        disc.setInnerCircle(40.0f, CColor(255, 0, 0, 255));
        disc.setEnabled(false);
        auto other = dialtest::glCanvas(220, 220);
        other->context()->setDrawMode(0);
        disc.draw(other->context());
        EXPECT_FLOAT_EQ(other->context()->getGlobalAlpha(), 1.0f);
        // The alpha goes back to its entry value, but the draw mode stays as the dial set it;
        // drawing that follows on this context starts from mode 3.
        EXPECT_EQ(other->context()->getDrawMode(), 3);
        other->finish();
        const CColor half = other->at(110, 110);
        EXPECT_NEAR(half.red, (255 + 0) / 2, 3) << "the disc at half alpha while disabled";
        EXPECT_FALSE(near(at(*other, g.fromTop(90)), dialtest::kDialBackdrop, 4)) << "the background arc";
    }
}

// Each dial gets one setting away from its default before it is copied, so a copy built afresh,
// without taking over the state, fails the last three checks.
TEST_F(DialsDraw, TypeNamesAndCopies)
{
    struct Row {
        Merra::Merra_AnimKnob* dial;
        const char* name;
    };
    Merra::CBitmapShadowDial film(kDial, nullptr, nullptr, nullptr, 5, 40);
    Merra::CMakroDial macro(kDial, nullptr, nullptr);
    Merra::CCoronaDial corona(kDial, nullptr, nullptr, 2.0f, CColor(1, 2, 3, 4));
    film.setShadowDisabled(true);
    macro.setOpacity(0.4f);
    corona.setStyle(1);
    const Row rows[] = {{&film, "CBitmapShadowDial"}, {&macro, "CMakroDial"}, {&corona, "CCoronaDial"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.dial->getClassName(), row.name);
        for (const char* name : {row.name, "Merra_AnimKnob", "CControl", "CView"})
            EXPECT_TRUE(row.dial->isTypeOf(name)) << name;
        EXPECT_FALSE(row.dial->isTypeOf("CViewContainer"));
        std::unique_ptr<Merra::CView> copy(row.dial->newCopy());
        EXPECT_STREQ(copy->getClassName(), row.name);
    }
    // The static casts below rely on newCopy returning the dial's own class, which the loop above
    // checks by name.
    std::unique_ptr<Merra::CView> filmCopy(film.newCopy());
    EXPECT_TRUE(static_cast<Merra::CBitmapShadowDial*>(filmCopy.get())->isShadowDisabled());
    std::unique_ptr<Merra::CView> macroCopy(macro.newCopy());
    EXPECT_FLOAT_EQ(static_cast<Merra::CMakroDial*>(macroCopy.get())->getOpacity(), 0.4f);
    std::unique_ptr<Merra::CView> coronaCopy(corona.newCopy());
    EXPECT_EQ(static_cast<Merra::CCoronaDial*>(coronaCopy.get())->getStyle(), 1);
}

}  // namespace

}  // namespace dialsdrawtest
