// The beat-time edit: the division lengths, the menu a right click builds for the parameter's
// range at the host's tempo, the chosen division written to the parameter, and the clicks that
// stay the text field's.
#include "Controls/Merra_BeatTimeEdit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CORE/TickCount.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_MenuView.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "support/FakeTextField.h"
#include "support/EditorFixtures.h"
#include "support/FakeGuiTick.h"
#include "support/TextEditFixtures.h"
#include "support/ViewTreeFixtures.h"

using Merra::CPoint;
using Merra::CRect;
using Merra::Merra_BeatTimeEdit;

namespace {

// The labels of the menu's entries, separators as "-".
std::vector<std::string> labels(Merra::COptionMenu& menu)
{
    std::vector<std::string> out;
    for (Merra::CMenuItem* item : *menu.getItems())
        out.push_back(item->isSeparator() ? "-" : item->getTitleText());
    return out;
}

// Builds the labels from code "from" down to code "to", each with the suffix. Codes count from
// one, so code 1 is kLabels[0]: group("D", 11, 2) runs from "1/256D" to "2/1D" and leaves "4/1D"
// out. Both codes must lie in 1 to 11.
std::vector<std::string> group(const char* suffix, int from, int to)
{
    static const char* const kLabels[] = {"4/1", "2/1", "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64", "1/128", "1/256"};
    std::vector<std::string> out;
    // Counts down because the menu lists the shortest division first.
    for (int code = from; code >= to; --code)
        out.push_back(std::string(kLabels[code - 1]) + suffix);
    return out;
}

// Flattens the parts in order. A separator is passed as a part of its own holding just "-".
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A beat-time edit inside a container of the frame, at a fixed tick.
class BeatTimeEdit : public testing::Test {
protected:
    // The fake tick and the headless platform frame are installed before the CFrame is made, so
    // its construction already runs with both in place.
    void SetUp() override
    {
        // Reset for each test, because choose() moves the tick on and the variable outlives the
        // fixture.
        guitest::fakeTick = 100000;
        Merra::installTickCountSource(&guitest::readFakeTick);
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        // Tall enough for the longest menu to open below the edit without moving.
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 300, 1200), &parent, &editor);
    }
    void TearDown() override
    {
        // The frame and the views still in it go first, while the fake tick is still installed.
        frame.reset();
        // One test installs its own maker. Clearing it here keeps that maker from reaching the
        // next test.
        gui::installTextFieldMaker(nullptr);
        Merra::installTickCountSource(nullptr);
    }
    Merra::MenuView* openView(Merra_BeatTimeEdit* edit) const
    {
        // Null when no pop-up is open. Otherwise the container's first view is taken to be the
        // menu view, by an unchecked cast.
        Merra::CMenuContainer* container = edit->getDivisionMenu()->getOpenContainer();
        return container ? static_cast<Merra::MenuView*>(container->getView(0)) : nullptr;
    }
    // A click on the entry at the position of the open pop-up, well after it opened.
    void choose(Merra_BeatTimeEdit* edit, int32_t position)
    {
        Merra::MenuView* view = openView(edit);
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // own expectations still run afterwards.
        ASSERT_NE(view, nullptr);
        // The position counts separators too, as the menu's entry index does, and only the first
        // column is searched.
        const CRect& r = view->getColumns()[0].items[size_t(position)]->rect;
        CPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        guitest::fakeTick += 500;
        frame->onMouseDown(at, Merra::kLButton);
        frame->onMouseUp(at, 0);
    }
    // Puts a new container into the frame and a new edit into the container. With the container at
    // 40, 30 and the edit at 10, 20 inside it, the edit covers 50, 50 to 130, 70 in the frame,
    // which is where the menu tests expect it.
    Merra_BeatTimeEdit* addEdit(Ostra::IPluginParameter* parameter)
    {
        auto* container = new Merra::CViewContainer(CRect(40, 30, 240, 130));
        frame->addView(container);
        auto* edit = new Merra_BeatTimeEdit(CRect(10, 20, 90, 40), &listener, 4, "", parameter);
        container->addView(edit);
        return edit;
    }
    // Calls the edit directly instead of going through the frame, so the result is the edit's own
    // answer. The point lies inside the edit's rect of 10 to 90 by 20 to 40.
    Merra::CMouseEventResult rightClick(Merra_BeatTimeEdit* edit, Merra::CButtonState buttons = Merra::kRButton)
    {
        CPoint where(20, 25);
        return edit->onMouseDown(where, buttons);
    }

    // Only its address is used, as the parent handle given to the frame.
    int parent = 0;
    editortest::RecordingHostCallback host;
    texteditfixtures::ChoosingEditor editor{&host, 300, 1200};
    // Members are destroyed in reverse order, so the log and the listener declared below would go
    // before the frame. TearDown resets the frame while both still exist.
    std::unique_ptr<Merra::CFrame> frame;
    viewtree::Log log;
    viewtree::RecordingListener listener{&log};
};

