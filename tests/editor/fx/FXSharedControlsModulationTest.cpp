// The shared effect controls under modulation, with input through the frame's window on the
// fake window system: the range slider's drop zones following its handles, modulated handles
// through the parameter's curve, the gradient bar and the base values while pressed; the
// button's lamp in the modulation colour and its drop frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FXEditorModFixtures.h"
#include "source/editor/fx/CCommenFXSlider.h"
#include "source/editor/fx/CCommonFXButton.h"
#include "source/editor/EditorNotifications.h"

namespace {

using fxmodtest::FXEditorModTest;
using Merra::CColor;
using Merra::CRect;

constexpr int32_t kRangeSlot = 5;

// A low and a high cut from 20 Hz to 22050 Hz on a skewed curve, as the effects' frequency
// ranges are.
class FXRangeCutEffect : public CInsertFX {
public:
    FXRangeCutEffect()
    {
        const Ostra::EffectParameterRow rows[] = {
            {"LowCut", "Low Cut", "Low", 20.0f, 22050.0f, 20.0f, 20.0f, true, 10.0f, 5, 0},
            {"HighCut", "High Cut", "High", 20.0f, 22050.0f, 22050.0f, 22050.0f, true, 10.0f, 5, 1},
        };
        for (const auto& row : rows)
            propertyManager_.getProperty(row);
    }
    void createEditor() override {}
    int32_t getParameterCount() override { return 2; }
    float* getParameter(int32_t index) override { return index >= 0 && index < 2 ? pairs_[index] : nullptr; }
    const char* getName() override { return "Range Cut"; }
    void setLock(Core::Threads::Lock* /*lock*/) override {}

private:
    float pairs_[2][2] = {};
};

class FXSharedControlsModulation : public FXEditorModTest {
protected:
    void SetUp() override
    {
        FXEditorModTest::SetUp();
        CFXManager& fx = *core->getFXManager();
        range = new FXRangeCutEffect;
        fxtest::placeEffect(fx, fxmodtest::kBus, kRangeSlot, range, 32);
        fx.registerSlotTargets(fxmodtest::kBus, kRangeSlot, range);
    }
    void TearDown() override
    {
        FXEditorModTest::TearDown();
        core->getFXManager()->removeEffect(fxmodtest::kBus, kRangeSlot);
    }
    Ostra::ParameterProperty* low() { return range->getProperty(0); }
    Ostra::ParameterProperty* high() { return range->getProperty(1); }
    void setModulationOffsetOf(int32_t index, float offset) { range->getParameter(index)[1] = offset; }
    mod_target_t* rangeTarget(int32_t index)
    {
        return static_cast<mod_target_t*>(range->getProperty(index)->getValueLabel(CFXManager::kTargetLabelKey));
    }
    // A frequency slider from 20 Hz to 20 kHz on the square-root scale, in the editor.
    Merra::CCommenFXSlider* addSlider(Ostra::ParameterProperty* highParameter, Ostra::ParameterProperty* lowParameter)
    {
        auto* slider = new Merra::CCommenFXSlider("fx.insertfx.probe.slider.freq", highParameter, lowParameter, 20.0f,
                                                  20000.0f, true);
        editor->addView(slider);
        return slider;
    }
    // Where the slider draws a handle of the plain value: 2 in from its left edge at 190, 200 wide.
    static double handleX(Merra::CCommenFXSlider& slider, float value) { return 192.0 + 200.0 * slider.scaleOf(value); }

