// The oscillator display container on a page of the open editor: its children in drawing order
// with their skin places, texts and parameters, the fields and stacker following the generator
// mode, the phase drag resting on its snap point, and the modulated text on pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

#include "OscAreaFixtures.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CTextLabel.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/osc/CGUIOscSampleStacker.h"
#include "source/editor/osc/COscDisplayContainer.h"
#include "source/editor/osc/COscFilterSlider.h"
#include "source/editor/osc/COscScopeDisplay.h"
#include "source/editor/osc/CWaveTableBrowser.h"
#include "source/editor/widgets/Merra_TextEditModable.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/modmatrix/ModRecords.h"
#include "support/DisplayCanvas.h"

namespace oscdisplaycontainertest {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;

// The same zero-based index picks the tab, its panel, the module parameters and the oscillator, so
// the page under test and the engine state it shows cannot drift apart.
constexpr int32_t kDisplayOsc = 1;

// Exact comparison without a tolerance: both sides should hold the very same skin numbers, so the
// slightest difference means that a view was placed from something else.
bool sameRectangle(const CRect& a, const CRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The display belongs to the panel; the fixture only borrows the pointer, fetched anew for each
// test once the page is selected.
class OscDisplayContainerTest : public oscareatest::OscAreaTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since the tabs used on the next line are set up
        // there.
        OscAreaTest::SetUp();
        tabs->selectTab(kDisplayOsc);
        display = panel(kDisplayOsc)->getDisplay();
        // A fatal failure in SetUp keeps the test body from running, so the tests use the pointer
        // without checking it again.
        ASSERT_NE(display, nullptr);
    }
    Ostra::IPluginParameter* parameter(int32_t number) { return core().getModuleParameter(3, kDisplayOsc, number); }
    // The oscillator switched as a preset or browser does; the page follows on the message.
    void switchMode(int32_t mode)
    {
        // The mode goes straight to the oscillator and the message is then sent by hand with a
        // null sender. The check after it proves that the display took the mode over; a failure
        // there leaves only this helper, and the calling test goes on.
        core().getOscillator(kDisplayOsc)->setGeneratorMode(mode);
        frame()->notify(nullptr, Notify::OscSampleChanged);
        ASSERT_EQ(display->getGeneratorMode(), mode);
    }
    Merra::COscDisplayContainer* display = nullptr;
};

TEST_F(OscDisplayContainerTest, ChildrenComeInDrawingOrderWithTheirSkinPlacesTextsAndParameters)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    // Thirteen is the scope, four label and field pairs, then the invert button, browser, filter
    // slider and stacker: 1 + 8 + 4. The fatal check also protects the fixed indices used below.
    ASSERT_EQ(display->getNbViews(), 13);
    std::vector<Merra::CView*> children;
    for (int32_t i = 0; i < display->getNbViews(); ++i)
        children.push_back(display->getView(i));
    EXPECT_EQ(children[0], display->getScope());
    EXPECT_EQ(children[9], static_cast<Merra::CView*>(display->getInvertButton()));
    EXPECT_EQ(children[10], static_cast<Merra::CView*>(display->getWaveTableBrowser()));
    EXPECT_EQ(children[11], static_cast<Merra::CView*>(display->getFilterSlider()));
    EXPECT_EQ(children[12], static_cast<Merra::CView*>(display->getStacker())) << "the stacker on top";
    EXPECT_TRUE(sameRectangle(display->getScope()->getViewSize(), skin->getRect("osc.display.scope.pos")));
    EXPECT_TRUE(sameRectangle(display->getStacker()->getScopeRect(), display->getScope()->getViewSize()))
        << "the stacker shares the scope's rectangle";

    // The rows stand in drawing order, because the row number is turned into the child index.
    const struct {
        const char* name;
        const char* text;
        int32_t alignment;
        int32_t number;
    } rows[] = {
        {"va_phase", "PHASE:", Merra::kLeftText, 5},
        {"keytrack", "KTRK:", Merra::kLeftText, 78},
        {"gain", "GAIN:", Merra::kCenterText, 1},
        {"microfade", "mFADE:", Merra::kCenterText, 117},
    };
    for (size_t i = 0; i < 4; ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.name);
        // Child 0 is the scope, so pair i starts at 1 + 2 * i. For the gain, i = 2 gives its label
        // at 5 and its field at 6.
        auto* label = dynamic_cast<Merra::CTextLabel*>(children[1 + 2 * i]);
        auto* field = dynamic_cast<Merra::Merra_TextEditModable*>(children[2 + 2 * i]);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(field, nullptr);
        const std::string key = std::string("osc.display.label.") + row.name;
        EXPECT_STREQ(label->getText(), row.text);
        EXPECT_EQ(label->getHoriAlign(), row.alignment);
        EXPECT_TRUE(sameRectangle(label->getViewSize(), skin->getRect(key.c_str(), ".pos")));
        EXPECT_EQ(label->getFont(), &Merra::kFontOswald);
        // The skin's size is cut to a whole number before comparing, so a fraction in the skin
        // would not count.
        EXPECT_EQ(label->getFontSize(), int32_t(skin->getFont(key.c_str(), ".font").size));
        const Merra::CSkinFile::textbox_item_t box =
            skin->getTextBox((std::string("osc.display.value.") + row.name).c_str());
        EXPECT_TRUE(sameRectangle(field->getViewSize(), box.pos));
        EXPECT_EQ(field->getParameter(), parameter(row.number));
        EXPECT_NE(std::string(field->getText()), "") << "the parameter's text";
        EXPECT_TRUE(field->getDragEnabled());
        // Two empty rectangles would also compare equal above, so the width shows that a real
        // place was found.
        EXPECT_GT(box.pos.getWidth(), 0.0) << "the factory skin places it";
    }
    // Ties the named accessors to the positions from the loop: the phase field is row 0, at index
    // 2, and the gain field row 2, at index 6.
    EXPECT_EQ(display->getPhaseField(), children[2]);
    EXPECT_EQ(display->getGainField(), children[6]);
}

