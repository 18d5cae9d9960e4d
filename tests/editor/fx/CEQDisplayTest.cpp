// The equaliser display. Its drawing, read from the pixels of a software canvas: where the
// frequency and decibel grid and their labels fall, which labels crowding skips, where a band's
// handle sits for its frequency and gain, how much of the Q ring is inked, the hover's full alpha,
// the value and ghost curves, the info box, the skin look and the copy. Its editing, through the
// fake window system into a frame whose editor passes the gestures on to a recording host:
// handle and Q drags, the wheel, gain resets, the context menu and which presses end no edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "EQDisplayFixtures.h"
#include "framework/ParameterDisplayText.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/editor/fx/CEQDisplay.h"
#include "source/fx/effects/CFXMasterEQ.h"
#include "support/EditorFixtures.h"
#include "support/FakeWindowInput.h"

namespace eqdisplaytesting {

using eqdisplaytest::EQCanvas;
using eqdisplaytest::kCurvesLook;
using eqdisplaytest::kEnable;
using eqdisplaytest::kFreq;
using eqdisplaytest::kGain;
using eqdisplaytest::kQ;
using eqdisplaytest::kType;
using Merra::CEQDisplay;
using Merra::CRect;

// The texts drawn before the first one of the decibel grid: the frequency labels.
std::vector<std::string> frequencyLabelsOf(const EQCanvas& canvas, std::vector<CRect>* boxes = nullptr)
{
    std::vector<std::string> labels;
    for (size_t i = 0; i < canvas.context.texts.size() && canvas.context.texts[i] != "+0dB"; ++i) {
        labels.push_back(canvas.context.texts[i]);
        if (boxes)
            boxes->push_back(canvas.context.boxes[i]);
    }
    return labels;
}

// The topmost row of the column whose pixel is mostly of the channel (0 red, 1 green); -1 for none.
int topRowOf(const EQCanvas& canvas, int column, int channel)
{
    for (int y = 0; y < canvas.height; ++y) {
        const Merra::CColor c = canvas.at(column, y);
        const int wanted = channel == 0 ? c.red : c.green;
        const int other = channel == 0 ? c.green : c.red;
        if (wanted > 128 && other < 100)
            return y;
    }
    return -1;
}

// The column between from and to whose topmost pixel of the channel lies highest.
int peakColumnOf(const EQCanvas& canvas, int from, int to, int channel)
{
    int best = -1, bestRow = canvas.height;
    for (int x = from; x < to; ++x) {
        const int row = topRowOf(canvas, x, channel);
        if (row >= 0 && row < bestRow)
            bestRow = row, best = x;
    }
    return best;
}

class CEQDisplayDraw : public eqdisplaytest::EQDisplayTest {
protected:
    void drawOn(CEQDisplay* display, EQCanvas& canvas) { display->draw(&canvas.context); }
};

TEST_F(CEQDisplayDraw, FrequencyLinesFallOnTheLogAxisAndCarryWholeNumberLabels)
{
    struct Case {
        double left;
        int frequency;
        int column;
    };
    // floor(L + (u(f) - u(16)) x 400 / (u(22,050) - u(16))), one-pixel lines at column + 0.5.
    const Case cases[] = {{0, 1000, 228}, {0, 125, 113}, {0, 8000, 343}, {30, 1000, 258}, {30, 16000, 412}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frequency) + " Hz at L = " + std::to_string(int(c.left)));
        EQCanvas canvas(460, 200);
        drawOn(build(CRect(c.left, 0, c.left + 400, 200)), canvas);
        // Row 5 holds only the frequency lines (the decibel lines start at row 25).
        EXPECT_GT(canvas.ink(c.column, 5), 0);
        EXPECT_EQ(canvas.ink(c.column - 1, 5), 0);
        EXPECT_EQ(canvas.ink(c.column + 1, 5), 0);
    }

    EQCanvas canvas(400, 200);
    drawOn(build(CRect(0, 0, 400, 200)), canvas);
    EXPECT_EQ(frequencyLabelsOf(canvas), (std::vector<std::string>{"16", "32", "64", "125", "250", "500", "1000",
                                                                    "2000", "4000", "8000", "16000"}));
    EXPECT_FALSE(canvas.hasText("1k"));
    // The plus labels from the centre line up, each minus label after its plus twin.
    std::vector<std::string> decibels;
    for (const std::string& t : canvas.context.texts)
        if (t.find("dB") != std::string::npos)
            decibels.push_back(t);
    EXPECT_EQ(decibels, (std::vector<std::string>{"+0dB", "+5dB", "-5dB", "+10dB", "-10dB", "+15dB", "-15dB"}));
}

TEST_F(CEQDisplayDraw, CrowdedLabelsThatWouldTouchTheLastDrawnOneAreSkipped)
{
    EQCanvas canvas(120, 200);
    drawOn(build(CRect(0, 0, 120, 200)), canvas);
    std::vector<CRect> boxes;
    const std::vector<std::string> labels = frequencyLabelsOf(canvas, &boxes);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), "16");
    EXPECT_LT(labels.size(), 11u);
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "32"), labels.end()) << "32 Hz lies 11 px from 16 Hz";
    for (size_t i = 1; i < boxes.size(); ++i) {
        SCOPED_TRACE(labels[i]);
        // Each box keeps its 4-pixel margins clear of the text span of the label before it.
        EXPECT_GT(boxes[i].left, boxes[i - 1].right - 4.0);
        EXPECT_GE(boxes[i].left, 0.0);
        EXPECT_LE(boxes[i].right, 120.0) << "moved inside the view";
    }

    // A low view: the minus labels 4 pixels apart overlap, only the first is drawn; the plus
    // labels always are.
    EQCanvas low(400, 30);
    drawOn(build(CRect(0, 0, 400, 30)), low);
    for (const char* shown : {"+0dB", "+5dB", "+10dB", "+15dB", "-5dB"})
        EXPECT_TRUE(low.hasText(shown)) << shown;
    for (const char* skipped : {"-10dB", "-15dB"})
        EXPECT_FALSE(low.hasText(skipped)) << skipped;
}

