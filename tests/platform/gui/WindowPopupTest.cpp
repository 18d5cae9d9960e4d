// The pop-up session on the fake window system: levels as rows in columns, hovering into a
// sub-menu, choosing by click and by keys, dismissing by Escape and by a press outside, the
// release that opened nothing, the grab, and the other windows' paints and held input.
#include "platform/gui/popup/WindowPopup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/popup/PopupLayout.h"
#include "platform/gui/window/FakeWindowSystem.h"

using gui::PopupItem;
using gui::RawInput;

namespace {

PopupItem entry(const char16_t* text, int32_t id)
{
    PopupItem item;
    item.text = text;
    item.id = id;
    return item;
}

PopupItem separator()
{
    PopupItem item;
    item.separator = true;
    return item;
}

// [A, S1[x, y], -, B (greyed), S2[z]] with the ids of the flat numbering.
gui::PopupMenu tree()
{
    gui::PopupMenu menu;
    menu.items.push_back(entry(u"A", 0));
    PopupItem s1 = entry(u"S1", -1);
    s1.hasSubMenu = true;
    s1.subItems = {entry(u"x", 5), entry(u"y", 6)};
    menu.items.push_back(s1);
    menu.items.push_back(separator());
    PopupItem b = entry(u"B", 3);
    b.grayed = true;
    menu.items.push_back(b);
    PopupItem s2 = entry(u"S2", -1);
    s2.hasSubMenu = true;
    s2.subItems = {entry(u"z", 7)};
    menu.items.push_back(s2);
    return menu;
}

RawInput motion(int x, int y)
{
    RawInput input;
    input.type = RawInput::kMotion;
    input.x = x, input.y = y;
    return input;
}

RawInput button(bool press, int x, int y)
{
    RawInput input;
    input.type = press ? RawInput::kButtonPress : RawInput::kButtonRelease;
    input.button = 1;
    input.x = x, input.y = y;
    input.state = press ? 0 : gui::kXButton1Mask;
    return input;
}

RawInput key(uint32_t keysym)
{
    RawInput input;
    input.type = RawInput::kKeyPress;
    input.keysym = keysym;
    return input;
}

constexpr uint32_t kEscape = 0xff1b, kReturn = 0xff0d, kRight = 0xff53, kDown = 0xff54;

// Without a font every column is the narrowest: 80 wide, rows of 20, separators of 9.
const gui::PopupMetrics kMetrics;

// Row centres of the top level in its own pixels: A 11, S1 31, separator 45.5, B 60, S2 80.
constexpr int kRowA = 11, kRowS1 = 31, kRowB = 60;
// The sub-menu opens beside the top level's column at S1's top: screen (x + 81, y + 20).
constexpr int kSubLeft = 81, kSubTop = 20;

class WindowPopupFake : public testing::Test {
protected:
    void SetUp() override
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        editor = fake->createChild(0x77, 200, 100);
        editor->setEventHandler([this](const gui::GuiEvent& event) {
            if (event.kind == gui::EventKind::kPaint)
                paintsWhileOpen += open ? 1 : 0;
            else
                editorInput.push_back(int(event.kind));
        });
        gui::WindowPopup::setObserver([this](const gui::WindowPopup::LevelEvent& event) {
            levels.push_back(event);
            open += event.open ? 1 : -1;
        });
    }
    void TearDown() override
    {
        gui::WindowPopup::setObserver(nullptr);
        editor.reset();
        gui::installWindowSystem(nullptr);
    }

    // Shows the tree at (300, 200); once the first level is open, the input goes to it in one
    // batch (points in the first level's pixels) and the editor window is invalidated.
    int32_t run(const std::vector<RawInput>& input)
    {
        fake->post([this, input] {
            ASSERT_FALSE(levels.empty());
            gui::FakeWindow* first = fake->window(levels[0].handle);
            grabbedWhileOpen = first->hasGrab() && first->hasKeyboardGrab();
            drawnImages = int(first->images().size());
            editor->invalidate(0, 0, 10, 10);
            for (const RawInput& one : input)
                fake->script(levels[0].handle, one);
        });
        gui::PopupRequest request;
        const gui::PopupMenu menu = tree();
        request.menu = &menu;
        request.x = 300, request.y = 200;
        gui::WindowPopup popup(*fake, kMetrics);
        return popup.present(request);
    }

    gui::FakeWindowSystem* fake = nullptr;
    std::unique_ptr<gui::NativeWindow> editor;
    std::vector<gui::WindowPopup::LevelEvent> levels;
    std::vector<int> editorInput;
    int open = 0;
    int paintsWhileOpen = 0;
    bool grabbedWhileOpen = false;
    int drawnImages = 0;
};

TEST(PopupLayout, RowsStackInColumnsThatBreakWhereAnEntryStartsOne)
{
    std::vector<PopupItem> items = {entry(u"a", 0), separator(), entry(u"bb", 2), entry(u"c", 3)};
    items[3].columnBreak = true;
    const auto measure = [](const std::u16string& text) { return 50.0f * float(text.size()); };
    const gui::PopupLayout layout = gui::layoutPopup(items, measure, kMetrics);
    // Column one is as wide as its widest text: 22 + 100 + 12 + 18.
    ASSERT_EQ(layout.boxes.size(), 4u);
    EXPECT_EQ(layout.boxes[0].top, 1);
    EXPECT_EQ(layout.boxes[0].bottom, 21);
    EXPECT_EQ(layout.boxes[1].bottom, 30);
    EXPECT_EQ(layout.boxes[2].bottom, 50);
    EXPECT_EQ(layout.boxes[2].right, 1 + 152);
    EXPECT_EQ(layout.boxes[3].left, 153);
    EXPECT_EQ(layout.boxes[3].top, 1);
    EXPECT_EQ(layout.width, 153 + 102 + 1);
    EXPECT_EQ(layout.height, 51);
    EXPECT_EQ(gui::popupItemAt(layout, 10, 25), 1);
    EXPECT_EQ(gui::popupItemAt(layout, 0, 5), -1);
    EXPECT_EQ(gui::layoutPopup({}, measure, kMetrics).height, 8);
}

