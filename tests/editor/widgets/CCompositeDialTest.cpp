// The composite dial: right drags through the fake window system edit only the composite
// parameter (snapped), left drags only the main one, shift re-bases without a jump, a right double
// click resets the composite parameter; the ring's alpha, amount arc and modulation arc on a CPU
// canvas; the hint and a host change of either parameter.
#include "source/editor/widgets/CCompositeDial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "DialFixtures.h"
#include "ModWidgetFixtures.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/widgets/IModControl.h"
#include "support/EditorFixtures.h"
#include "support/FakeWindowInput.h"
#include "support/FilmStripPng.h"
#include "support/ViewTreeFixtures.h"

namespace ccompositedialtest {

namespace {

using Call = editortest::RecordingHostCallback::Call;
using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;

// State masks for the events: a motion or a release carries the button that is held, while a press
// carries 0 because its button is not down yet.
constexpr uint32_t kLeftHeld = testsupport::FakeWindowInput::kLeftHeld;
constexpr uint32_t kRightHeld = testsupport::FakeWindowInput::kRightHeld;
constexpr uint32_t kShiftHeld = testsupport::FakeWindowInput::kShiftHeld;
// Its centre is at 100, 100, where the presses of these tests land.
const CRect kCompositeRect(50, 50, 150, 150);

// What a right drag of the given pixels up from 0 gives: the snap zone of 0.03 around 0.5 is
// entered from below, so the drag starts 0.03 low.
float snappedRightDrag(float pixels)
{
    // A full range takes 200 pixels. From 0, 40 pixels give -0.03 + 0.2 = 0.17.
    const float target = -0.03f + pixels / 200.0f;
    if (target >= 0.47f && target <= 0.53f)
        return 0.5f;
    // Outside the zone the 0.03 is taken back on either side, so the value stays continuous with
    // the snap: 0.17 becomes 0.2, and 160 pixels give 0.77, which becomes 0.74. 100 pixels reach
    // the lower edge, 0.47, and return 0.5 above.
    return std::clamp(target < 0.5f ? target + 0.03f : target - 0.03f, 0.0f, 1.0f);
}

// Sends raw input to a real frame, so that a drag takes the whole way from window event to dial,
// parameter and recorded host call.
class CompositeDialInput : public testing::Test {
protected:
    void SetUp() override
    {
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 200, 200), &hostWindow, &editor);
        // The two host indices differ so that a recorded call shows which of the parameters was
        // edited: 3 is the main one, 4 the composite one.
        cutoff.hostIndex = 3;
        resonance.hostIndex = 4;
        dial = new Merra::CCompositeDial(kCompositeRect, frame.get(), -1.0f, &cutoff, &resonance);
        // The frame holds the dial from here on; the fixture's pointer is just for access and is
        // invalid once the frame is gone.
        frame->addView(dial);
        ASSERT_TRUE(input.attach(*frame));
    }
    // Destroys the frame and its dial while the input, the editor and both parameters are still
    // there.
    void TearDown() override { frame.reset(); }
    // The default gap keeps two presses in a row from counting as a double click, which would
    // reset the parameter instead of dragging it. The double click test passes short gaps of its
    // own.
    void send(gui::RawInput::Type type, int x, int y, uint32_t button, uint32_t state, uint64_t gap = 700)
    {
        input.send(type, x, y, button, state, gap);
    }
    void dragUp(uint32_t button, uint32_t held, int pixels)
    {
        send(gui::RawInput::kButtonPress, 100, 100, button, 0);
        // The whole way is a single motion, so a drag causes one automate call. Up on the screen
        // is a smaller y.
        send(gui::RawInput::kMotion, 100, 100 - pixels, 0, held);
        send(gui::RawInput::kButtonRelease, 100, 100 - pixels, button, held);
    }
    void setComposite(double value)
    {
        // Writing the value alone would leave the dial with its old one; the editor's call passes
        // the change on as a host change would.
        resonance.value = value;
        editor.parameterChanged(&resonance, nullptr);
    }

    testsupport::FakeWindowInput input;
    int hostWindow = 0;
    editortest::RecordingHostCallback host;
    // Declared after the host, whose address it takes, and before the frame, which takes the
    // editor's. Members are destroyed in reverse, so this order has to stay.
    editortest::RecordingEditor editor{&host, 200, 200};
    viewtree::FakeParameter cutoff{"Cutoff", "440 Hz"};
    viewtree::FakeParameter resonance{"Res", "20%"};
    std::unique_ptr<Merra::CFrame> frame;
    Merra::CCompositeDial* dial = nullptr;
};