TEST_F(CEQDisplayDraw, AHandleSitsAtItsFrequencyAndHalfAPixelAwayFromItsGainsLine)
{
    // The gain and frequency ranges opened beyond the effect's own to reach the axis' ends.
    parameter(1, kGain)->setMin(-20.0f);
    parameter(1, kGain)->setMax(20.0f);
    parameter(1, kFreq)->setMax(40000.0f);
    struct Case {
        const char* name;
        float frequency;
        float gain;
        double x;  // the handle's centre in a 400 x 200 view at (0, 0): cy = hh = 100
        double y;
    };
    const double x1000 = CEQDisplay::frequencyOffset(1000.0f, 400.0f);
    const Case cases[] = {
        {"+20 dB: half a pixel above the top", 1000.0f, 20.0f, x1000, -0.5},
        {"+10 dB", 1000.0f, 10.0f, x1000, 49.5},
        {"0 dB: half a pixel above the centre line", 1000.0f, 0.0f, x1000, 99.5},
        {"-20 dB: half a pixel below the bottom", 1000.0f, -20.0f, x1000, 200.5},
        {"above 22,050 Hz: the right edge", 30000.0f, 0.0f, 400.0, 99.5},
    };
    CEQDisplay* display = build(CRect(0, 0, 400, 200));
    EXPECT_NEAR(x1000, 228.826, 0.01);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parameter(1, kFreq)->setValue(c.frequency);
        parameter(1, kGain)->setValue(c.gain);
        EQCanvas canvas(400, 200);
        drawOn(display, canvas);
        const CRect& handle = display->getHandleRect(1);
        EXPECT_NEAR((handle.left + handle.right) / 2.0, c.x, 1e-3);
        EXPECT_NEAR((handle.top + handle.bottom) / 2.0, c.y, 1e-3);
        EXPECT_NEAR(handle.getWidth(), 10.0, 1e-9) << "the factory handle";
        const CRect& label = display->getLabelRect(1);
        EXPECT_NEAR(label.top, handle.top + 10.0, 1e-9);
        EXPECT_NEAR(label.left, handle.left, 1e-9);
        if (c.y > 0.0 && c.y < 200.0 && c.x < 400.0) {
            EXPECT_GT(canvas.ink(int(c.x), int(c.y)), 100) << "the disc";
        }
    }

    // The band numbers, one-based, centred in the label boxes.
    EQCanvas canvas(400, 200);
    drawOn(display, canvas);
    for (int32_t band = 0; band < 4; ++band) {
        const std::string number = std::to_string(band + 1);
        const auto at = std::find(canvas.context.texts.begin(), canvas.context.texts.end(), number);
        ASSERT_NE(at, canvas.context.texts.end()) << number;
        const CRect& box = canvas.context.boxes[size_t(at - canvas.context.texts.begin())];
        EXPECT_NEAR(box.top, display->getLabelRect(band).top, 1e-9);
    }

    // A band without a frequency parameter keeps 0 Hz: its handle sits at the left edge.
    Merra::CEQDisplay::CInfo info;
    Merra::fillEQDisplayInfo(info, eq, CRect(20, 0, 420, 200));
    info.bands[0].frequency = nullptr;
    CEQDisplay* missing = keep(info, eqdisplaytest::kFactoryLook);
    EQCanvas wide(440, 200);
    drawOn(missing, wide);
    const CRect& handle = missing->getHandleRect(0);
    EXPECT_NEAR((handle.left + handle.right) / 2.0, 20.0, 1e-3);
    EXPECT_GT(wide.ink(22, 99), 100) << "the disc's right half inside the view";
}

TEST_F(CEQDisplayDraw, TheQRingInksTheSweepOfItsValueOverTheThinBackgroundArc)
{
    CEQDisplay* display = build(CRect(0, 0, 400, 200), eqdisplaytest::kHandlesLook);
    // The ring's stroke circle: radius controlExtent / 2 = 8 around the handle's centre;
    // angles clockwise from the right as the draw context takes them.
    auto ringInk = [display](const EQCanvas& canvas, double degrees) {
        const CRect& h = display->getHandleRect(1);
        const double cx = (h.left + h.right) / 2.0, cy = (h.top + h.bottom) / 2.0;
        const double a = degrees * M_PI / 180.0;
        const int x = int(std::floor(cx + 8.0 * std::cos(a))), y = int(std::floor(cy + 8.0 * std::sin(a)));
        int best = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                best = std::max(best, canvas.ink(x + dx, y + dy));
        return best;
    };
    struct Case {
        float q;
        bool thickAtStart;  // 180 degrees: 55 degrees into the sweep
        bool thickAtEnd;    // 400 degrees: 5 degrees before the sweep's end
    };
    const Case cases[] = {{0.0f, false, false}, {0.5f, true, false}, {1.0f, true, true}};
    // Half alpha of the factory ring colour (220, 224, 235): a 3-pixel stroke inks about 117;
    // the 0.5-pixel background arc at most about 60.
    constexpr int kThick = 95;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.q);
        parameter(1, kQ)->setValue(c.q);
        EQCanvas canvas(400, 200);
        drawOn(display, canvas);
        EXPECT_EQ(ringInk(canvas, 180.0) > kThick, c.thickAtStart) << ringInk(canvas, 180.0);
        EXPECT_EQ(ringInk(canvas, 400.0) > kThick, c.thickAtEnd) << ringInk(canvas, 400.0);
        EXPECT_GT(ringInk(canvas, 400.0), 5) << "the thin arc runs the whole 290 degrees";
        EXPECT_GT(ringInk(canvas, 270.0), 5);
    }
}

