// Knobs in a test editor's frame on the fake window system: scripted drags and wheel turns reach
// the knobs through the frame's window, the host hears each gesture, and a glide ends on the
// target's film-strip frame.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CKnob.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/FakeWindowInput.h"
#include "support/FilmStripPng.h"
#include "support/PlainWindow.h"
#include "support/ViewTreeFixtures.h"

using Call = editortest::RecordingHostCallback::Call;
using Merra::CColor;
using Merra::CRect;

namespace {

// An 80 x 40 editor on the fake window system: a film-strip knob of five frames at (10, 5) and a
// general knob of radius 20 at (40, 0), each bound to a parameter the host knows.
class KnobEditor : public testing::Test {
protected:
    // The window system and the factory come before the frame, which makes its window through
    // them. The raw pointer is kept because ownership of the fake system passes on when it is
    // installed.
    void SetUp() override
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        strip = testsupport::filmStripBitmap(20, 20, colours);
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 80, 40), &hostWindow, &editor);
        animKnob = new Merra::Merra_AnimKnob(CRect(10, 5, 30, 25), nullptr, nullptr, 1, 5, 20.0, strip, Merra::CPoint(),
                                             nullptr);
        knob = new Merra::CKnob(CRect(40, 0, 80, 40), nullptr, nullptr, 2, nullptr, nullptr);
        frame->addView(animKnob);
        frame->addView(knob);
        // These indices appear in the recorded host calls and tell the two knobs apart.
        animParameter.hostIndex = 3;
        knobParameter.hostIndex = 4;
        animKnob->setParameter(&animParameter);
        knob->setParameter(&knobParameter);
        native = testsupport::fakeWindowOf(*frame);
        // If this fails, GoogleTest skips the test body but still runs TearDown.
        ASSERT_NE(native, nullptr);
    }
    void TearDown() override
    {
        // The parameters are detached while the knobs still exist, then the frame takes the knobs
        // with it. The strip is released after its user, and the window system goes last because
        // the frame's window lives in it.
        if (animKnob)
            animKnob->setParameter(nullptr);
        if (knob)
            knob->setParameter(nullptr);
        frame.reset();
        strip->forget();
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
    }

    void press(int x, int y, uint32_t state = 0) { send(gui::RawInput::kButtonPress, x, y, state, 1); }
    // The button mask is set by default, which makes the motion a drag.
    void move(int x, int y, uint32_t state = gui::kXButton1Mask) { send(gui::RawInput::kMotion, x, y, state, 0); }
    void release(int x, int y) { send(gui::RawInput::kButtonRelease, x, y, gui::kXButton1Mask, 1); }
    // X11 reports the wheel as button presses, 4 for up and 5 for down.
    void wheel(int x, int y, bool up, uint32_t state = 0) { send(gui::RawInput::kButtonPress, x, y, state, up ? 4 : 5); }
    // Only queues the event; nothing reaches the knobs before the test calls pump() on the fake
    // system.
    void send(gui::RawInput::Type type, int x, int y, uint32_t state, uint32_t button)
    {
        events.queue(*native, type, x, y, button, state);
    }
    // The frame drawn into a software canvas of its size.
    std::unique_ptr<displaytest::Canvas> paint()
    {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware);
        frame->draw(canvas->context());
        return canvas;
    }

    gui::FakeWindowSystem* fake = nullptr;
    gui::FakeWindow* native = nullptr;
    testsupport::FakeWindowEvents events;
    int hostWindow = 0;
    editortest::RecordingHostCallback host;
    // Takes the address of the host callback, which is therefore declared before it.
    editortest::RecordingEditor editor{&host, 80, 40};
    viewtree::FakeParameter animParameter, knobParameter;
    const std::vector<CColor> colours = testsupport::distinctColours(5);
    Merra::CBitmap* strip = nullptr;
    std::unique_ptr<Merra::CFrame> frame;
    Merra::Merra_AnimKnob* animKnob = nullptr;
    Merra::CKnob* knob = nullptr;
};

TEST_F(KnobEditor, VerticalDragOnTheFilmStripKnobIsOneGestureToTheHost)
{
    press(20, 15);
    // From 15 to 5 is 10 of 200 pixels, or 0.05. The next move leaves the window at the top, and
    // the drag still has to follow it to 0.15.
    move(20, 5);
    move(20, -15);  // 30 up: 30 of 200 pixels
    release(20, -15);
    fake->pump();
    EXPECT_NEAR(animKnob->getValue(), 0.15f, 1e-6);
    EXPECT_NEAR(animParameter.value, 0.15, 1e-6);
    EXPECT_EQ(animParameter.lastOrigin, 4);
    // The press sends no value of its own, so there are exactly two automate calls, one for each
    // move.
    ASSERT_EQ(host.calls.size(), 4u);
    EXPECT_EQ(host.calls[0], (Call{"beginEdit", 3, 0.0f}));
    EXPECT_EQ(host.calls[1].kind, "automate");
    EXPECT_NEAR(host.calls[1].value, 0.05f, 1e-6);
    EXPECT_EQ(host.calls[2].kind, "automate");
    EXPECT_NEAR(host.calls[2].value, 0.15f, 1e-6);
    EXPECT_EQ(host.calls[3], (Call{"endEdit", 3, 0.0f}));
    EXPECT_FALSE(animKnob->isDragging());
    EXPECT_EQ(knobParameter.writes, 0);
}