TEST_F(CompositeDialInput, RightDragsSetOnlyTheCompositeParameterToTheSnappedValue)
{
    for (const int pixels : {40, 100, 160}) {
        SCOPED_TRACE(pixels);
        // Back to 0 for each distance, because snappedRightDrag counts from 0. The calls are
        // cleared afterwards, so that just the drag's own are counted.
        setComposite(0.0);
        host.calls.clear();
        dragUp(3, kRightHeld, pixels);
        const float expected = snappedRightDrag(float(pixels));
        EXPECT_NEAR(resonance.value, expected, 1e-5);
        EXPECT_EQ(cutoff.writes, 0);
        EXPECT_NEAR(dial->getCompositeValue(), expected, 1e-5);
        EXPECT_EQ(dial->getEditedParameter(), &cutoff) << "back to the main parameter at the release";
        // One edit gesture: begin, a single value, end, and all of them for index 4. An open
        // gesture or a call for index 3 would show here.
        ASSERT_EQ(host.calls.size(), 3u);
        EXPECT_EQ(host.calls[0], (Call{"beginEdit", 4, 0.0f}));
        EXPECT_EQ(host.calls[1].kind, "automate");
        EXPECT_EQ(host.calls[1].index, 4);
        EXPECT_NEAR(host.calls[1].value, expected, 1e-5);
        EXPECT_EQ(host.calls[2], (Call{"endEdit", 4, 0.0f}));
    }
    // Pins the helper's own results to fixed numbers, one below the snap zone, one in it and one
    // above, so that the loop can't pass on a wrong formula.
    EXPECT_FLOAT_EQ(snappedRightDrag(40), 0.2f);
    EXPECT_FLOAT_EQ(snappedRightDrag(100), 0.5f);
    EXPECT_FLOAT_EQ(snappedRightDrag(160), 0.74f);
}

TEST_F(CompositeDialInput, ALeftDragMovesOnlyTheMainParameterAndShiftDoesNotJump)
{
    // Counted first, since the check is that the drag adds no writes, not that there were none
    // before.
    const int compositeWrites = resonance.writes;
    send(gui::RawInput::kButtonPress, 100, 100, 1, 0);
    send(gui::RawInput::kMotion, 100, 60, 0, kLeftHeld);
    EXPECT_NEAR(cutoff.value, 0.2, 1e-5);
    // The pixel that brings shift still counts at the old rate; the finer range takes over from there.
    send(gui::RawInput::kMotion, 100, 59, 0, kLeftHeld | kShiftHeld);
    EXPECT_NEAR(cutoff.value, 0.2 + 1.0 / 200.0, 1e-5);
    // With shift 2000 pixels make the full range, ten times as many as without. 20 pixels add
    // 0.01, from 0.205 to 0.215. Measuring the whole drag at the finer rate would make the value
    // jump back instead.
    send(gui::RawInput::kMotion, 100, 39, 0, kLeftHeld | kShiftHeld);
    EXPECT_NEAR(cutoff.value, 0.205 + 20.0 / 2000.0, 1e-5);
    send(gui::RawInput::kButtonRelease, 100, 39, 1, kLeftHeld | kShiftHeld);
    EXPECT_EQ(resonance.writes, compositeWrites);
    ASSERT_FALSE(host.calls.empty());
    for (const Call& call : host.calls)
        EXPECT_EQ(call.index, 3) << call.kind;
}

TEST_F(CompositeDialInput, ARightDoubleClickResetsTheCompositeParameterToItsDefault)
{
    // Far away from the default of 0.25, so the reset can be seen.
    setComposite(0.9);
    resonance.defaultValue = 0.25;
    send(gui::RawInput::kButtonPress, 100, 100, 3, 0);
    send(gui::RawInput::kButtonRelease, 100, 100, 3, kRightHeld, 50);
    // Drops the calls of the first click. The three that remain belong to the second press, which
    // resets at once and closes its gesture without waiting for the release.
    host.calls.clear();
    send(gui::RawInput::kButtonPress, 100, 100, 3, 0, 100);
    EXPECT_DOUBLE_EQ(resonance.value, 0.25);
    EXPECT_DOUBLE_EQ(dial->getCompositeValue(), 0.25);
    EXPECT_EQ(cutoff.writes, 0);
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[0], (Call{"beginEdit", 4, 0.0f}));
    EXPECT_EQ(host.calls[2], (Call{"endEdit", 4, 0.0f}));
    send(gui::RawInput::kButtonRelease, 100, 100, 3, kRightHeld, 50);
}