TEST_F(CEQDisplayDraw, TheHoveredDiscOrRingIsDrawnAtFullAlphaTheOthersAtHalf)
{
    CEQDisplay* display = build(CRect(0, 0, 400, 200), eqdisplaytest::kHandlesLook);
    parameter(1, kQ)->setValue(1.0f);
    parameter(2, kQ)->setValue(1.0f);
    EQCanvas first(400, 200);
    drawOn(display, first);
    const Merra::CPoint two = centreOf(display->getHandleRect(1));
    const Merra::CPoint three = centreOf(display->getHandleRect(2));
    auto disc = [](const EQCanvas& canvas, const Merra::CPoint& p) { return canvas.ink(int(p.x), int(p.y)); };
    // 8 pixels left of the centre: on the ring's stroke, off the handle.
    auto ring = [](const EQCanvas& canvas, const Merra::CPoint& p) { return canvas.ink(int(p.x - 8.0), int(p.y)); };

    struct Case {
        const char* name;
        Merra::CPoint pointer;
        int32_t kind;
        bool discFull;
        bool ringFull;
    };
    const Case cases[] = {{"on the handle", two, CEQDisplay::kHoverHandle, true, false},
                          {"on the ring", Merra::CPoint(two.x, two.y - 8.0), CEQDisplay::kHoverRing, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display->updateHover(c.pointer, 0);
        EXPECT_EQ(display->getHoveredBand(), 1);
        EXPECT_EQ(display->getHoverKind(), c.kind);
        EQCanvas canvas(400, 200);
        drawOn(display, canvas);
        // Full alpha about doubles the ink over the black canvas.
        EXPECT_EQ(disc(canvas, two) > disc(canvas, three) * 3 / 2, c.discFull) << disc(canvas, two);
        EXPECT_EQ(ring(canvas, two) > ring(canvas, three) * 3 / 2, c.ringFull) << ring(canvas, two);
        EXPECT_EQ(disc(canvas, three), disc(first, three)) << "another band keeps half alpha";
    }
    display->updateHover(Merra::CPoint(5, 5), 0);
    EXPECT_EQ(display->getHoverKind(), CEQDisplay::kHoverNone);
    EXPECT_EQ(display->getHoveredBand(), -1);
}

TEST_F(CEQDisplayDraw, DisablingABandMovesTheValueCurveNotTheGhost)
{
    CEQDisplay* display = build(CRect(0, 0, 400, 200), kCurvesLook);
    parameter(1, kGain)->setValue(12.0f);
    EQCanvas before(400, 200);
    drawOn(display, before);
    // +12 dB of a 20 dB half-height of 100 pixels: the bump's top near row 40.
    EXPECT_LT(topRowOf(before, 228, 1), 50);

    parameter(1, kEnable)->setValue(0.0f);
    EQCanvas after(400, 200);
    drawOn(display, after);
    EXPECT_NEAR(topRowOf(after, 228, 1), 99, 2) << "the value curve lies on the centre line";
    EXPECT_LT(topRowOf(after, 228, 0), 50) << "the ghost keeps the bump";
    EXPECT_NEAR(topRowOf(after, 228, 0), topRowOf(before, 228, 1), 1);

    // The curves run on 10 pixels beyond the edges; nothing of them is drawn outside the view
    // (the software context's clip box takes in the pixel column of its right edge).
    EQCanvas wide(440, 200);
    drawOn(build(CRect(20, 0, 420, 200), kCurvesLook), wide);
    int outside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x : {0, 10, 19, 421, 425, 429})
            outside += wide.ink(x, y) > 0 ? 1 : 0;
    EXPECT_EQ(outside, 0);
    EXPECT_GT(wide.ink(200, 99) + wide.ink(200, 100), 0) << "the curve itself is drawn";
}

TEST_F(CEQDisplayDraw, AModulationRecordMovesTheGhostBandsFrequencyAsTheEffectComputesIt)
{
    CEQDisplay* display = build(CRect(0, 0, 400, 200), kCurvesLook);
    parameter(1, kGain)->setValue(12.0f);
    float* record = eq->getParameter(5);
    ASSERT_NE(record, nullptr);
    record[0] = 0.5f;
    record[1] = 0.0f;
    // The modulation reaches the listeners as a notification of the unchanged value.
    parameter(1, kFreq)->notifyChange();
    const float ghostHz = CFXMasterEQ::propertyValueWithOffset(parameter(1, kFreq), record);
    ASSERT_GT(ghostHz, 1500.0f) << "far enough from 1000 Hz to tell the peaks apart";

    EQCanvas canvas(400, 200);
    drawOn(display, canvas);
    EXPECT_NEAR(peakColumnOf(canvas, 1, 399, 1), 228, 3) << "the value curve's peak stays at 1000 Hz";
    EXPECT_NEAR(peakColumnOf(canvas, 1, 399, 0), int(CEQDisplay::frequencyOffset(ghostHz, 400.0f)), 3);
    EXPECT_FLOAT_EQ(display->getFrequency(1), 1000.0f) << "the handle keeps the plain value";

    // A band built without its modulation reference draws its ghost at the plain value.
    Merra::CEQDisplay::CInfo info;
    Merra::fillEQDisplayInfo(info, eq, CRect(0, 0, 400, 200));
    info.bands[1].frequencyModulation = nullptr;
    EQCanvas unmodulated(400, 200);
    drawOn(keep(info, kCurvesLook), unmodulated);
    parameter(1, kEnable)->setValue(0.0f);  // the value curve flat: only the ghost has a peak
    EQCanvas ghostOnly(400, 200);
    drawOn(displays.back(), ghostOnly);
    EXPECT_NEAR(peakColumnOf(ghostOnly, 1, 399, 0), 228, 3);
}

