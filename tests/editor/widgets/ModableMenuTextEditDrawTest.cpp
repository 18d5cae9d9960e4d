// What the modulation-aware option menu and text edit draw: the entry or text the modulated value
// selects in the skin's modulation colour, the normal text otherwise, compared pixel for pixel with
// plain controls drawing the expected text.
#include <gtest/gtest.h>

#include <string>

#include "ModWidgetFixtures.h"
#include "CORE/CString.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/editor/widgets/Merra_TextEditModable.h"
#include "support/ViewTreeFixtures.h"

namespace modablemenutexteditdrawtest {

namespace {

using Merra::CRect;
using modwidgettest::inkIn;

// Leaves a margin of 10 pixels at the sides and 5 above and below on the 120 x 30 canvas of
// drawn(), so ink spilled outside the control also takes part in the comparison.
const CRect kControlRect(10, 5, 110, 25);
const char* const kShapes[] = {"SAW", "SQUARE", "NOISE"};

// Whether two canvases of one size hold the same pixels.
bool samePixels(const displaytest::Canvas& a, const displaytest::Canvas& b)
{
    // The loops run over a's size, so b must be at least as large. Tolerance 0 demands equal red,
    // green and blue; alpha is not compared.
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!modwidgettest::sameColour(a.at(x, y), b.at(x, y), 0))
                return false;
    return true;
}

// Each call paints a fresh canvas and calls the view's draw() directly, so one view can be drawn
// repeatedly after changes of state and earlier results stay intact.
template <class View>
std::unique_ptr<displaytest::AggCanvas> drawn(View& view)
{
    auto canvas = std::make_unique<displaytest::AggCanvas>(120, 30);
    canvas->paint(modwidgettest::kBackdrop);
    view.draw(canvas->context());
    return canvas;
}

// A plain menu showing the entry in the colour.
std::unique_ptr<displaytest::AggCanvas> plainMenu(int32_t entry, const Merra::CColor* colour)
{
    Merra::CCustomOptionMenu menu(kControlRect, nullptr, nullptr, kShapes, 3);
    menu.setCurrent(entry, true);
    if (colour)
        menu.setFontColor(*colour);
    return drawn(menu);
}

// The text object writes into the local buffer, which is then copied into the returned string.
// Expected texts thus come from the parameter's own formatting and not from literals.
std::string displayText(Ostra::IPluginParameter& parameter, double normalized)
{
    char buffer[64] = {};
    Core::CString text(buffer, 64);
    parameter.getDisplayText(normalized, &text);
    return buffer;
}

// A null colour keeps the control's default font colour, which stands for the unmodulated look.
std::unique_ptr<displaytest::AggCanvas> plainEdit(const std::string& text, const Merra::CColor* colour)
{
    Merra::Merra_TextEdit edit(kControlRect, 0, text.c_str());
    if (colour)
        edit.setFontColor(*colour);
    return drawn(edit);
}

using ModableControlsDraw = modwidgettest::ModWidgetTest;

TEST_F(ModableControlsDraw, TheMenuShowsTheEntryTheModulatedValueSelects)
{
    // Declared before the menu, so the menu is destroyed first and never outlives the parameter
    // and target it points to.
    modwidgettest::ListParameterWithTarget list(core);
    Merra::CCustomOptionMenuModable menu(kControlRect, nullptr, &list.property, kShapes, 3);
    ASSERT_EQ(menu.getZones().size(), 1u);
    EXPECT_EQ(menu.getZones()[0].target, list.target);
    EXPECT_EQ(menu.getModHandler(), matrix());
    // Outside a frame the binding does not read the value: the entry of the base is set here.
    menu.setCurrent(0, true);
    const Merra::CColor modulation = modwidgettest::kModulationColour;
    struct Row {
        float scaled;
        int32_t entry;
        bool modulationColour;
    };
    // The parameter runs from 0 to 2, so the plain value is twice the scaled one. 0.45 gives 0.9,
    // which rounding would turn into entry 1; expecting entry 0 pins truncation.
    const Row rows[] = {
        {0.5f, 1, true},       // plain 1.0: entry 1
        {0.45f, 0, false},     // plain 0.9: still entry 0
        {0.0004f, 0, false},   // less than a thousandth: unchanged
        {1.0f, 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scaled);
        // The target was created with the address of this field, so the new value reaches the next
        // draw without any notification.
        list.value = row.scaled;
        auto shown = drawn(menu);
        // The backdrop's channels sum to 70 and the modulation colour's to 535, so 300 separates a
        // blank control from one with text.
        EXPECT_GT(inkIn(*shown, kControlRect), 300) << "some text is drawn";
        auto expected = plainMenu(row.entry, row.modulationColour ? &modulation : nullptr);
        EXPECT_TRUE(samePixels(*shown, *expected));
        // The same entry in the other colour must differ, or the match above would prove nothing
        // about the colour.
        EXPECT_FALSE(samePixels(*shown, *plainMenu(row.entry, row.modulationColour ? nullptr : &modulation)))
            << "the colour tells the modulated entry from the current one";
    }
    EXPECT_FALSE(menu.isDirty()) << "a paint leaves the menu clean";
}

TEST_F(ModableControlsDraw, TheTextEditShowsTheModulatedTextUnlessHoveredOrDragged)
{
    modwidgettest::ListParameterWithTarget list(core);
    list.property.setMax(100.0f);
    // 25 in a range of 0 to 100 is 0.25 normalised. With the modulation at 0.5 the expected value
    // is 0.625, which equals 0.25 + 0.5 * 0.75.
    list.property.setValue(25.0f);
    auto frame = makeFrame();
    // The frame owns the edit once it is added; the raw pointer is valid only while the frame
    // lives.
    auto* edit = new Merra::Merra_TextEditModable(kControlRect, 0, nullptr, nullptr, 0, &list.property);
    frame->addView(edit);
    edit->setIdleMode(0);
    const Merra::CColor modulation = modwidgettest::kModulationColour;
    const std::string normal = displayText(list.property, 0.25);
    const std::string modulated = displayText(list.property, 0.625);
    // With equal texts the later comparisons could not tell which one was drawn.
    ASSERT_NE(normal, modulated);
    ASSERT_STREQ(edit->getText(), normal.c_str());
    list.value = 0.5f;

    EXPECT_TRUE(samePixels(*drawn(*edit), *plainEdit(normal, nullptr))) << "the flag is off";
    edit->setShowModulatedText(Merra::Merra_TextEditModable::kShowModulatedText);
    auto shown = drawn(*edit);
    EXPECT_GT(inkIn(*shown, kControlRect), 300);
    EXPECT_TRUE(samePixels(*shown, *plainEdit(modulated, &modulation)));

    Merra::CPoint inside(50, 15);
    // Sent through the frame, which tracks the view under the mouse.
    frame->onMouseMoved(inside, 0);
    EXPECT_TRUE(samePixels(*drawn(*edit), *plainEdit(normal, nullptr))) << "hovered";
    Merra::CPoint outside(300, 150);
    frame->onMouseMoved(outside, 0);
    edit->setDragEnabled(true);
    Merra::CPoint press(50, 15);
    // Called on the edit itself after the mouse has left it, so the normal text here is due to the
    // drag and not to hovering.
    edit->onMouseDown(press, Merra::kLButton);
    ASSERT_TRUE(edit->isDragging());
    EXPECT_TRUE(samePixels(*drawn(*edit), *plainEdit(normal, nullptr))) << "dragged";
    edit->onMouseUp(press, Merra::kLButton);
    EXPECT_TRUE(samePixels(*drawn(*edit), *plainEdit(modulated, &modulation))) << "released";

    list.value = 0.0f;
    edit->setShowModulatedText(0);
    const int enabledInk = inkIn(*drawn(*edit), kControlRect);
    edit->setEnabled(false);
    const int disabledInk = inkIn(*drawn(*edit), kControlRect);
    EXPECT_GT(enabledInk, 300);
    // Half alpha over the backdrop leaves half the ink plus 35: 600 becomes 335, below the limit
    // of 360.
    EXPECT_LT(disabledInk, enabledInk * 6 / 10) << "half alpha while disabled";
    edit->setParameter(nullptr);
}

TEST_F(ModableControlsDraw, AHostParameterWithoutATargetGivesNoZones)
{
    // A module parameter the matrix keeps no target for.
    CQuorvelParam* parameter = nullptr;
    // Takes the first kind whose parameter exists but has no target; the assertion below fails if
    // none of the 64 qualifies.
    for (int32_t kind = 0; kind < 64 && !parameter; ++kind) {
        CQuorvelParam* candidate = core->getModuleParam(kind, 0, 0);
        if (candidate && !matrix()->findTarget(kind, 0, 0))
            parameter = candidate;
    }
    ASSERT_NE(parameter, nullptr);
    Merra::CCustomOptionMenuModable menu(kControlRect, nullptr, parameter, kShapes, 3);
    EXPECT_TRUE(menu.getZones().empty());
    EXPECT_EQ(menu.getModControlTarget(), nullptr);
    // Rebinding to a parameter that has a target must build the zone the first parameter lacked.
    menu.setParameter(macroParameter(2));
    ASSERT_EQ(menu.getZones().size(), 1u);
    EXPECT_EQ(menu.getZones()[0].target, macroTarget(2));
    EXPECT_EQ(menu.getModControlTarget(), macroTarget(2));
    viewtree::FakeParameter other;
    menu.setParameter(&other);
    EXPECT_EQ(menu.getZones().size(), 1u) << "any other parameter leaves the binding";
    // The fake parameter is declared after the menu and so destroyed before it; clearing the
    // pointer keeps the menu from holding a dead one.
    menu.setParameter(nullptr);
}

}  // namespace

}  // namespace modablemenutexteditdrawtest