TEST_F(CompositeDialInput, TheHintNamesBothParametersAndHostChangesRedrawTheDial)
{
    // A motion without a button is enough to bring up the hint.
    send(gui::RawInput::kMotion, 100, 100, 0, 0);
    ASSERT_FALSE(editor.hints.empty());
    EXPECT_EQ(editor.hints.back(), "Cutoff: 440 Hz / Res: 20%");
    ASSERT_NE(editor.getRegisteredViews(&resonance), nullptr);
    for (viewtree::FakeParameter* parameter : {&cutoff, &resonance}) {
        // Painting clears the dirty flag; the dial has to be clean first, or the check after the
        // host change would prove nothing.
        editortest::paintOnce(*frame);
        ASSERT_FALSE(dial->isDirty());
        parameter->value = 0.6;
        editor.parameterChanged(parameter, nullptr);
        EXPECT_TRUE(dial->isDirty());
    }
    EXPECT_FLOAT_EQ(dial->getValue(), 0.6f);
    EXPECT_DOUBLE_EQ(dial->getCompositeValue(), 0.6);
    frame->removeView(dial);
    // After the removal the editor may have no list for the parameter or an empty one, and both
    // are accepted. The dial pointer is not used any more, as the frame may have held the last
    // reference.
    EXPECT_EQ(editor.getRegisteredViews(&resonance) ? editor.getRegisteredViews(&resonance)->size() : 0u, 0u);
}

// The ring's pixels over a white film strip: where the test expects the track, the arcs and the
// modulation arc, from the dial's centre, radius and pointer.
class CompositeRing : public modwidgettest::ModWidgetTest {
protected:
    // White has equal red, green and blue, so darkening by the track and colour from the arcs can
    // be told apart in the pixels.
    CompositeRing()
    {
        strip = testsupport::filmStripBitmap(100, 100, {CColor(255, 255, 255, 255)});
    }
    // Gives back the fixture's reference. The dials that use the strip are locals of the tests and
    // are gone by then.
    ~CompositeRing() override { strip->forget(); }
    std::unique_ptr<Merra::CCompositeDial> makeDial(Ostra::IPluginParameter* mainParameter,
                                                    Ostra::IPluginParameter* compositeParameter)
    {
        auto made = std::make_unique<Merra::CCompositeDial>(CRect(0, 0, 100, 100), nullptr, -1.0f, mainParameter,
                                                            compositeParameter);
        made->setFilmStrip(strip, 100, 1);
        // Keeps the shadow out of the pixels, which are compared with computed values.
        made->setShadowDisabled(true);
        return made;
    }
    // The point of the ring at the angle in degrees clockwise from the pointer, at the radius.
    static CPoint onRing(float value, double degrees, double radius)
    {
        const CPoint c(50, 50);
        // Takes the pointer's place for a square of twice the radius around the centre, 40 to 60
        // for a radius of 10, and turns it about that centre. Negative degrees go anticlockwise.
        const CPoint pointer = dialtest::dialPoint(CRect(50 - radius, 50 - radius, 50 + radius, 50 + radius), value);
        return dialtest::turned(pointer, c, degrees * 3.14159265 / 180);
    }
    // A new canvas for each drawing, so that nothing from an earlier state of the dial stays under
    // the ring.
    std::unique_ptr<displaytest::Canvas> drawn(Merra::CCompositeDial& dial)
    {
        auto canvas = dialtest::glCanvas(100, 100);
        dial.draw(canvas->context());
        canvas->finish();
        return canvas;
    }
    Merra::CBitmap* strip = nullptr;
    viewtree::FakeParameter mainParameter{"Cutoff", "440 Hz"};
    viewtree::FakeParameter compositeParameter{"Res", "20%"};
};