TEST_F(CEQDisplayDraw, TheHoveredBandsInfoBoxShowsItsValuesBesideAGuideLine)
{
    CEQDisplay* display = build(CRect(0, 0, 400, 200));
    // Away from every grid line: the guide line's column is the band's own.
    parameter(1, kFreq)->setValue(700.0f);
    parameter(1, kGain)->setValue(3.0f);
    EQCanvas plain(400, 200);
    drawOn(display, plain);
    const CRect handle = display->getHandleRect(1);
    const int guide = int(std::floor(handle.left + 5.0));

    display->updateHover(centreOf(handle), 0);
    EQCanvas hovered(400, 200);
    drawOn(display, hovered);
    char text[Ostra::kParameterTextCapacity];
    for (int32_t setting : {kFreq, kGain, kQ}) {
        text[0] = 0;
        Ostra::formatParameterValue(parameter(1, setting), text, true, true, true);
        SCOPED_TRACE(text);
        EXPECT_TRUE(hovered.hasText(text));
        EXPECT_FALSE(plain.hasText(text));
    }
    // Row 140 lies between the -5 dB and -10 dB lines.
    EXPECT_EQ(plain.ink(guide, 140), 0);
    EXPECT_GT(hovered.ink(guide, 140), 0) << "the guide line down to the bottom";
}

TEST_F(CEQDisplayDraw, TheLookComesFromTheSkinAndMissingValuesAreWhiteOrZero)
{
    struct Case {
        const char* look;
        float size;
        float qWidth;
        float extent;
    };
    const Case cases[] = {{eqdisplaytest::kFactoryLook, 10.0f, 3.0f, 16.0f}, {"test.nosuchlook", 0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        CEQDisplay* display = build(CRect(0, 0, 400, 200), c.look);
        EXPECT_EQ(display->getSkinKey(), c.look);
        EXPECT_FLOAT_EQ(display->getControlSize(), c.size);
        EXPECT_FLOAT_EQ(display->getQWidth(), c.qWidth);
        EXPECT_FLOAT_EQ(display->getControlExtent(), c.extent);
    }
    // Without keys the outline is opaque white.
    EQCanvas canvas(400, 200);
    drawOn(displays.back(), canvas);
    const Merra::CColor outline = canvas.at(0, 60);
    EXPECT_EQ(int(outline.red), 255);
    EXPECT_EQ(int(outline.green), 255);
    EXPECT_EQ(int(outline.blue), 255);
}

TEST_F(CEQDisplayDraw, ACopyHasItsOwnMenuAndDoesNotFollowTheBands)
{
    CEQDisplay* original = build(CRect(0, 0, 400, 200));
    auto* copy = dynamic_cast<CEQDisplay*>(original->newCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getClassName(), "CEQDisplay");
    for (const char* kind : {"CEQDisplay", "CControl", "CView"})
        EXPECT_TRUE(copy->isTypeOf(kind)) << kind;
    EXPECT_NE(copy->getMenu(), nullptr);
    EXPECT_NE(copy->getMenu(), original->getMenu());
    EXPECT_EQ(copy->getBandCount(), 4);

    parameter(2, kGain)->setValue(6.0f);
    EXPECT_FLOAT_EQ(original->getGain(2), 6.0f);
    EXPECT_FLOAT_EQ(copy->getGain(2), 0.0f);

    // The copy outlives the original: its menu and plots are its own.
    displays.clear();
    original->forget();
    EQCanvas canvas(400, 200);
    copy->draw(&canvas.context);
    EXPECT_GT(canvas.ink(228, 5), 0);
    copy->forget();
    parameter(2, kGain)->setValue(-6.0f);
}


// ---- Editing ------------------------------------------------------------------------------------

using Call = editortest::RecordingHostCallback::Call;
using testsupport::FakeWindowInput;

// A view bound to a parameter through the editor's map, counting how often it is told to follow.
class EQGainFollowerView : public Merra::CView {
public:
    EQGainFollowerView() : CView(CRect(0, 0, 1, 1)) {}
    void updateFromParameter(Ostra::IPluginParameter* /*parameter*/) override { ++updates; }
    int updates = 0;
};

class CEQDisplayEditing : public eqdisplaytest::EQDisplayTest {
protected:
    static constexpr int32_t kFirstHostIndex = 100;

    void SetUp() override
    {
        EQDisplayTest::SetUp();
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 500, 300), &hostWindow, &editor);
        ASSERT_TRUE(input.attach(*frame));
        // As if the host listed the equaliser's parameters.
        for (int32_t id = 0; id < CFXMasterEQ::kNumParameters; ++id)
            eq->getProperty(id)->hostIndex = kFirstHostIndex + id;
        display = show(build(kViewRect));
    }
    void TearDown() override
    {
        frame.reset();
        input.pump();
        EQDisplayTest::TearDown();
    }

    // The display in the frame in place of the one there, drawn once to lay its handles out.
    CEQDisplay* show(CEQDisplay* shown)
    {
        if (display)
            frame->removeView(display, true);
        shown->remember();
        frame->addView(shown);
        editortest::paintOnce(*frame);
        display = shown;
        return shown;
    }
    Merra::CPoint handleCentre(int32_t band) const { return centreOf(display->getHandleRect(band)); }

    void hover(int x, int y) { input.send(gui::RawInput::kMotion, x, y, 0, 0); }
    void press(int x, int y, uint32_t button = 1, uint32_t state = 0)
    {
        input.send(gui::RawInput::kButtonPress, x, y, button, state);
    }
    void moveHeld(int x, int y, uint32_t held = FakeWindowInput::kLeftHeld)
    {
        input.send(gui::RawInput::kMotion, x, y, 0, held, 20);
    }
    void release(int x, int y, uint32_t button = 1, uint32_t held = FakeWindowInput::kLeftHeld)
    {
        input.send(gui::RawInput::kButtonRelease, x, y, button, held);
    }
    int countCalls(const char* kind, int32_t id) const
    {
        int n = 0;
        for (const Call& call : host.calls)
            n += call.kind == kind && call.index == kFirstHostIndex + id ? 1 : 0;
        return n;
    }

    const CRect kViewRect{40, 30, 440, 230};  // 400 x 200: hh = 100, the centre line at y 130
    FakeWindowInput input;  // outlives the frame
    int hostWindow = 0;
    editortest::RecordingHostCallback host;
    editortest::RecordingEditor editor{&host, 500, 300};
    std::unique_ptr<Merra::CFrame> frame;
    CEQDisplay* display = nullptr;
};