TEST_F(OscDisplayContainerTest, TheGeneratorModeDecidesOverThePhaseControlsAndTheStacker)
{
    // The phase controls belong to mode 0 alone and the stacker to mode 1 alone, while mode 2
    // shows neither. The table comes again at the end to prove that hidden controls return.
    const struct {
        const char* name;
        int32_t mode;
        bool phase, stacker;
    } rows[] = {
        {"table", 0, true, false},
        {"sample player", 1, false, true},
        {"granular", 2, false, false},
        {"table again", 0, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        switchMode(row.mode);
        EXPECT_EQ(display->getPhaseLabel()->isVisible(), row.phase);
        EXPECT_EQ(display->getPhaseField()->isVisible(), row.phase);
        EXPECT_EQ(display->getStacker()->isVisible(), row.stacker);
        // From here on the expectations are the same in each mode: a mode change must not hide
        // these views.
        EXPECT_TRUE(display->getKeyTrackField()->isVisible());
        EXPECT_TRUE(display->getGainField()->isVisible());
        EXPECT_TRUE(display->getMicroFadeField()->isVisible());
        EXPECT_TRUE(display->getWaveTableBrowser()->isVisible());
        EXPECT_TRUE(display->getFilterSlider()->isVisible());
    }
}

TEST_F(OscDisplayContainerTest, APhaseDragWithinTheSnapsHalfWidthStaysOnTheSnapPoint)
{
    Merra::Merra_TextEditModable* field = display->getPhaseField();
    Ostra::IPluginParameter* phase = parameter(5);
    const float snap = Merra::COscDisplayContainer::kPhaseSnap;
    // The field's rectangle is turned into frame coordinates, in which the raw events below are
    // given.
    const CRect r = inFrame(field, field->getViewSize());
    // The press starts at the middle of the field. Window y grows downwards, so a negative dy in
    // the rows is a drag up.
    const int x = int((r.left + r.right) / 2), y0 = int((r.top + r.bottom) / 2);
    // A drag of 200 units spans the whole range; up raises the value.
    const struct {
        const char* name;
        int dy;
        float expected;
    } rows[] = {
        {"5 up stays", -5, snap},
        {"8 down stays", 8, snap},
        {"15 up passes the dead zone", -15, snap + 0.075f - 0.05f},
        {"14 down passes it the other way", 14, snap - 0.07f + 0.05f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Parameter and field both go back to the snap point, or a row would start from the value
        // the previous drag left.
        phase->setNormalized(snap, 4);
        field->setValue(snap);
        send(gui::RawInput::kButtonPress, x, y0, 0, 1);
        // The state mask tells which buttons were down before the event: none at the press, button
        // 1 for the motion and still button 1 at the release.
        send(gui::RawInput::kMotion, x, y0 + row.dy, gui::kXButton1Mask, 0);
        send(gui::RawInput::kButtonRelease, x, y0 + row.dy, gui::kXButton1Mask, 1);
        EXPECT_NEAR(phase->getNormalized(), row.expected, 1e-4);
    }
}

TEST_F(OscDisplayContainerTest, AModulatedValueShowsItsTextInTheModulationColour)
{
    Merra::Merra_TextEditModable* gain = display->getGainField();
    mod_target_t* target = gain->getModControlTarget();
    ASSERT_NE(target, nullptr) << "the gain is a modulation target";
    ASSERT_TRUE(target->perVoice && target->owner);
    const CColor modulation = gain->getModulationTextColor();
    const CRect r = inFrame(gain, gain->getViewSize());
    moveTo(CPoint(r.left - 40, r.bottom + 60));  // the pointer away from the field
    // Draws the field alone on a fresh black canvas and counts the pixels near the given colour.
    // The field paints at its own coordinates, not at the origin, so the canvas must reach its
    // right and bottom edges.
    auto inkOf = [&](const CColor& colour) {
        const CRect local = gain->getViewSize();
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, int(local.right) + 2,
                                              int(local.bottom) + 2);
        canvas->paint(CColor(0, 0, 0, 255));
        gain->draw(canvas->context());
        canvas->finish();
        int n = 0;
        for (int y = int(local.top); y < int(local.bottom); ++y)
            for (int x = int(local.left); x < int(local.right); ++x) {
                const CColor c = canvas->at(x, y);
                // A pixel counts only if all three channels are less than 12 away: 200 against 211
                // matches, 200 against 212 does not. The zero counts below thus need the two text
                // colours to be clearly apart.
                n += std::abs(c.red - colour.red) < 12 && std::abs(c.green - colour.green) < 12 &&
                     std::abs(c.blue - colour.blue) < 12;
            }
        return n;
    };
    const std::string plain = gain->getText();
    // Measured before the peak value is written, as the baseline for the modulated case.
    EXPECT_EQ(inkOf(modulation), 0) << "unmodulated: the field's own colour";
    EXPECT_GT(inkOf(gain->getFontColor()), 5);

    // The engine posts a modulation of the newest voice's gain.
    target->shownPeakValue = 0.5f;
    EXPECT_GT(inkOf(modulation), 5) << "modulated: the modulation colour";
    // The plain colour has to vanish altogether: the text changes colour and is not drawn over the
    // old one.
    EXPECT_EQ(inkOf(gain->getFontColor()), 0);
}

}  // namespace oscdisplaycontainertest
