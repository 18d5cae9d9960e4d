// The oscillator area's tab bar through the fake window system: mute and solo by the halves of a
// tab's button block, the drum tab acting on all drum slots, the right click clearing all,
// renaming by a double click, and the level lines, LEDs and FM bracket on the canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "OscAreaFixtures.h"
#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CSkinFile.h"
#include "support/FakeTextField.h"
#include "platform/gui/textfield/TextField.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/DisplayCanvas.h"

namespace osctabbartest {

using Merra::CPoint;
using Merra::CRect;
using oscareatest::OscAreaTest;

constexpr uint32_t kEnterKey = 0x0D;

struct SoloMute {
    int32_t mute = 0;
    int32_t solo = 0;
};

SoloMute soloMuteOf(CQuorvel& core, int32_t kind, int32_t index)
{
    SoloMute s;
    core.getSoloMute(kind, index, &s.mute, &s.solo);
    return s;
}

TEST_F(OscAreaTest, TheAreaListsEveryActiveOscillatorAndTheDrumsTabLast)
{
    ASSERT_GE(lastTab(), 2);
    EXPECT_STREQ(tabs->getOrder().back()->name, "DRUMS");
    EXPECT_TRUE(tabs->getOrder().back()->flags & Merra::COscTabBarWithMuteControlls::kDrumTabFlag);
    EXPECT_STREQ(tabs->getStateName(), "OSC_TAB_STATE");
    EXPECT_EQ(bar->getTabHeight(), 24);
    // The strip above the tab row holds the buttons; the tabs take the bottom rows.
    EXPECT_EQ(bar->getMuteSoloStrip().getHeight(), bar->getViewSize().getHeight() - 24);
    EXPECT_DOUBLE_EQ(bar->getTabRects()[0].top, bar->getViewSize().getHeight() - 24);
    for (int32_t i = 0; i < lastTab(); ++i)
        EXPECT_NE(panel(i), nullptr) << "tab " << i;
    // Two strips of 18 pixels: the block is 36 wide, centred on its tab.
    const CRect block = blockRect(0), tab = tabRect(0);
    EXPECT_DOUBLE_EQ(block.getWidth(), 36);
    EXPECT_DOUBLE_EQ(block.left + block.right, tab.left + tab.right);
}

TEST_F(OscAreaTest, ALeftClickOnOrRightOfTheCentreSolosLeftOfItMutesAndARightClickClearsAll)
{
    const CRect block = blockRect(1);
    const double centre = (block.left + block.right) / 2.0;
    const double y = block.top + 5;

    click(CPoint(centre, y));
    EXPECT_EQ(soloMuteOf(core(), 3, 1).solo, 1) << "the centre line itself solos";
    EXPECT_EQ(soloMuteOf(core(), 3, 1).mute, 0);
    EXPECT_EQ(log->count(Notify::SoloMuteChanged), 1);

    // Muting the only soloed oscillator ends its solo (the core's rule).
    click(CPoint(centre - 1, y));
    EXPECT_EQ(soloMuteOf(core(), 3, 1).mute, 1);
    EXPECT_EQ(soloMuteOf(core(), 3, 1).solo, 0);
    EXPECT_TRUE(bar->isAnySoloMute());

    // The drum tab's block acts on every drum slot together.
    const CRect drums = blockRect(lastTab());
    click(CPoint(drums.left + 2, drums.top + 5));
    EXPECT_EQ(soloMuteOf(core(), 4, -1).mute, 1);
    EXPECT_EQ(soloMuteOf(core(), 4, 0).mute, 1);
    EXPECT_EQ(soloMuteOf(core(), 4, 11).mute, 1);
    EXPECT_EQ(soloMuteOf(core(), 3, 0).mute, 0) << "no oscillator touched";

    // A right click on any block clears every flag of oscillators and drum slots.
    const CRect other = blockRect(0);
    click(CPoint(other.right - 2, other.top + 5), 3);
    EXPECT_EQ(soloMuteOf(core(), 3, 1).mute, 0);
    EXPECT_EQ(soloMuteOf(core(), 3, 1).solo, 0);
    EXPECT_EQ(soloMuteOf(core(), 4, -1).mute, 0);
    EXPECT_EQ(log->count(Notify::SoloMuteChanged), 4);
    EXPECT_FALSE(bar->isAnySoloMute());
}

TEST_F(OscAreaTest, ADoubleClickRenamesTheOscillatorButOnTheDrumsTabNothingOpens)
{
    auto fields = std::make_unique<gui::FakeTextFields>();
    gui::FakeTextFields* typed = fields.get();
    gui::installTextFieldMaker(std::move(fields));

    const CRect drums = tabRect(lastTab());
    doubleClick(CPoint((drums.left + drums.right) / 2, (drums.top + drums.bottom) / 2));
    EXPECT_FALSE(bar->getRenameField()->isEditing());
    EXPECT_EQ(bar->getRenameField()->getParentView(), nullptr);

    const CRect third = tabRect(2);
    doubleClick(CPoint((third.left + third.right) / 2, (third.top + third.bottom) / 2));
    Merra::Merra_TextEdit* field = bar->getRenameField();
    EXPECT_EQ(bar->getRenameIndex(), 2);
    ASSERT_TRUE(field->isEditing());
    EXPECT_EQ(bar->getRenameIndex(), 2);
    // Over the tab, 6 pixels higher and lower.
    EXPECT_DOUBLE_EQ(field->getViewSize().top, third.top - 6);
    EXPECT_DOUBLE_EQ(field->getViewSize().bottom, third.bottom + 6);
    typed->type("PAD LAYER");
    typed->press(kEnterKey);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(core().getPresetHolder()->oscName[2], "PAD LAYER");
    EXPECT_EQ(log->count(Notify::OSCNameChanged), 1);
    gui::installTextFieldMaker(nullptr);
}

class OscTabBarCanvas : public OscAreaTest {
protected:
    std::unique_ptr<displaytest::Canvas> drawArea(const char* name)
    {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 940, 480);
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        tabs->setDirty(true);
        tabs->drawRect(canvas->context(), tabs->getViewSize());
        canvas->finish();
        mixertest::writeCanvasPng(*canvas, name);
        mixertest::writeHalfZoomPng(tabs, 940, 480, name);
        return canvas;
    }
    static bool lit(const Merra::CColor& c) { return c.red + c.green + c.blue > 400; }
};