TEST_F(CEQDisplayEditing, AHandleDragSetsFrequencyAndGainInsideOneGestureEach)
{
    const Merra::CPoint c = handleCentre(1);
    const int x = int(c.x), y = int(c.y);
    hover(x, y);
    EXPECT_EQ(display->getHoverKind(), CEQDisplay::kHoverHandle);
    press(x, y);
    moveHeld(x + 40, y - 30);
    release(x + 40, y - 30);

    // 40 pixels to the right multiply the frequency by 1.02^(40 x (u(22,050) - u(16)) / 400),
    // 30 pixels up of a 100-pixel half height of 20 dB give +6 dB.
    EXPECT_NEAR(parameter(1, kFreq)->getValue(), 1000.0 * std::pow(1.02, 40.0 * 365.026622 / 400.0), 20.0);
    EXPECT_NEAR(parameter(1, kGain)->getValue(), 6.0f, 0.05f);
    EXPECT_FLOAT_EQ(display->getGain(1), parameter(1, kGain)->getValue()) << "the display follows its notification";

    ASSERT_GE(host.calls.size(), 6u);
    EXPECT_EQ(host.calls[0], (Call{"beginEdit", kFirstHostIndex + 5, 0.0f}));
    EXPECT_EQ(host.calls[1], (Call{"beginEdit", kFirstHostIndex + 6, 0.0f}));
    EXPECT_EQ(host.calls[host.calls.size() - 2], (Call{"endEdit", kFirstHostIndex + 5, 0.0f}));
    EXPECT_EQ(host.calls.back(), (Call{"endEdit", kFirstHostIndex + 6, 0.0f}));
    for (size_t i = 2; i + 2 < host.calls.size(); ++i)
        EXPECT_EQ(host.calls[i].kind, "automate") << i;
    for (int32_t id : {5, 6}) {
        EXPECT_EQ(countCalls("beginEdit", id), 1);
        EXPECT_EQ(countCalls("endEdit", id), 1);
        EXPECT_GE(countCalls("automate", id), 1);
    }
    const Call& lastGain = host.calls[host.calls.size() - 3];
    EXPECT_EQ(lastGain.index, kFirstHostIndex + 6);
    EXPECT_FLOAT_EQ(lastGain.value, parameter(1, kGain)->getNormalizedValue());
    EXPECT_EQ(countCalls("beginEdit", 7), 0) << "no Q edit";
}

TEST_F(CEQDisplayEditing, WithinTwoPixelsOfTheCentreLineTheGainIsExactlyZero)
{
    struct Case {
        int dy;  // from the press on the handle's centre
        float gain;
    };
    // The handle lies half a pixel above its line, so the snap band reaches one more pixel down.
    const Case cases[] = {{0, 0.0f}, {-1, 0.0f}, {1, 0.0f}, {2, 0.0f}, {-2, 0.4f}, {-3, 0.6f}, {3, -0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dy);
        parameter(1, kGain)->setValue(0.0f);
        editortest::paintOnce(*frame);
        const Merra::CPoint at = handleCentre(1);
        hover(int(at.x), int(at.y));
        press(int(at.x), int(at.y));
        moveHeld(int(at.x), int(at.y) + c.dy);
        release(int(at.x), int(at.y) + c.dy);
        if (c.gain == 0.0f)
            EXPECT_EQ(parameter(1, kGain)->getValue(), 0.0f);
        else
            EXPECT_NEAR(parameter(1, kGain)->getValue(), c.gain, 1e-4f);
    }
}