TEST(BeatTimeDivisions, LengthsAtATempo)
{
    struct Row {
        int32_t tag;
        float tempo;
        float ms;
    };
    const Row rows[] = {
        {5, 120, 500.0f},       {105, 120, 750.0f},   {205, 120, 333.3333f}, {1, 120, 8000.0f},
        {11, 120, 7.8125f},     {10, 120, 15.625f},   {3, 120, 2000.0f},     {101, 120, 12000.0f},
        {206, 90, 222.2222f},   {5, 0, 0.0f},         {205, 0, 0.0f},
        {0, 120, 2000.0f},      {12, 120, 2000.0f},   {100, 120, 3000.0f},   {299, 120, 1333.3333f},
        {300, 120, 1.0f},       {-4, 60, 4000.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.tag) + " at " + std::to_string(row.tempo));
        // Single precision: a few units in the last place.
        EXPECT_NEAR(Merra_BeatTimeEdit::divisionLength(row.tag, row.tempo), row.ms, row.ms * 1e-6f + 1e-6f);
    }
    // The ends of the code range, and the null a caller must expect just past it.
    EXPECT_STREQ(Merra_BeatTimeEdit::divisionLabel(1), "4/1");
    EXPECT_STREQ(Merra_BeatTimeEdit::divisionLabel(11), "1/256");
    EXPECT_EQ(Merra_BeatTimeEdit::divisionLabel(12), nullptr);
}

// A division is listed when its length at the host's tempo lies in the parameter's range, limits
// included. In the 10 to 2000 row, plain code 3 is exactly 2000 ms and stays, code 11 with 7.8 ms
// drops out, and its dotted form with 11.7 ms is listed.
TEST_F(BeatTimeEdit, TheMenuListsTheDivisionsInTheRangeInItsOrderAtTheEdit)
{
    struct Row {
        const char* name;
        double minimum, maximum;
        float tempo;
        std::vector<std::string> entries;
    };
    const Row rows[] = {
        {"1..10000 ms at 120", 1, 10000, 120,
         join({group("", 11, 1), {"-"}, group("D", 11, 2), {"-"}, group("T", 11, 1)})},
        {"10..2000 ms at 120", 10, 2000, 120,
         join({group("", 10, 3), {"-"}, group("D", 11, 4), {"-"}, group("T", 10, 3)})},
        {"no division fits: both separators stay", 1, 2, 120, {"-", "-"}},
        {"tempo 0 and a range from 0: everything at 0", 0, 1000, 0,
         join({group("", 11, 1), {"-"}, group("D", 11, 1), {"-"}, group("T", 11, 1)})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The constructor takes the maximum first.
        texteditfixtures::TimeParameter time(row.maximum, row.minimum);
        // Set before the click, since the entries are built from the tempo when the menu opens.
        host.tempo = row.tempo;
        Merra_BeatTimeEdit* edit = addEdit(&time);
        EXPECT_EQ(rightClick(edit), Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        Merra::CCustomOptionMenu* menu = edit->getDivisionMenu();
        EXPECT_EQ(labels(*menu), row.entries);
        // The pop-up is open over the frame at the edit, and the menu left the frame again.
        Merra::MenuView* view = openView(edit);
        ASSERT_NE(view, nullptr);
        // The open container is the frame's modal view, and closing the pop-up has to clear it
        // again.
        EXPECT_EQ(frame->getModalView(), menu->getOpenContainer());
        EXPECT_EQ(editortest::text(menu->getViewSize()), "(50, 50, 130, 70)");
        EXPECT_EQ(view->getViewSize().left, 50);
        // The list starts at the edit's bottom edge, 70, and shares its left edge, 50.
        EXPECT_EQ(view->getViewSize().top, 70);
        EXPECT_EQ(menu->getFrame(), nullptr);
        menu->closePopup();
        // Built again on every click, not added to.
        rightClick(edit);
        EXPECT_EQ(labels(*menu), row.entries);
        menu->closePopup();
        EXPECT_EQ(frame->getModalView(), nullptr);
        // Opening and closing without a choice must leave the parameter alone.
        EXPECT_EQ(time.writes, 0);
        // Takes this row's edit out before the parameter it points to goes out of scope, and
        // leaves the frame empty for the next row.
        frame->removeAll();
    }
}

TEST_F(BeatTimeEdit, TheTagsCarryTheDivisionAndTheChoiceIsOneGestureToTheHost)
{
    texteditfixtures::TimeParameter time(2000, 0);
    host.tempo = 90;
    Merra_BeatTimeEdit* edit = addEdit(&time);
    rightClick(edit);
    Merra::CCustomOptionMenu* menu = edit->getDivisionMenu();
    int32_t position = -1;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
        Merra::CMenuItem* item = menu->getEntry(i);
        if (item->isSeparator())
            continue;
        const std::string title = item->getTitleText();
        // The last letter of the title gives the group; plain titles end in a digit. "1/8T" gives
        // 200, so its tag 206 leaves code 6, whose label must be "1/8".
        const int32_t offset = title.back() == 'D' ? 100 : title.back() == 'T' ? 200 : 0;
        const std::string bare = offset ? title.substr(0, title.size() - 1) : title;
        EXPECT_STREQ(Merra_BeatTimeEdit::divisionLabel(item->getTag() - offset), bare.c_str()) << title;
        if (title == "1/8T")
            position = i;
    }
    // Stops here if the entry is absent, because choose() would turn -1 into a huge index.
    ASSERT_GE(position, 0);

    // Drops whatever was recorded up to here, so the three calls counted below come from the
    // choice alone.
    host.calls.clear();
    log.clear();
    choose(edit, position);
    EXPECT_EQ(menu->getOpenContainer(), nullptr);
    EXPECT_EQ(frame->getModalView(), nullptr);
    // (60 / 90 x 4000 x 0.125) x 2 / 3
    EXPECT_NEAR(time.fromNormalized(time.value), 222.2222, 1e-3);
    EXPECT_EQ(time.lastOrigin, Merra::CControl::kEditorOrigin);
    EXPECT_STREQ(edit->getText(), "222.2 ms");
    // Must hold before the calls are indexed. The write has to sit between beginEdit and endEdit.
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[0].kind, "beginEdit");
    EXPECT_EQ(host.calls[1].kind, "automate");
    EXPECT_FLOAT_EQ(host.calls[1].value, float(time.value));
    EXPECT_EQ(host.calls[2].kind, "endEdit");
}