TEST_F(OscTabBarCanvas, AMeterPairDrawsItsLevelLinesUnderTheTab)
{
    CMasterMixer* mixer = core().getDispatcher()->getMasterMixer();
    mixer->getMeterSlot(0)[0] = 0.5f;
    mixer->getMeterSlot(0)[1] = 1.0f;
    mixer->getMeterSlot(1)[0] = 7.0f;  // past full scale
    mixer->getMeterSlot(1)[1] = -1.0f;
    mixer->processMeters(nullptr, 64);
    bar->updateLevels();
    EXPECT_FLOAT_EQ(bar->getLevel(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(bar->getLevel(0, 1), 1.0f);
    EXPECT_FLOAT_EQ(bar->getLevel(1, 0), 1.0f) << "clamped";
    EXPECT_FLOAT_EQ(bar->getLevel(1, 1), 0.0f) << "clamped";

    // A soloed oscillator keeps the buttons shown.
    core().setSoloMute(3, 1, -1, 1);
    frame()->notify(nullptr, Notify::SoloMuteChanged);
    tabs->selectTab(2);
    auto canvas = drawArea("osc-tabbar-levels");
    const CRect tab = tabRect(0);
    const int y = int(std::floor(tab.bottom - 1));
    const int c = int(std::trunc((tab.left + tab.right) / 2));
    int left = 0, right = 0;
    for (int x = c - 1; x > int(tab.left) && (lit(canvas->at(x, y)) || lit(canvas->at(x, y - 1))); --x)
        ++left;
    for (int x = c + 1; x < int(tab.right) && (lit(canvas->at(x, y)) || lit(canvas->at(x, y - 1))); ++x)
        ++right;
    const double w = tab.getWidth();
    EXPECT_NEAR(left, 0.225 * w, 2.0);
    EXPECT_NEAR(right, 0.45 * w, 2.0);
}

TEST_F(OscTabBarCanvas, AnFMSourceIsLabelledDrawsItsLEDOffAndABracketAndNoStripe)
{
    COscillator* target = core().getOscillator(0);
    COscillator* source = core().getOscillator(2);
    ASSERT_TRUE(target->setModulatorSource(source));
    ASSERT_EQ(source->modTarget, 0);
    EXPECT_EQ(bar->tabLabel(2), "OSC 3(FM)");
    EXPECT_EQ(bar->tabLabel(1), core().getPresetHolder()->oscName[1]);

    tabs->selectTab(1);
    auto canvas = drawArea("osc-tabbar-fm");
    Merra::CSkinFile* skin = Merra::getSkinFile();
    const Merra::CColor ledOff = skin->getBitmap("osc.container.tab.led_off") ? Merra::CColor(58, 62, 78, 255)
                                                                                : Merra::CColor();
    // The LED's centre: 8 pixels into the tab, on the adjusted tab's vertical centre.
    auto ledCentre = [&](int32_t position, bool selected) {
        const CRect tab = tabRect(position);
        const double top = tab.top + (selected ? 1 : 3);
        return CPoint(tab.left + 8, std::trunc((top + tab.bottom) / 2));
    };
    const CPoint fmLed = ledCentre(2, false), plainLed = ledCentre(3, false);

    const Merra::CColor fm = canvas->at(int(fmLed.x), int(fmLed.y));
    const Merra::CColor on = canvas->at(int(plainLed.x), int(plainLed.y));
    EXPECT_NEAR(fm.red, ledOff.red, 12);
    EXPECT_NEAR(fm.blue, ledOff.blue, 12);
    EXPECT_GT(on.blue, 180) << "an active oscillator's LED is lit in the accent";

    // The bracket's top line runs 6.5 pixels above the tabs between the two tabs.
    const CRect from = tabRect(2), to = tabRect(0);
    const int y = int(std::floor(from.top - 6.5));
    int bracket = 0;
    for (int x = int(to.right - 20) + 1; x < int(from.left + 20); ++x)
        bracket += lit(canvas->at(x, y)) ? 1 : 0;
    EXPECT_GT(bracket, int(from.left - to.right)) << "the line joins the two tabs";

    // The colour stripe: on the plain tab in its oscillator colour, none on the FM source.
    auto stripeOf = [&](int32_t position) {
        const CRect tab = tabRect(position);
        return canvas->at(int((tab.left + tab.right) / 2), int(tab.top + 3));
    };
    const Merra::CColor plainStripe = stripeOf(3);
    EXPECT_EQ(plainStripe.red, kOscColors[3].red);
    EXPECT_EQ(plainStripe.green, kOscColors[3].green);
    const Merra::CColor fmStripe = stripeOf(2);
    EXPECT_FALSE(fmStripe.red == kOscColors[2].red && fmStripe.green == kOscColors[2].green &&
                 fmStripe.blue == kOscColors[2].blue);
}

}  // namespace osctabbartest
