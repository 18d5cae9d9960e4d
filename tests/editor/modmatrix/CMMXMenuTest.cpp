// The modulation-matrix page's menu bar clicked through the fake window system: initialising the
// matrix behind its question, the global switch and the preset that sets it back, and adding a
// source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Controls/Merra_ActionButton.h"
#include "ModMatrixPageFixtures.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "source/editor/modmatrix/CMMXMenu.h"
#include "source/engine/CoreNotifications.h"
#include "source/modmatrix/CModHandler.h"

namespace {

using mmxpagetest::MatrixPage;

// Every message the frame passes to its views.
class MatrixMessageLog : public Merra::CView {
public:
    // The empty rectangle gives the log no area of its own on the page.
    MatrixMessageLog() : CView(Merra::CRect(), nullptr) {}
    // Returns unknown after storing, so the log does not claim the message. Null is stored as an
    // empty string, because a string cannot be built from a null pointer.
    Merra::CMessageResult notify(Merra::CBaseObject*, const char* message) override
    {
        messages.push_back(message ? message : "");
        return Merra::kMessageUnknown;
    }
    void draw(Merra::CDrawContext*) override { setDirty(false); }
    Merra::CView* newCopy() const override { return nullptr; }
    // Compares the text and not the pointer, since the messages are stored as strings.
    int32_t count(const char* message) const
    {
        int32_t n = 0;
        for (const std::string& m : messages)
            n += m == message ? 1 : 0;
        return n;
    }
    std::vector<std::string> messages;
};

// Adds a message log to the page's frame and finds the menu bar's controls by tag, so that clicks
// can go through the window. Slots are filled before build is called, and the controls are looked
// up after it.
class CMMXMenuTest : public MatrixPage {
protected:
    void SetUp() override
    {
        // The base comes first, as the log is added to the frame it sets up.
        MatrixPage::SetUp();
        log = new MatrixMessageLog();
        frame->addView(log);
    }
    ModMatrix::CMMXMenu* menu()
    {
        // The menu is searched among the neighbours of the list. Null comes back when the parent
        // is no container or holds no menu.
        auto* page = dynamic_cast<Merra::CViewContainer*>(list()->getParentView());
        for (int32_t i = 0; page && i < page->getNbViews(); ++i)
            if (auto* m = dynamic_cast<ModMatrix::CMMXMenu*>(page->getView(i)))
                return m;
        return nullptr;
    }
    Merra::CControl* button(int32_t tag)
    {
        ModMatrix::CMMXMenu* m = menu();
        // Searches direct children alone, so a control nested deeper would not be found.
        for (int32_t i = 0; m && i < m->getNbViews(); ++i)
            if (auto* c = dynamic_cast<Merra::CControl*>(m->getView(i)); c && c->getTag() == tag)
                return c;
        return nullptr;
    }
    void clickAt(const Merra::CPoint& p)
    {
        window.send(gui::RawInput::kButtonPress, int(p.x), int(p.y), 0, 1);
        window.send(gui::RawInput::kButtonRelease, int(p.x), int(p.y), gui::kXButton1Mask, 1);
    }
    void click(int32_t tag)
    {
        Merra::CControl* c = button(tag);
        // A failed assertion leaves this helper, not the test that called it.
        ASSERT_NE(c, nullptr);
        const Merra::CRect r = c->getViewSize();
        Merra::CPoint p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // The view size is in the parent's coordinates, while the click needs those of the frame.
        c->getParentView()->localToFrame(p);
        clickAt(p);
    }
    Merra::CBasicMessageBox* openBox()
    {
        // Searched from the last view down, so the box added last is found first. A closed box
        // that is still in the frame is passed over.
        for (int32_t i = frame->getNbViews() - 1; i >= 0; --i)
            if (auto* box = dynamic_cast<Merra::CBasicMessageBox*>(frame->getView(i)); box && !box->isClosed())
                return box;
        return nullptr;
    }
    void answer(const char* caption)
    {
        // The box is painted before its button rectangles are used, and again after the click, so
        // the caller checks the state after a full paint.
        editortest::paintOnce(*frame);
        Merra::CBasicMessageBox* box = openBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getText(), "This will clear all entries!\nAre you sure?");
        for (const Merra::CBasicMessageBox::Button& b : box->getButtons())
            if (std::string(b.text) == caption) {
                clickAt(Merra::CPoint((b.rect.left + b.rect.right) / 2, (b.rect.top + b.rect.bottom) / 2));
                editortest::paintOnce(*frame);
                return;
            }
        ADD_FAILURE() << "no button " << caption;
    }
    std::string slotText(int32_t i)
    {
        const mod_slot_t* s = matrix().getSlot(i);
        // Missing parts read as a dash: a slot with a source and no target gives the source's
        // name, the arrow and a dash.
        return std::string(s && s->source ? s->source->name : "-") + " -> " + (s && s->target ? s->target->name : "-");
    }

    MatrixMessageLog* log = nullptr;
};