TEST_F(BeatTimeEdit, OtherClicksAndAnEditWithoutAParameterBehaveAsTheTextField)
{
    auto owned = std::make_unique<gui::FakeTextFields>();
    // Kept as a raw pointer because ownership moves to the installed maker on the next line, while
    // the test still has to press keys.
    gui::FakeTextFields* fields = owned.get();
    gui::installTextFieldMaker(std::move(owned));
    texteditfixtures::TimeParameter time;
    Merra_BeatTimeEdit* edit = addEdit(&time);
    EXPECT_STREQ(edit->getText(), "250.0 ms");

    // While dragging is off, shift with the right button opens no menu and is left unhandled. The
    // same click is handled further down, once dragging is on.
    EXPECT_EQ(rightClick(edit, Merra::kRButton | Merra::kShift), Merra::kMouseEventNotHandled);
    EXPECT_EQ(rightClick(edit, Merra::kMButton), Merra::kMouseEventNotHandled);
    EXPECT_EQ(edit->getDivisionMenu()->getOpenContainer(), nullptr);
    // A double click edits as every text field does.
    EXPECT_EQ(rightClick(edit, Merra::kLButton | Merra::kDoubleClick),
              Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(edit->isEditing());
    // 0x1B is the Escape key, sent to the field the double click opened before the drag checks
    // start.
    fields->press(0x1B);
    // With the drag on, a right drag is the fine drag.
    edit->setDragEnabled(true);
    EXPECT_EQ(rightClick(edit, Merra::kRButton | Merra::kShift), Merra::kMouseEventHandled);
    EXPECT_TRUE(edit->isDragging());
    CPoint up(20, 25);
    edit->onMouseUp(up, 0);

    // The menu object exists even without a parameter, but a right click neither builds nor opens
    // it. With dragging on, the plain right click is then free to start a drag.
    Merra_BeatTimeEdit* unbound = addEdit(nullptr);
    EXPECT_EQ(rightClick(unbound), Merra::kMouseEventNotHandled);
    EXPECT_EQ(unbound->getDivisionMenu()->getOpenContainer(), nullptr);
    EXPECT_EQ(frame->getModalView(), nullptr);
    unbound->setDragEnabled(true);
    EXPECT_EQ(rightClick(unbound), Merra::kMouseEventHandled);
    EXPECT_TRUE(unbound->isDragging());
}

TEST_F(BeatTimeEdit, AnEditDeletedWithItsPopupOpenClosesItAndTheFrameCanGoWithBoth)
{
    texteditfixtures::TimeParameter time;
    host.tempo = 120;
    Merra_BeatTimeEdit* edit = addEdit(&time);
    rightClick(edit);
    // Without an open pop-up the removal below would prove nothing.
    ASSERT_NE(frame->getModalView(), nullptr);
    frame->removeView(edit->getParentView());  // the edit's container, and the edit with it
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(frame->getNbViews(), 0);
    // Paints once after the removal, so a view still referred to by the frame would be reached
    // here.
    editortest::paintOnce(*frame);

    // The whole tree at once, as the editor's close does, with a pop-up open.
    Merra_BeatTimeEdit* again = addEdit(&time);
    rightClick(again);
    ASSERT_NE(frame->getModalView(), nullptr);
    frame->removeAll();
    EXPECT_EQ(frame->getNbViews(), 0);
}

}  // namespace