TEST_F(CEQDisplayEditing, AQDragOf200PixelsGoesFromZeroToOneAndNoFurther)
{
    parameter(1, kQ)->setValue(0.0f);
    const Merra::CPoint c = handleCentre(1);
    // Eight pixels above the centre: on the ring, off the handle.
    const int x = int(c.x), y = int(c.y) - 8;
    hover(x, y);
    ASSERT_EQ(display->getHoverKind(), CEQDisplay::kHoverRing);
    const float frequency = parameter(1, kFreq)->getValue();
    press(x, y);
    struct Step {
        int up;
        float q;
    };
    const Step steps[] = {{100, 0.5f}, {200, 1.0f}, {300, 1.0f}, {-50, 0.0f}, {40, 0.2f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.up);
        moveHeld(x, y - s.up);
        EXPECT_NEAR(parameter(1, kQ)->getNormalizedValue(), s.q, 1e-5f);
    }
    release(x, y - 40);
    EXPECT_FLOAT_EQ(parameter(1, kFreq)->getValue(), frequency);
    EXPECT_EQ(countCalls("beginEdit", 7), 1);
    EXPECT_EQ(countCalls("endEdit", 7), 1);
    EXPECT_GE(countCalls("automate", 7), 4);
    EXPECT_EQ(countCalls("beginEdit", 5) + countCalls("beginEdit", 6), 0);
    EXPECT_EQ(host.calls.back(), (Call{"endEdit", kFirstHostIndex + 7, 0.0f}));
}

