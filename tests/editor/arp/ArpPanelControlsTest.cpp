// The arpeggiator panel's flat buttons: when their press callbacks run, what the hover-text
// button shows, and the look of a button without any skin item (white, text at size 12).
#include "source/editor/arp/ArpPanelControls.h"

#include <gtest/gtest.h>

#include <string>

#include "ArpDisplayFixtures.h"

namespace arppanelcontrolstest {

using Merra::CPoint;
using Merra::CRect;

// Adds nothing to the display fixture but a suite name; the tests use its frame and panel to hold
// the buttons they create.
class ArpPanelButtons : public arpdisplaytest::ArpDisplayInWindow {};

CPoint buttonCentreOf(const CRect& r)
{
    CPoint p;
    return r.getCenter(p);
}

TEST_F(ArpPanelButtons, MomentaryButtonsCallOncePerPressAndToggleButtonsOnEveryPress)
{
    auto* plus = new Merra::CArpSimplebutton("center.arp.display.pitch_up", frame.get(), "+1");
    panel->addView(plus);
    int presses = 0;
    plus->setCallback([&] { ++presses; });
    CPoint inside = buttonCentreOf(plus->getViewSize());
    CPoint outside(plus->getViewSize().right + 5, inside.y);
    // One press and release with each mouse button makes two callbacks; a callback on release as
    // well would make four.
    for (Merra::CButtonState button : {Merra::kLButton, Merra::kRButton}) {
        plus->onMouseDown(inside, button);
        plus->onMouseUp(inside, 0);
    }
    EXPECT_EQ(presses, 2) << "left and right presses, nothing on release";
    plus->onMouseDown(outside, Merra::kLButton);
    EXPECT_EQ(presses, 2) << "a press beside the button";
    EXPECT_EQ(plus->getMode(), Merra::Merra_ActionButton::kMomentary);

    auto* strum = new Merra::CArpSimplebuttonHoverText("center.arp.display.show_strum", frame.get(), "Strum",
                                                       "Strum Edit");
    panel->addView(strum);
    strum->setMode(Merra::Merra_ActionButton::kToggle);
    std::string seen;
    // Records the state the callback sees. From off, three presses give on, off, on, hence "101";
    // a callback run before the switch would give "010", and one that skipped switching off "11".
    strum->setCallback([&] { seen += strum->isOn() ? "1" : "0"; });
    inside = buttonCentreOf(strum->getViewSize());
    for (int i = 0; i < 3; ++i) {
        strum->onMouseDown(inside, Merra::kLButton);
        strum->onMouseUp(inside, 0);
    }
    EXPECT_EQ(seen, "101") << "the callback reads the new state, the press that switches off included";
    EXPECT_STREQ(strum->shownText(), "Strum Edit");
    strum->setOn(false);
    EXPECT_STREQ(strum->shownText(), "Strum");
    // Switched on first and then disabled, so the plain text can only result from the disabling.
    strum->setOn(true);
    strum->setEnabled(false);
    EXPECT_STREQ(strum->shownText(), "Strum") << "disabled: the plain text even when on";
}

TEST_F(ArpPanelButtons, AButtonWithoutSkinItemsIsWhiteWithTextAtSize12)
{
    auto* bare = new Merra::CArpSimplebutton("test.arp.no_such_button", frame.get(), "X");
    const Merra::CSkinFile::shapeinfo_item_t& shape = bare->getShape();
    EXPECT_EQ(shape.font.size, 12.0f);
    // A channel holds at most 255, so the sum reaches 1020 only if all four are full, which means
    // opaque white.
    for (const Merra::CColor& c : {shape.font.color, shape.off, shape.on})
        EXPECT_EQ(int(c.red) + c.green + c.blue + c.alpha, 4 * 255);
    // This button was never added to the panel, so the test gives up its own reference. It comes
    // last because shape is bound by reference to what the button returned.
    bare->forget();

}

}  // namespace arppanelcontrolstest