TEST_F(CompositeRing, AlphaAmountArcAndModulationArc)
{
    auto dial = makeDial(&mainParameter, &compositeParameter);
    dial->setValue(0.5f);
    // An amount of 0.5 is the neutral middle without an arc, which leaves the bare track visible
    // at the point measured.
    compositeParameter.value = 0.5;
    dial->updateFromParameter(&compositeParameter);
    // The track at a quarter turn from the pointer: black at alpha 160, times 0.6 or 1.0.
    const CPoint track = onRing(0.5f, 90, 10);
    // 160 * 0.6 is 96, so white drops to 159. Hovering uses the full 160 and gives 95.
    EXPECT_NEAR(dialtest::at(*drawn(*dial), track).red, 255 - int(160 * 0.6), 6);
    CPoint inside(50, 50);
    dial->onMouseEntered(inside, 0);
    EXPECT_NEAR(dialtest::at(*drawn(*dial), track).red, 255 - 160, 6) << "while hovered";
    // Ends the hover, so the rows below are drawn with the ring at its weaker alpha again.
    dial->onMouseExited(inside, 0);

    struct Row {
        double amount;
        bool right;
        bool left;
    };
    // The arc starts at the pointer and its direction follows the side of 0.5: 1.0 fills 135
    // degrees clockwise, 0.0 the same anticlockwise, 0.5 neither.
    const Row rows[] = {{0.5, false, false}, {1.0, true, false}, {0.0, false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.amount);
        compositeParameter.value = row.amount;
        dial->updateFromParameter(&compositeParameter);
        auto canvas = drawn(*dial);
        const auto blueish = [&](double degrees) {
            const CColor c = dialtest::at(*canvas, onRing(0.5f, degrees, 10));
            // The white strip and the grey track have about equal red and blue, so neither passes;
            // the arc's colour does.
            return c.blue > c.red + 60;
        };
        EXPECT_EQ(blueish(90), row.right);
        EXPECT_EQ(blueish(-90), row.left);
        // 130 degrees lies just inside the end of a full arc, so an arc that stops too early fails
        // here.
        EXPECT_EQ(blueish(130), row.right) << "to 135 degrees";
    }

    // The modulation of a host parameter's target: drawn only when it moves the value visibly.
    CQuorvelParam* macro = macroParameter(1);
    mod_target_t* target = macroTarget(1);
    ASSERT_NE(target, nullptr);
    auto modulated = makeDial(&mainParameter, macro);
    ASSERT_NE(modulated->getModulationReader(), nullptr);
    modulated->getModulationReader()->setIdleMode(0);
    modulated->setValue(0.5f);
    const float base = float(macro->getNormalized());
    const float saved = target->values[0];
    // No modulation, one too small to be seen, and a clear one. The loop has no ASSERT that would
    // leave the test before the amount is restored.
    for (const float amount : {0.0f, 0.0004f, 0.6f}) {
        SCOPED_TRACE(amount);
        target->values[0] = amount;
        // The amount covers part of the way from the base to 1: with a base of 0.5, 0.6 gives 0.8.
        const float m = base + amount * (1.0f - base);
        // The arc ends at (2m - 1) * 135 degrees, and half of that is its middle. For m = 0.8 the
        // end is 81 degrees and the middle 40.5.
        const double middle = (2.0 * m - 1.0) * 135.0 / 2.0;
        const CColor c = dialtest::at(*drawn(*modulated), onRing(0.5f, middle, 7));
        // Both values are compared in whole thousandths, cut off and not rounded. With a base of
        // 0.5, the amount 0.0004 gives 0.5002, still 500, so no arc is expected.
        const bool drawnArc = int(base * 1000) != int(m * 1000);
        // The modulation colour at the ring's alpha 0.6 over the white strip.
        const bool modulationInk = c.blue > 240 && c.red < 200 && c.green > 180;
        // Within 8 degrees of the pointer no modulation colour is expected at the point, even when
        // the arc is drawn.
        EXPECT_EQ(modulationInk, drawnArc && std::fabs(middle) > 8) << int(c.red) << " " << int(c.green) << " " << int(c.blue);
    }
    // The test wrote straight into the target, so the old amount is put back.
    target->values[0] = saved;
}

TEST_F(CompositeRing, ACopyIsAPlainMacroDialAndADialWithoutACompositeParameterIsOne)
{
    auto dial = makeDial(&mainParameter, &compositeParameter);
    // The dial reports the class name of the macro dial, so the name can't tell the two apart; the
    // casts below do that.
    EXPECT_STREQ(dial->getClassName(), "CMakroDial");
    EXPECT_TRUE(dial->isTypeOf("CMakroDial"));
    // newCopy hands over a view that the caller owns. It is a macro dial without the composite
    // part, so code that copies views loses the second parameter.
    std::unique_ptr<Merra::CView> copy(dial->newCopy());
    EXPECT_EQ(dynamic_cast<Merra::CCompositeDial*>(copy.get()), nullptr);
    EXPECT_NE(dynamic_cast<Merra::CMakroDial*>(copy.get()), nullptr);
    EXPECT_EQ(dial->getPointerLayer(), 12);
    EXPECT_FLOAT_EQ(dial->getRingInset(), 10.0f) << "a tenth of the width for a negative inset";

    // A null composite parameter is allowed, and an inset that is not negative is taken as it is.
    Merra::CCompositeDial plain(CRect(0, 0, 100, 100), nullptr, 4.0f, &mainParameter, nullptr);
    EXPECT_FLOAT_EQ(plain.getRingInset(), 4.0f);
    CPoint press(50, 50);
    EXPECT_EQ(plain.onMouseDown(press, Merra::kRButton), Merra::kMouseEventHandled);
    // 40 pixels up from the press, with the right button still held.
    CPoint up(50, 10);
    plain.onMouseMoved(up, Merra::kRButton);
    plain.onMouseUp(up, 0);
    EXPECT_GT(mainParameter.value, 0.0) << "as a macro dial: the right button drags the main parameter";
    auto canvas = dialtest::glCanvas(100, 100);
    // No pixel is checked: drawing just has to get through without a composite parameter to read.
    plain.draw(canvas->context());
}

}  // namespace

}  // namespace ccompositedialtest