TEST_F(KnobEditor, VerticalDragOnTheGeneralKnobFollowsTheAngleAroundItsCentre)
{
    // A start value away from the expected 225 / 270, about 0.833, makes the jump on the press
    // visible.
    knob->setValue(0.5f);
    // From 15 pixels right of the centre (60, 20), straight up by 15: from 0 to 45 degrees,
    // 225 and 180 degrees clockwise from the start of the 270-degree sweep.
    press(75, 20);
    move(75, 12);
    move(75, 5);
    release(75, 5);
    fake->pump();
    EXPECT_NEAR(knob->getValue(), 180.0f / 270.0f, 2e-3);
    // The number of steps between is left open, so the last value is found by counting back from
    // the end.
    ASSERT_GE(host.calls.size(), 3u);
    EXPECT_EQ(host.calls.front(), (Call{"beginEdit", 4, 0.0f}));
    EXPECT_EQ(host.calls.back(), (Call{"endEdit", 4, 0.0f}));
    EXPECT_EQ(host.calls[1].kind, "automate");
    EXPECT_NEAR(host.calls[1].value, 225.0f / 270.0f, 2e-3) << "the press takes the angle under the mouse";
    EXPECT_EQ(host.calls[host.calls.size() - 2].kind, "automate");
    EXPECT_NEAR(host.calls[host.calls.size() - 2].value, 180.0f / 270.0f, 2e-3);
    EXPECT_NEAR(knobParameter.value, 180.0 / 270.0, 2e-3);
}

TEST_F(KnobEditor, WheelStepsByTheIncrementAndAHundredthWithShift)
{
    animKnob->setValue(0.5f);
    wheel(20, 15, true);
    wheel(20, 15, true, gui::kXShiftMask);
    wheel(20, 15, false, gui::kXShiftMask);
    wheel(20, 15, false, gui::kXShiftMask);
    fake->pump();
    EXPECT_NEAR(animKnob->getValue(), 0.59f, 1e-5);
    EXPECT_FLOAT_EQ(animKnob->getDisplayedValue(), animKnob->getValue()) << "the wheel does not glide";
    // One increment is 0.1 and a step with shift 0.01: up to 0.6 and 0.61, then down twice to
    // 0.59.
    const float expected[] = {0.6f, 0.61f, 0.6f, 0.59f};
    // Every wheel step is a complete gesture of three calls, so four steps make twelve.
    ASSERT_EQ(host.calls.size(), 12u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(host.calls[3 * k].kind, "beginEdit");
        EXPECT_EQ(host.calls[3 * k + 1].kind, "automate");
        EXPECT_NEAR(host.calls[3 * k + 1].value, expected[k], 1e-5) << k;
        EXPECT_EQ(host.calls[3 * k + 2].kind, "endEdit");
    }
}

TEST_F(KnobEditor, WheelOnTheGeneralKnobStepsATenthOfItsIncrementWithShift)
{
    knob->setValue(0.5f);
    wheel(60, 20, true);
    wheel(60, 20, false, gui::kXShiftMask);
    fake->pump();
    // 0.5 + 0.1 - 0.01 = 0.59.
    EXPECT_NEAR(knob->getValue(), 0.59f, 1e-5);
    EXPECT_NEAR(knobParameter.value, 0.59, 1e-5);
}

TEST_F(KnobEditor, AfterTheGlideThePaintShowsTheTargetFrame)
{
    auto first = paint();
    EXPECT_EQ(testsupport::colourText(first->at(20, 15)), testsupport::colourText(testsupport::storedPixel(*strip, 0, 0)));
    // The host moves the parameter: the knob glides there over the following paints.
    animParameter.value = 1.0;
    animKnob->updateFromParameter(&animParameter);
    int paints = 0;
    // The limit of 40 paints ends a glide that never settles; the check of the displayed value
    // then fails.
    while (animKnob->isDirty() && paints < 40) {
        paint();
        ++paints;
    }
    EXPECT_GT(paints, 5) << "a glide, not a jump";
    EXPECT_FLOAT_EQ(animKnob->getDisplayedValue(), 1.0f);
    // Every paint starts on a new canvas, so the whole frame is marked dirty before the final one.
    frame->setDirty(true);
    auto last = paint();
    // Row 80 of the strip is the top of the fifth frame, 4 * 20. The centre and the top left
    // corner of the knob are both compared with it.
    EXPECT_EQ(testsupport::colourText(last->at(20, 15)), testsupport::colourText(testsupport::storedPixel(*strip, 0, 80)));
    EXPECT_EQ(testsupport::colourText(last->at(10, 5)), testsupport::colourText(testsupport::storedPixel(*strip, 0, 80)));
}

}  // namespace