TEST_F(CEQDisplayEditing, TheWheelOverARingStepsQAndOffEveryRingDoesNothing)
{
    struct Case {
        const char* name;
        bool onRing;
        uint32_t button;  // 4 up, 5 down
        uint32_t state;
        float q;
    };
    const Case cases[] = {{"up", true, 4, 0, 0.55f},
                          {"down", true, 5, 0, 0.45f},
                          {"up with shift", true, 4, FakeWindowInput::kShiftHeld, 0.505f},
                          {"off every ring", false, 4, 0, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parameter(1, kQ)->setValue(0.5f);
        host.calls.clear();
        const Merra::CPoint at = handleCentre(1);
        const int x = c.onRing ? int(at.x) + 8 : 60, y = c.onRing ? int(at.y) : 200;
        input.send(gui::RawInput::kButtonPress, x, y, c.button, c.state);
        EXPECT_NEAR(parameter(1, kQ)->getNormalizedValue(), c.q, 1e-5f);
        if (c.onRing) {
            ASSERT_EQ(host.calls.size(), 3u);
            EXPECT_EQ(host.calls[0], (Call{"beginEdit", kFirstHostIndex + 7, 0.0f}));
            EXPECT_EQ(host.calls[1].kind, "automate");
            EXPECT_EQ(host.calls[2], (Call{"endEdit", kFirstHostIndex + 7, 0.0f}));
        } else {
            EXPECT_TRUE(host.calls.empty());
        }
    }
}

TEST_F(CEQDisplayEditing, ControlClickAndMiddleClickResetTheGainWithoutADrag)
{
    struct Case {
        const char* name;
        uint32_t button;
        uint32_t pressState;
        uint32_t held;
    };
    const Case cases[] = {{"control and left", 1, gui::kXControlMask, FakeWindowInput::kLeftHeld | gui::kXControlMask},
                          {"middle", 2, 0, 0x200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parameter(1, kGain)->setValue(9.0f);
        editortest::paintOnce(*frame);
        host.calls.clear();
        const Merra::CPoint at = handleCentre(1);
        hover(int(at.x), int(at.y));
        press(int(at.x), int(at.y), c.button, c.pressState);
        EXPECT_EQ(parameter(1, kGain)->getValue(), 0.0f) << "the default";
        moveHeld(int(at.x) + 30, int(at.y) + 20, c.held);
        release(int(at.x) + 30, int(at.y) + 20, c.button, c.held);
        EXPECT_EQ(parameter(1, kGain)->getValue(), 0.0f) << "held and moved, nothing follows";
        EXPECT_FLOAT_EQ(parameter(1, kFreq)->getValue(), 1000.0f);
        EXPECT_EQ(countCalls("beginEdit", 6), 1);
        EXPECT_EQ(countCalls("automate", 6), 1);
        EXPECT_EQ(countCalls("endEdit", 6), 1);
        EXPECT_EQ(countCalls("automate", 5), 0);
    }
}

TEST_F(CEQDisplayEditing, AMoveOntoThePointOfTheLastChangeSetsNothing)
{
    const Merra::CPoint c = handleCentre(1);
    hover(int(c.x), int(c.y));
    press(int(c.x), int(c.y));
    moveHeld(int(c.x) + 10, int(c.y) - 10);
    const int automates = countCalls("automate", 5) + countCalls("automate", 6);
    const float frequency = parameter(1, kFreq)->getValue();
    moveHeld(int(c.x) + 10, int(c.y) - 10);
    EXPECT_EQ(countCalls("automate", 5) + countCalls("automate", 6), automates);
    EXPECT_FLOAT_EQ(parameter(1, kFreq)->getValue(), frequency);
    moveHeld(int(c.x) + 11, int(c.y) - 10);
    EXPECT_GT(countCalls("automate", 5), automates / 2) << "a new point sets again";
    release(int(c.x) + 11, int(c.y) - 10);
}

TEST_F(CEQDisplayEditing, APressThatBeganNoEditEndsNone)
{
    // A band whose ring has no Q parameter.
    Merra::CEQDisplay::CInfo info;
    Merra::fillEQDisplayInfo(info, eq, kViewRect);
    info.bands[1].q = nullptr;
    CEQDisplay* withoutQ = keep(info, eqdisplaytest::kFactoryLook);

    struct Case {
        const char* name;
        bool withoutQ;
        int dx, dy;  // from band 2's handle centre; far away is empty space
        uint32_t button;
    };
    const Case cases[] = {{"empty space", false, -150, 80, 1},
                          {"the ring of a band without Q", true, 0, -8, 1},
                          {"the context menu", false, 0, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.withoutQ ? withoutQ : build(kViewRect));
        host.calls.clear();
        editor.beganEdits.clear();
        editor.endedEdits.clear();
        const Merra::CPoint at = handleCentre(1);
        const int x = int(at.x) + c.dx, y = int(at.y) + c.dy;
        hover(x, y);
        press(x, y, c.button);
        moveHeld(x, y - 20, c.button == 3 ? FakeWindowInput::kRightHeld : FakeWindowInput::kLeftHeld);
        release(x, y - 20, c.button, c.button == 3 ? FakeWindowInput::kRightHeld : FakeWindowInput::kLeftHeld);
        EXPECT_TRUE(editor.beganEdits.empty());
        EXPECT_TRUE(editor.endedEdits.empty());
        EXPECT_TRUE(host.calls.empty());
        if (display->getMenu()->getOpenContainer())
            display->getMenu()->closePopup();
        input.pump();
    }
}

TEST_F(CEQDisplayEditing, TheContextMenuListsFlipAndTheFiveTypesCheckingTheBandsType)
{
    parameter(1, kType)->setValue(3.0f);  // Low Pass
    editortest::paintOnce(*frame);
    Merra::CCustomOptionMenu* menu = display->getMenu();
    const char* const titles[] = {"Flip EQ around X Axis", "-", "Peak", "Low Shelf", "High Shelf", "Low Pass", "High Pass"};
    struct Case {
        const char* name;
        bool onHandle;
        uint32_t state;
        bool opens;
    };
    const Case cases[] = {{"on a Low Pass band", true, 0, true},
                          {"off every handle", false, 0, true},
                          {"with shift held", true, FakeWindowInput::kShiftHeld, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Merra::CPoint at = handleCentre(1);
        const int x = c.onHandle ? int(at.x) : 100, y = c.onHandle ? int(at.y) : 200;
        press(x, y, 3, c.state);
        ASSERT_EQ(menu->getOpenContainer() != nullptr, c.opens);
        if (!c.opens)
            continue;
        ASSERT_EQ(menu->getNbEntries(), 7);
        for (int32_t i = 0; i < 7; ++i) {
            SCOPED_TRACE(titles[i]);
            Merra::CMenuItem* item = menu->getEntry(i);
            if (i == 1) {
                EXPECT_TRUE(item->isSeparator());
                continue;
            }
            EXPECT_STREQ(item->getTitle(), titles[i]);
            EXPECT_EQ(item->isEnabled(), i == 0 || c.onHandle);
            EXPECT_EQ(item->isChecked(), c.onHandle && i == 5);
        }
        release(x, y, 3, FakeWindowInput::kRightHeld | c.state);
        menu->closePopup();
        input.pump();
    }
}

TEST_F(CEQDisplayEditing, HighShelfSetsTheClickedBandsTypeAndFlipNegatesEveryGainAsFourGestures)
{
    Merra::CCustomOptionMenu* menu = display->getMenu();
    const Merra::CPoint at = handleCentre(1);
    press(int(at.x), int(at.y), 3);
    ASSERT_NE(menu->getOpenContainer(), nullptr);
    menu->choose(4, nullptr);  // "High Shelf" at position 4, the separator counted
    menu->closePopup();
    EXPECT_EQ(parameter(1, kType)->getIntValue(), 2);
    EXPECT_EQ(parameter(0, kType)->getIntValue(), 0) << "only the clicked band";
    EXPECT_EQ(display->getSelectedBand(), -1);

    const float gains[4] = {3.0f, -6.0f, 0.0f, 9.0f};
    for (int32_t band = 0; band < 4; ++band)
        parameter(band, kGain)->setValue(gains[band]);
    EQGainFollowerView follower;
    editor.registerView(&follower, parameter(3, kGain));
    host.calls.clear();
    press(100, 200, 3);  // off every handle
    ASSERT_NE(menu->getOpenContainer(), nullptr);
    menu->choose(0, nullptr);
    menu->closePopup();
    editor.unregisterView(&follower, parameter(3, kGain));
    for (int32_t band = 0; band < 4; ++band) {
        SCOPED_TRACE(band);
        EXPECT_FLOAT_EQ(parameter(band, kGain)->getValue(), -gains[band]);
        const int32_t id = 5 * band + kGain;
        EXPECT_EQ(countCalls("beginEdit", id), 1);
        EXPECT_EQ(countCalls("automate", id), 1);
        EXPECT_EQ(countCalls("endEdit", id), 1);
    }
    ASSERT_EQ(host.calls.size(), 12u);
    EXPECT_EQ(host.calls[0], (Call{"beginEdit", kFirstHostIndex + 1, 0.0f}));
    EXPECT_EQ(host.calls[2], (Call{"endEdit", kFirstHostIndex + 1, 0.0f}));
    EXPECT_EQ(follower.updates, 1) << "the views bound to a gain follow";
    EXPECT_FLOAT_EQ(display->getGain(3), -9.0f);
}

TEST_F(CEQDisplayEditing, AViewWithoutWidthOrHeightWritesNoValueFromADrag)
{
    CEQDisplay* flat = show(build(CRect(40, 130, 40, 130)));
    EQCanvas canvas(100, 200);
    flat->draw(&canvas.context);
    const float frequency = parameter(1, kFreq)->getValue();
    const float gain = parameter(1, kGain)->getValue();
    Merra::CPoint at = centreOf(flat->getHandleRect(1));
    flat->updateHover(at, 0);
    ASSERT_EQ(flat->getHoverKind(), CEQDisplay::kHoverHandle);
    EXPECT_EQ(flat->onMouseDown(at, Merra::kLButton), Merra::kMouseEventHandled);
    Merra::CPoint to(at.x + 30, at.y - 30);
    flat->onMouseMoved(to, Merra::kLButton);
    flat->onMouseUp(to, Merra::kLButton);
    EXPECT_FLOAT_EQ(parameter(1, kFreq)->getValue(), frequency);
    EXPECT_FLOAT_EQ(parameter(1, kGain)->getValue(), gain);
    EXPECT_EQ(countCalls("automate", 5), 0);
}

TEST_F(CEQDisplayEditing, WhereAHandleAndAnotherBandsRingOverlapTheGestureCoversWhatTheDragMoves)
{
    // Band 2's handle 8 pixels right of band 1's: a point just right of band 1's centre lies on
    // band 1's handle and on band 2's ring.
    parameter(0, kFreq)->setValue(1000.0f);
    parameter(1, kFreq)->setValue(float(1000.0 * std::pow(1.02, 8.0 * 365.026622 / 400.0)));
    editortest::paintOnce(*frame);
    const Merra::CPoint c = handleCentre(0);
    const int x = int(c.x) + 1, y = int(c.y);
    hover(x, y);
    EXPECT_EQ(display->getHoverKind(), CEQDisplay::kHoverRing) << "the later band's ring wins the hover";
    EXPECT_EQ(display->getHoveredBand(), 1);

    press(x, y);
    moveHeld(x + 20, y - 20);
    release(x + 20, y - 20);
    EXPECT_GT(parameter(0, kFreq)->getValue(), 1100.0f) << "the press takes band 1's handle";
    EXPECT_GT(parameter(0, kGain)->getValue(), 3.0f);
    for (int32_t id : {0, 1}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(countCalls("beginEdit", id), 1);
        EXPECT_EQ(countCalls("endEdit", id), 1);
    }
    for (int32_t id : {5, 6, 7}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(countCalls("beginEdit", id), 0) << "band 2 is not edited";
    }
}

TEST_F(CEQDisplayEditing, ThePointerLeavingTheViewTakesTheInfoBoxAway)
{
    // Away from every grid line: the guide line's column is the band's own.
    parameter(1, kFreq)->setValue(700.0f);
    editortest::paintOnce(*frame);
    const Merra::CPoint c = handleCentre(1);
    hover(int(c.x), int(c.y));
    ASSERT_EQ(display->getHoverKind(), CEQDisplay::kHoverHandle);
    EQCanvas shown(500, 300);
    frame->drawRect(&shown.context, frame->getViewSize());
    input.send(gui::RawInput::kLeave, 480, 290, 0, 0);
    EXPECT_EQ(display->getHoverKind(), CEQDisplay::kHoverNone);
    EXPECT_EQ(display->getHoveredBand(), -1);
    EQCanvas gone(500, 300);
    frame->drawRect(&gone.context, frame->getViewSize());
    // The info box's guide line runs down from the handle to the bottom.
    const int guide = int(std::floor(display->getHandleRect(1).left + 5.0)), row = 200;
    EXPECT_GT(shown.ink(guide, row), 0);
    EXPECT_EQ(gone.ink(guide, row), 0);
}

// Counts the notifications of the readout parameter.
class EQReadoutListener : public Ostra::ParameterChangeListener {
public:
    void parameterChanged(Ostra::ParameterProperty* /*parameter*/) override { ++told; }
    int told = 0;
};

TEST_F(CEQDisplayEditing, TheHoverReadoutReachesAReadoutParameterThatShowsTheDisplaysText)
{
    // A parameter of unit kind 11 shows the text its display context points at.
    Ostra::ParameterProperty readout;
    readout.setUnitKind(11);
    EQReadoutListener listener;
    readout.addListener(&listener, false);
    Merra::CEQDisplay::CInfo info;
    Merra::fillEQDisplayInfo(info, eq, kViewRect);
    info.readout = &readout;
    show(keep(info, eqdisplaytest::kFactoryLook));
    auto shown = [&readout] {
        char text[Ostra::kParameterTextCapacity] = {};
        readout.formatValue(readout.getValue(), text, 0);
        return std::string(text);
    };
    char expected[Ostra::kParameterTextCapacity] = {};

    const Merra::CPoint c = handleCentre(1);
    hover(int(c.x), int(c.y));
    Ostra::formatParameterReadout(parameter(1, kFreq), parameter(1, kGain), expected);
    EXPECT_EQ(shown(), expected);
    EXPECT_GT(listener.told, 0);

    hover(int(c.x), int(c.y) - 8);  // the ring: Q alone
    Ostra::formatParameterReadout(parameter(1, kQ), nullptr, expected);
    EXPECT_EQ(shown(), expected);

    const int told = listener.told;
    hover(60, 200);
    EXPECT_EQ(shown(), "") << "off every band";
    EXPECT_GT(listener.told, told);

    // Muted, the parameter's listeners hear nothing.
    readout.notify = false;
    const int muted = listener.told;
    hover(int(c.x), int(c.y));
    EXPECT_EQ(listener.told, muted);
    readout.notify = true;

    // Once the display is gone the parameter no longer points at its text.
    frame->removeView(display, true);
    display = nullptr;
    for (CEQDisplay* d : displays)
        d->forget();
    displays.clear();
    EXPECT_EQ(readout.userData, nullptr);
    readout.removeListener(&listener);
}

}  // namespace eqdisplaytesting