    FXRangeCutEffect* range = nullptr;
};

TEST_F(FXSharedControlsModulation, TheSlidersDropZonesFollowItsHandlesAndRouteToTheirOwnTargets)
{
    Merra::CCommenFXSlider* slider = addSlider(high(), low());
    ASSERT_NE(slider->getLowModControl(), nullptr);
    ASSERT_NE(slider->getHighModControl(), nullptr);
    ASSERT_EQ(slider->getZones().size(), 2u);
    const double lowX = handleX(*slider, 20.0f);
    const double highX = handleX(*slider, 22050.0f);
    EXPECT_NEAR(highX, 392.0, 1e-9) << "above the slider's maximum: at its right end";
    for (const ModDropZone& zone : slider->getZones()) {
        const double centre = zone.target == rangeTarget(0) ? lowX : highX;
        EXPECT_NEAR(zone.rect.left, centre - 15.0, 1e-6);
        EXPECT_NEAR(zone.rect.right, centre + 15.0, 1e-6);
        EXPECT_EQ(zone.rect.top, 12.0);
        EXPECT_EQ(zone.rect.bottom, 28.0);
    }

    holdVelocityOver(int(lowX) + 10, 20);
    {
        auto canvas = paint();
        // The zone reaches out of the slider, which draws only its own part of the frame.
        EXPECT_TRUE(modwidgettest::sameColour(canvas->at(int(lowX) + 5, 12), CColor(0, 128, 255, 255), 20))
            << "the low zone's frame";
        EXPECT_FALSE(modwidgettest::sameColour(canvas->at(int(highX) - 5, 12), CColor(0, 128, 255, 255), 20))
            << "not the high one's";
    }
    releaseAt(int(lowX) + 10, 20);
    EXPECT_TRUE(routes(velocity(), rangeTarget(0)));
    EXPECT_FALSE(routes(velocity(), rangeTarget(1)));
    dropVelocityAt(int(highX) - 10, 20);
    EXPECT_TRUE(routes(velocity(), rangeTarget(1)));

    // A handle moved by the user takes its zone along.
    low()->setValue(5000.0f);
    paint();
    const double movedX = handleX(*slider, 5000.0f);
    for (const ModDropZone& zone : slider->getZones()) {
        if (zone.target == rangeTarget(0)) {
            EXPECT_NEAR(zone.rect.left, movedX - 15.0, 1e-4);
        }
    }
}

TEST_F(FXSharedControlsModulation, AModulatedLowCutIsDrawnThroughTheCurveAsAGradientUntilPressed)
{
    Merra::CCommenFXSlider* slider = addSlider(high(), low());
    low()->setValue(200.0f);
    const float base = float(low()->getNormalized());
    setModulationOffsetOf(0, 0.25f);

    paint();
    ASSERT_TRUE(slider->isLowModulated());
    EXPECT_FALSE(slider->isHighModulated());
    const float shown = float(low()->fromNormalized(double(base + 0.25f)));
    EXPECT_NEAR(slider->getLowShownValue(), shown, shown * 1e-4) << "the modulated position through the skew curve";
    EXPECT_GT(shown, 800.0f);

    // The bar glides there; paint until it has arrived.
    std::unique_ptr<displaytest::Canvas> canvas;
    for (int i = 0; i < 40; ++i)
        canvas = paint();
    const double lowX = handleX(*slider, shown);
    const double highX = handleX(*slider, 22050.0f);
    ASSERT_NEAR(slider->getShownBar().left, lowX, 1.0);
    const CColor modulation(90, 190, 255, 255);
    EXPECT_TRUE(modwidgettest::sameColour(canvas->at(int(lowX) + 6, 20), modulation, 24)) << "left end of the bar";
    EXPECT_TRUE(modwidgettest::sameColour(canvas->at(int(highX) - 7, 20), CColor(0, 0, 255, 255), 24))
        << "right end in the bar colour";
    EXPECT_TRUE(modwidgettest::sameColour(canvas->at(int(lowX) + 2, 20), modulation.scaled(1.5f), 6))
        << "the low handle, brighter";
    // The handle's last column; the clip ends before the next one.
    EXPECT_TRUE(modwidgettest::sameColour(canvas->at(int(highX) - 3, 20), CColor(0, 100, 0, 255), 6))
        << "the high handle in its own colour";

    // Held down on the slider, it shows the base values at once, in plain colours.
    const int pressX = int(handleX(*slider, 200.0f));
    send(gui::RawInput::kButtonPress, pressX, 20, 1);
    canvas = paint();
    EXPECT_FALSE(slider->isLowModulated());
    EXPECT_NEAR(slider->getLowShownValue(), low()->getValue(), 1e-3);
    EXPECT_NEAR(slider->getShownBar().left, handleX(*slider, low()->getValue()), 1e-6) << "no glide back";
    EXPECT_TRUE(modwidgettest::sameColour(canvas->at(pressX + 8, 20), CColor(0, 0, 255, 255), 24));
    send(gui::RawInput::kButtonRelease, pressX, 20, 1, testsupport::FakeWindowInput::kLeftHeld);
    setModulationOffsetOf(0, 0.0f);
}

TEST_F(FXSharedControlsModulation, ASliderWithOneTargetTakesNoDrops)
{
    Ostra::ParameterProperty plainLow;
    plainLow.setup({"Low", "Low", "Low", 20.0f, 22050.0f, 20.0f, 20.0f, true, 10.0f, 5, 0});
    Merra::CCommenFXSlider* slider = addSlider(high(), &plainLow);
    EXPECT_TRUE(slider->getZones().empty());
    EXPECT_EQ(slider->getLowModControl(), nullptr);
    EXPECT_EQ(slider->getHighModControl(), nullptr);
    setModulationOffsetOf(1, -0.5f);
    paint();
    EXPECT_FALSE(slider->isHighModulated()) << "plain values without modulation controls";
    EXPECT_FLOAT_EQ(slider->getHighShownValue(), 22050.0f);
    dropVelocityAt(380, 20);
    EXPECT_FALSE(routes(velocity(), rangeTarget(1)));
    setModulationOffsetOf(1, 0.0f);
    editor->removeView(slider, true);  // before the plain parameter goes
}

TEST_F(FXSharedControlsModulation, AModulatedButtonLightsInTheModulationColourDimmerBelowHalf)
{
    auto* button = new Merra::CCommonFXButton("fx.insertfx.probe.button.on", parameter(CFXClipper::kMix));
    editor->addView(button);
    ASSERT_EQ(button->getZones().size(), 1u);
    const CColor modulation(90, 190, 255, 255);
    const CColor backdrop = modwidgettest::kBackdrop;
    // Alpha 0.6 of the modulation colour over the backdrop.
    const CColor dimmed(uint8_t(0.6 * 90 + 0.4 * backdrop.red), uint8_t(0.6 * 190 + 0.4 * backdrop.green),
                        uint8_t(0.6 * 255 + 0.4 * backdrop.blue), 255);
    struct Case {
        float base;
        float offset;
        CColor lamp;
        const char* what;
    } const cases[] = {
        {1.0f, 0.0f, CColor(0, 220, 0, 255), "on, unmodulated: the key's colour"},
        {0.0f, 0.0f, backdrop, "off, unmodulated: dark"},
        {0.0f, 0.7f, modulation, "off, modulated to 0.7"},
        {1.0f, -0.3f, modulation, "on, modulated to 0.7"},
        {1.0f, -0.8f, dimmed, "on, modulated to 0.2"},
        {0.0f, 0.3f, dimmed, "off, modulated to 0.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parameter(CFXClipper::kMix)->setNormalized(c.base, 0);
        setModulationOffset(CFXClipper::kMix, c.offset);
        auto canvas = paint();
        EXPECT_TRUE(modwidgettest::sameColour(canvas->at(315, 68), c.lamp, 3));
        EXPECT_TRUE(modwidgettest::sameColour(canvas->at(301, 68), backdrop, 3)) << "the lamp is inset by 2";
    }
    setModulationOffset(CFXClipper::kMix, 0.0f);

    // A source held over it: the blue frame and the white veil; let go, it is routed.
    parameter(CFXClipper::kMix)->setNormalized(0.0, 0);
    holdVelocityOver(328, 62);  // the drag's picture hangs right of and below the pointer
    ASSERT_TRUE(button->hasHighlightedZone());
    {
        auto canvas = paint();
        EXPECT_TRUE(modwidgettest::sameColour(canvas->at(300, 70), CColor(0, 128, 255, 255), 20)) << "the frame";
        const CColor veil = canvas->at(306, 72);
        EXPECT_GT(veil.red, backdrop.red + 25) << "white at alpha 100 over the dark lamp";
        EXPECT_NEAR(veil.red, veil.green, 8);
    }
    releaseAt(328, 62);
    EXPECT_TRUE(routes(velocity(), targetOf(CFXClipper::kMix)));
    EXPECT_FALSE(button->hasHighlightedZone());
}

TEST_F(FXSharedControlsModulation, TheSliderAndTheButtonAskForAPaintOnlyWhenTheirLookChanges)
{
    Merra::CCommenFXSlider* slider = addSlider(high(), low());
    auto* button = new Merra::CCommonFXButton("fx.insertfx.probe.button.on", parameter(CFXClipper::kMix));
    editor->addView(button);
    auto idle = [&] { editor->notify(nullptr, Notify::kOnEditorIdle); };
    // Paints and idle passes until the slider's bar has arrived; the passes it took.
    auto settle = [&] {
        for (int pass = 1; pass <= 60; ++pass) {
            paint();
            idle();
            if (!slider->isDirty())
                return pass;
        }
        return -1;
    };
    ASSERT_GT(settle(), 0);
    EXPECT_FALSE(button->isDirty()) << "nothing changed";

    // Automation moves the low cut: the bar glides there over several paints, then rests.
    low()->setValue(5000.0f);
    idle();
    EXPECT_TRUE(slider->isDirty());
    EXPECT_GT(settle(), 2);
    EXPECT_NEAR(slider->getShownBar().left, handleX(*slider, 5000.0f), 1e-4);

    // Modulation of the high cut, and of the button's parameter.
    setModulationOffsetOf(1, -0.3f);
    setModulationOffset(CFXClipper::kMix, -0.3f);
    idle();
    EXPECT_TRUE(slider->isDirty());
    EXPECT_TRUE(button->isDirty());
    EXPECT_GT(settle(), 0);
    EXPECT_FALSE(button->isDirty());
    setModulationOffsetOf(1, 0.0f);
    setModulationOffset(CFXClipper::kMix, 0.0f);
    idle();
    EXPECT_TRUE(button->isDirty()) << "the lamp goes back to the key's colour";
}

}  // namespace
