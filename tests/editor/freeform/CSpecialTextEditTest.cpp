// The numeric drag box through the fake window system: 3 pixels a unit with slow movements adding
// up, the value written as text and reported, the leading integer of a set text, the double
// click that opens text entry and the right button left to the frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FreeformFixtures.h"
#include "lib/Merra_CSkinFile.h"
#include "support/FakeTextField.h"
#include "source/editor/freeform/CSpecialTextEdit.h"

namespace {

using freeformtest::FreeformViewsTest;

class CSpecialTextEditTest : public FreeformViewsTest {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<gui::FakeTextFields>();
        fields = owned.get();
        gui::installTextFieldMaker(std::move(owned));
        FreeformViewsTest::SetUp();
        Merra::CSkinFile::textbox_item_t item;
        item.pos = Merra::CRect(650, 100, 700, 116);
        item.font.size = 11;
        item.font.color = Merra::CColor(200, 200, 200, 255);
        box = new Merra::CSpecialTextEdit(item, frame(), "600");
        box->setTextCallback([this](const char* text, Merra::Merra_TextEdit*) { reported.emplace_back(text); });
        frame()->addView(box);
        frame()->bringToFront(box);
    }

    void TearDown() override
    {
        FreeformViewsTest::TearDown();
        gui::installTextFieldMaker(nullptr);
    }

    gui::FakeTextFields* fields = nullptr;
    Merra::CSpecialTextEdit* box = nullptr;
    std::vector<std::string> reported;
};

TEST_F(CSpecialTextEditTest, VerticalDragsChangeTheValueByOneEveryThreePixels)
{
    struct DragCase {
        const char* name;
        std::vector<int> moves;  // pointer rows after the press at 108, in order
        int32_t value;           // from 600
        size_t reports;
    };
    const std::vector<DragCase> cases = {
        {"2 px up", {106}, 600, 0},
        {"3 px up", {105}, 601, 1},
        {"3 px down", {111}, 599, 1},
        {"30 px up in one move", {78}, 610, 1},
        {"three 1 px moves add up", {107, 106, 105}, 601, 1},
        {"a step drops the remainder: 5 px, then 2 px", {103, 101}, 601, 1},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        box->setText("600");
        reported.clear();
        press(675, 108);
        EXPECT_TRUE(box->isValueDragging());
        for (int y : c.moves)
            moveTo(675, y);
        release(675, c.moves.back());
        EXPECT_FALSE(box->isValueDragging());
        EXPECT_EQ(box->getIntValue(), c.value);
        EXPECT_EQ(std::string(box->getText()), std::to_string(c.value));
        ASSERT_EQ(reported.size(), c.reports);
        if (!reported.empty()) {
            EXPECT_EQ(reported.back(), std::to_string(c.value));
        }
    }
}

TEST_F(CSpecialTextEditTest, TheCallbacksWrittenBackTextIsWhereTheNextDragStarts)
{
    // An owner limiting the value to 128..4096 writes it back inside the callback.
    box->setTextCallback([this](const char* text, Merra::Merra_TextEdit* edit) {
        reported.emplace_back(text);
        const int v = std::clamp(std::atoi(text), 128, 4096);
        edit->setText(std::to_string(v).c_str());
    });
    box->setText("4090");
    press(675, 108);
    moveTo(675, 78);  // +10: 4100, held to 4096
    moveTo(675, 75);  // +1 from 4096
    release(675, 75);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0], "4100");
    EXPECT_EQ(reported[1], "4097");
    EXPECT_STREQ(box->getText(), "4096");
}

TEST_F(CSpecialTextEditTest, SetTextTakesTheLeadingIntegerAndADoubleClickOpensTextEntry)
{
    struct TextCase {
        const char* text;
        int32_t value;
    };
    for (const TextCase& c : std::vector<TextCase>{{"50", 50}, {"9000", 9000}, {"abc", 0}, {"-12 samples", -12}, {"", 0}}) {
        SCOPED_TRACE(c.text);
        box->setText(c.text);
        EXPECT_EQ(box->getIntValue(), c.value);
        EXPECT_STREQ(box->getText(), c.text);
    }

    // The right button alone is not the box's: no drag starts.
    press(675, 108, 3);
    EXPECT_FALSE(box->isValueDragging());
    release(675, 108, 3);

    box->setText("600");
    press(675, 108);
    send(gui::RawInput::kButtonRelease, 675, 108, gui::kXButton1Mask, 1, 50);
    EXPECT_FALSE(box->isEditing()) << "a single click only starts a drag";
    send(gui::RawInput::kButtonPress, 675, 108, 0, 1, 50);
    EXPECT_TRUE(box->isEditing()) << "the second press of a double click opens the entry";
    EXPECT_EQ(frame()->getFocusView(), box);
    EXPECT_FALSE(box->isValueDragging());
    // Typed and committed with Return: the value follows the text.
    fields->press('A', 0x4);  // select all
    fields->type("1024");
    fields->press(0x0D);
    EXPECT_FALSE(box->isEditing());
    EXPECT_STREQ(box->getText(), "1024");
    EXPECT_EQ(box->getIntValue(), 1024);
}

}  // namespace