TEST_F(CMMXMenuTest, InitializeAsksFirstAndCancelChangesNothing)
{
    setSlots({{0, "MMX_LFO_1", "FLT_ 1_Resonance"}, {1, "MMX_MIDI_VELO", "FLT_ 1_Cutoff"}});
    build();
    click(ModMatrix::CMMXMenu::kInitTag);
    answer("Cancel");
    EXPECT_EQ(openBox(), nullptr);
    EXPECT_EQ(slotText(0), "MMX_LFO_1 -> FLT_ 1_Resonance");
    EXPECT_EQ(slotText(1), "MMX_MIDI_VELO -> FLT_ 1_Cutoff");
    EXPECT_EQ(log->count(Notify::ModMatrixModified), 0);
}

TEST_F(CMMXMenuTest, InitializeWithOkLeavesTheModWheelOnTheFirstCutoff)
{
    // The third slot has a source but no target, so half-filled slots must be cleared as well.
    setSlots({{0, "MMX_LFO_1", "FLT_ 1_Resonance"}, {1, "MMX_MIDI_VELO", "FLT_ 1_Cutoff"}, {2, "MMX_LFO_1", nullptr}});
    build();
    click(ModMatrix::CMMXMenu::kInitTag);
    answer("OK");
    EXPECT_EQ(slotText(0), "MMX_MIDI_CC1 -> FLT_ 1_Cutoff");
    int32_t used = 0;
    // A slot counts as used when it has either part, so a leftover source would be seen too.
    for (int32_t i = 0; i < matrix().getNumSlots(); ++i)
        used += matrix().getSlot(i)->source || matrix().getSlot(i)->target ? 1 : 0;
    EXPECT_EQ(used, 1);
    // One message covers the whole change, not one for each cleared slot.
    EXPECT_EQ(log->count(Notify::ModMatrixModified), 1);
    EXPECT_EQ(rows(), "MMX_MIDI_CC1, MMX_MIDI_CC1#0") << "one source row and one slot row";
}

// The button shows the opposite of the bypass: its value is 1 while the bypass is off.
TEST_F(CMMXMenuTest, GlobalOffBypassesTheMatrixAndAPresetSetsTheButtonBack)
{
    build();
    ASSERT_FALSE(matrix().getBypass());
    EXPECT_EQ(button(ModMatrix::CMMXMenu::kOnOffTag)->getValue(), 1.0f) << "on while the matrix runs";
    click(ModMatrix::CMMXMenu::kOnOffTag);
    EXPECT_TRUE(matrix().getBypass());
    EXPECT_EQ(button(ModMatrix::CMMXMenu::kOnOffTag)->getValue(), 0.0f);
    // A preset whose matrix runs.
    matrix().setBypass(false);
    // The bypass was set directly in the matrix, so this message is what brings the button up to
    // date.
    frame->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(button(ModMatrix::CMMXMenu::kOnOffTag)->getValue(), 1.0f);
    matrix().setBypass(true);
    frame->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(button(ModMatrix::CMMXMenu::kOnOffTag)->getValue(), 0.0f);
}

TEST_F(CMMXMenuTest, AddingAnUnusedSourceStartsAGroupAtTheEndAndFlashesIt)
{
    setSlots({{0, "MMX_LFO_1", "FLT_ 1_Cutoff"}, {1, "MMX_MIDI_VELO", "FLT_ 1_Resonance"}});
    // The sort indices run against the slot order, so the source of slot 1 comes first in the
    // rows. The new source must still land after both.
    source("MMX_LFO_1")->guiSortIndex = 3;
    source("MMX_MIDI_VELO")->guiSortIndex = 1;
    build();
    ASSERT_EQ(rows(), "MMX_MIDI_VELO, MMX_MIDI_VELO#1, MMX_LFO_1, MMX_LFO_1#0");
    mod_source_t* key = source("MMX_MIDI_KEY");
    ASSERT_NE(key, nullptr);
    // Where the key source sits in the source menu.
    std::vector<std::string> path;
    // The search starts at group 1. The path names the group and then the entry, and the outer
    // loop ends once it is filled.
    for (int32_t g = 1; g < matrix().getNumSourceGroups() && path.empty(); ++g)
        for (int32_t m = 0; m < matrix().getSourceGroupSize(g); ++m)
            if (matrix().getGroupSource(g, m) == key)
                path = {matrix().getSourceGroupByIndex(g)->name, matrix().getGroupSourceDisplayName(g, m)};
    ASSERT_FALSE(path.empty());
    // The chooser gets its path before the click that opens the menu, since the choice is made
    // from it.
    popups.chooser->path = path;
    click(ModMatrix::CMMXMenu::kAddTag);
    ASSERT_EQ(popups.chooser->shown.size(), 1u) << "the source menu opened on release";
    // Slots 0 and 1 are taken, so the new source goes to slot 2, the first free one.
    EXPECT_EQ(rows(), "MMX_MIDI_VELO, MMX_MIDI_VELO#1, MMX_LFO_1, MMX_LFO_1#0, MMX_MIDI_KEY, MMX_MIDI_KEY#2");
    // Rows count from 0: three sources with one slot row each make six rows, and the last is row
    // 5.
    EXPECT_EQ(model().highlightRow, 5) << "the new slot row flashes";
    EXPECT_EQ(matrix().getSlot(2)->target, nullptr);
}

}  // namespace