TEST(PopupLayout, AListTallerThanTheRoomGoesOnInNewColumnsInsideIt)
{
    std::vector<PopupItem> items;
    for (int32_t i = 0; i < 70; ++i)
        items.push_back(i == 30 ? separator() : entry(u"target", i));
    const auto measure = [](const std::u16string& text) { return 8.0f * float(text.size()); };
    const gui::PopupLayout whole = gui::layoutPopup(items, measure, kMetrics);
    EXPECT_GT(whole.height, 1200) << "one column passes a 1200-pixel screen";
    const gui::PopupLayout fitted = gui::layoutPopup(items, measure, kMetrics, 600);
    EXPECT_LE(fitted.height, 600);
    EXPECT_GT(fitted.width, whole.width) << "the rest went to further columns";
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_LE(fitted.boxes[i].bottom, 600 - kMetrics.border) << "entry " << i;
        EXPECT_LE(fitted.boxes[i].right, fitted.width - kMetrics.border) << "entry " << i;
        // Each entry can still be pointed at.
        EXPECT_EQ(gui::popupItemAt(fitted, fitted.boxes[i].left + 2, fitted.boxes[i].top + 2), int(i));
    }
    // A list that fits keeps its one column.
    const std::vector<PopupItem> few(items.begin(), items.begin() + 5);
    EXPECT_EQ(gui::layoutPopup(few, measure, kMetrics, 600).width, gui::layoutPopup(few, measure, kMetrics).width);
}

TEST_F(WindowPopupFake, HoveringIntoASubMenuAndClickingChooses)
{
    const int32_t id = run({motion(40, kRowS1), motion(kSubLeft + 40, kSubTop + 31), button(true, kSubLeft + 40, kSubTop + 31),
                            button(false, kSubLeft + 40, kSubTop + 31)});
    EXPECT_EQ(id, 6);
    ASSERT_GE(levels.size(), 2u);
    EXPECT_EQ(levels[0].x, 300);
    EXPECT_EQ(levels[0].y, 200);
    EXPECT_EQ(levels[1].level, 1);
    EXPECT_EQ(levels[1].x, 300 + kSubLeft);
    EXPECT_EQ(levels[1].y, 200 + kSubTop);
    EXPECT_EQ(open, 0);  // every level closed again
    EXPECT_TRUE(grabbedWhileOpen);
    // The editor painted while the pop-up was open.
    EXPECT_GT(paintsWhileOpen, 0);
    // The first level was drawn whole into its window; it is gone afterwards.
    EXPECT_GE(drawnImages, 1);
    EXPECT_EQ(fake->window(levels[0].handle), nullptr);
}

TEST_F(WindowPopupFake, WaysOfChoosingNothing)
{
    struct Row {
        const char* name;
        std::vector<RawInput> input;
        int32_t chosen;
    };
    const std::vector<Row> rows = {
        {"Escape", {key(kEscape)}, gui::kNoChoice},
        {"a press outside", {button(true, -50, -50)}, gui::kNoChoice},
        // The release of the click that opened the pop-up lands on an entry without a move.
        {"a release before any move", {button(false, 40, kRowA), key(kEscape)}, gui::kNoChoice},
        {"a greyed entry", {motion(40, kRowB), button(true, 40, kRowB), button(false, 40, kRowB), key(kEscape)},
         gui::kNoChoice},
        {"a sub-menu's own entry", {motion(40, kRowS1), button(true, 40, kRowS1), button(false, 40, kRowS1), key(kEscape),
                                     key(kEscape)},
         gui::kNoChoice},
        {"a plain entry after a move", {motion(40, kRowA), button(true, 40, kRowA), button(false, 40, kRowA)}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        levels.clear();
        EXPECT_EQ(run(row.input), row.chosen);
        EXPECT_EQ(open, 0);
    }
}

TEST_F(WindowPopupFake, EscapeClosesTheInnermostLevelFirst)
{
    EXPECT_EQ(run({motion(40, kRowS1), key(kEscape), button(true, -5, -5)}), gui::kNoChoice);
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_TRUE(levels[1].open);
    EXPECT_FALSE(levels[2].open);  // the sub-menu closed by Escape, before the press outside
    EXPECT_EQ(levels[2].level, 1);
    EXPECT_EQ(levels[3].level, 0);
}

TEST_F(WindowPopupFake, KeysMoveOpenAndChoose)
{
    // Down: A, Down: S1, Right opens it, Down: x, Return chooses x.
    EXPECT_EQ(run({key(kDown), key(kDown), key(kRight), key(kDown), key(kReturn)}), 5);
}

TEST_F(WindowPopupFake, InputForOtherWindowsWaitsUntilThePopupHasClosed)
{
    fake->post([this] { fake->script(editor->handle(), button(true, 5, 5)); });
    EXPECT_EQ(run({motion(40, kRowA), button(true, 40, kRowA), button(false, 40, kRowA)}), 0);
    EXPECT_TRUE(editorInput.empty());
    fake->pump();
    EXPECT_EQ(editorInput, (std::vector<int>{int(gui::EventKind::kMouseDown)}));
}

}  // namespace
