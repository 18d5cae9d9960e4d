// The undo button in the open editor's frame on the fake window system: left clicks undo one
// step, the right click's history menu (its entries, the check mark, the one redo it offers and
// how many steps it lists), the hint line, and the pressed face of its strip.
#include "source/editor/CUndoButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditorResponseFixtures.h"
#include "lib/Merra_CBitmap.h"
#include "platform/gui/popup/PopupMenu.h"
#include "source/editor/CFadingReadout.h"
#include "source/editor/CFrameHack.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/presets/CUndoManager.h"
#include "support/InEditorWindowFixtures.h"

namespace cundobuttontest {

using Merra::CColor;
using Merra::CRect;

// The button where the editor puts it, with a strip whose normal face is red and pressed face
// green.
class CUndoButtonTest : public editorresponsetest::EditorResponseTest {
protected:
    void SetUp() override
    {
        EditorResponseTest::SetUp();
        auto chooser = std::make_unique<gui::FakePopupChooser>();
        popups = chooser.get();
        gui::installPopupPresenter(std::move(chooser));
        undo().clear();
        button = new Merra::CUndoButton(kButtonRect, &undo());
        Merra::CBitmap* strip = new Merra::CBitmap();
        strip->setSize(86, 84);
        strip->ctx.clearTransparent();
        strip->ctx.setFillColor(CColor(255, 0, 0, 255));
        strip->ctx.drawRect(CRect(0, 0, 86, 42), Merra::kDrawFilled);
        strip->ctx.setFillColor(CColor(0, 255, 0, 255));
        strip->ctx.drawRect(CRect(0, 42, 86, 84), Merra::kDrawFilled);
        strip->pixelsChanged = true;
        button->setBackground(strip);
        strip->forget();
        frame()->addView(button);
        world->host.calls.clear();
    }
    void TearDown() override
    {
        gui::installPopupPresenter(nullptr);
        EditorResponseTest::TearDown();
    }
    CUndoManager& undo() { return *world->core().getUndoManager(); }
    Ostra::IPluginParameter* parameter(int32_t hostIndex) { return world->core().getParameter(hostIndex); }
    std::string name(int32_t hostIndex) { return parameter(hostIndex)->getName()->get(); }
    // One gesture on host parameter i, ending at the value.
    void edit(int32_t hostIndex, double value)
    {
        editor()->beginEdit(parameter(hostIndex));
        parameter(hostIndex)->setNormalized(value, 4);
        editor()->endEdit(parameter(hostIndex));
    }
    void press(uint32_t button) { world->send(gui::RawInput::kButtonPress, kX, kY, 0, button); }
    void release() { world->send(gui::RawInput::kButtonRelease, kX, kY, gui::kXButton1Mask, 1); }
    void click(uint32_t xButton)
    {
        press(xButton);
        if (xButton == 1)
            release();
        fake->pump();
    }
    std::string hint()
    {
        auto* hack = dynamic_cast<CFrameHack*>(frame());
        return hack && hack->getReadout() ? hack->getReadout()->getText() : "(no readout)";
    }
    CColor face()
    {
        auto canvas = windowtest::paintFrame(*frame(), displaytest::Backend::kSoftware);
        return canvas->at(kX, kY);
    }
    static std::string text(const gui::PopupItem& item)
    {
        return std::string(item.text.begin(), item.text.end());
    }
    int32_t automated(int32_t hostIndex)
    {
        int32_t n = 0;
        for (const auto& call : world->host.calls)
            n += call.kind == "automate" && call.index == hostIndex ? 1 : 0;
        return n;
    }

    static inline const CRect kButtonRect{565, 8, 651, 50};
    static constexpr int kX = 608, kY = 29;
    gui::FakePopupChooser* popups = nullptr;
    Merra::CUndoButton* button = nullptr;
};

TEST_F(CUndoButtonTest, WithAnEmptyHistoryNothingHappensAndTheHintSaysNothing)
{
    click(1);
    EXPECT_EQ(undo().getStepCount(), 0);
    click(3);
    EXPECT_TRUE(popups->shown().empty()) << "no menu without steps";
    world->send(gui::RawInput::kMotion, kX + 2, kY, 0, 0);
    fake->pump();
    EXPECT_EQ(hint(), "undo: Nothing");
    EXPECT_EQ(face().red, 255) << "nothing to undo or redo: the normal face";
}

TEST_F(CUndoButtonTest, TheHistoryMenuListsTheStepsWithTheCurrentOneCheckedAndOffersOneRedo)
{
    const double start = parameter(2)->getNormalized();
    edit(0, 0.2);
    edit(1, 0.4);
    edit(2, 0.6);
    ASSERT_EQ(undo().getStepCount(), 3);
    popups->queueNone();
    click(3);
    ASSERT_EQ(popups->shown().size(), 1u);
    {
        const std::vector<gui::PopupItem>& items = popups->shown()[0].menu.items;
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(text(items[0]), "redo ");
        EXPECT_TRUE(items[0].disabled || items[0].grayed) << "nothing to redo";
        EXPECT_TRUE(items[1].separator);
        for (int32_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            const gui::PopupItem& item = items[size_t(2 + k)];
            EXPECT_EQ(text(item), "undo param. change: " + name(k));
            EXPECT_TRUE(item.disabled || item.grayed);
            EXPECT_EQ(item.checked, k == 2) << "the newest step is current";
        }
    }
    EXPECT_FALSE(button->isPressed()) << "the menu's end clears the press";

    // A left click undoes exactly one step; the hint names the step a click would undo next.
    click(1);
    EXPECT_EQ(undo().getCurrentIndex(), 1);
    const double undone = parameter(2)->getNormalized();
    EXPECT_EQ(undone, start);
    EXPECT_EQ(hint(), "undo: param. change: " + name(1));

    popups->queueNone();
    click(3);
    ASSERT_EQ(popups->shown().size(), 2u);
    const std::vector<gui::PopupItem> items = popups->shown()[1].menu.items;
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(text(items[0]), "redo param. change: " + name(2));
    EXPECT_FALSE(items[0].disabled || items[0].grayed);
    EXPECT_TRUE(items[3].checked);
    EXPECT_FALSE(items[4].checked);

    // Choosing an undo entry does nothing; the redo entry redoes and the host hears the value.
    popups->queueChoice(items[2].id);
    click(3);
    EXPECT_EQ(undo().getCurrentIndex(), 1);
    EXPECT_EQ(parameter(2)->getNormalized(), undone);
    world->host.calls.clear();
    popups->queueChoice(items[0].id);
    click(3);
    EXPECT_EQ(undo().getCurrentIndex(), 2);
    EXPECT_NEAR(parameter(2)->getNormalized(), 0.6, 1e-6);
    EXPECT_GE(automated(parameter(2)->hostIndex), 1) << "the host is told of the redone value";
}

TEST_F(CUndoButtonTest, OnlyTheTenStepsBeforeTheCurrentOneAreListed)
{
    // Each to the far side of its value, so that every gesture changes it.
    for (int32_t k = 0; k < 13; ++k)
        edit(k, parameter(k)->getNormalized() > 0.5 ? 0.0 : 1.0);
    ASSERT_EQ(undo().getStepCount(), 13);
    popups->queueNone();
    click(3);
    ASSERT_EQ(popups->shown().size(), 1u);
    const std::vector<gui::PopupItem>& items = popups->shown()[0].menu.items;
    ASSERT_EQ(items.size(), 2u + 10u + 1u);
    EXPECT_EQ(text(items[2]), "undo param. change: " + name(2)) << "steps 0 and 1 are left out";
    EXPECT_TRUE(items.back().checked);

    // Each left click undoes one step, down to nothing.
    for (int32_t k = 12; k >= 0; --k)
        click(1);
    EXPECT_EQ(undo().getCurrentIndex(), -1);
    EXPECT_EQ(hint(), "undo: Nothing");
}

// A right click's release reaches the button too: it leaves the history where the menu put it.
TEST_F(CUndoButtonTest, TheReleaseOfARightClickUndoesNothing)
{
    edit(0, 0.2);
    edit(1, 0.4);
    click(1);
    ASSERT_EQ(undo().getCurrentIndex(), 0);
    const auto rightClick = [&] {
        press(3);
        world->send(gui::RawInput::kButtonRelease, kX, kY, gui::kXButton3Mask, 3);
        fake->pump();
    };
    popups->queueNone();
    rightClick();
    ASSERT_EQ(popups->shown().size(), 1u);
    EXPECT_EQ(undo().getCurrentIndex(), 0) << "a dismissed menu, then the release: no undo";
    popups->queueChoice(popups->shown()[0].menu.items[0].id);
    rightClick();
    EXPECT_EQ(undo().getCurrentIndex(), 1) << "redone, and the release does not undo it again";
    EXPECT_NEAR(parameter(1)->getNormalized(), 0.4, 1e-6);
    click(1);
    EXPECT_EQ(undo().getCurrentIndex(), 0) << "a left click still undoes one step";
}

TEST_F(CUndoButtonTest, ThePressedFaceShowsWhilePressedAndAStepCanBeUndoneOrRedone)
{
    EXPECT_EQ(face().red, 255);
    press(1);
    fake->pump();
    EXPECT_EQ(face().red, 255) << "pressed, but nothing to undo or redo";
    edit(0, 0.7);
    EXPECT_EQ(face().green, 255) << "the press stays set, and now a step can be undone";
    undo().clear();
    edit(0, 0.3);
    click(1);  // undoes; the release clears the press
    EXPECT_EQ(face().red, 255);
    press(1);
    fake->pump();
    EXPECT_EQ(face().green, 255) << "a redo is possible";
    release();
    fake->pump();
}

// The removal of the second oscillator is one step; its undo loads the sound as it was before it,
// and that load is no edit of its own: the hint then names the step before the removal, and the
// removal can be redone.
TEST_F(CUndoButtonTest, UndoingAnOscillatorRemovalRestoresItAndLeavesTheHistoryAsItWas)
{
    CModuleKeeper* keeper = world->core().getModuleKeeper();
    ASSERT_NE(keeper->activateFirstInactive(kModuleOscillator), nullptr);
    CBasicModule* second = keeper->getModule(kModuleOscillator, 1);
    ASSERT_TRUE(second && second->isActive());
    edit(0, parameter(0)->getNormalized() > 0.5 ? 0.1 : 0.9);
    keeper->removeModuleWithUndo(kModuleOscillator, 1);
    keeper->deactivateModule(kModuleOscillator, 1);
    world->core().removeOscSoloMuteSlot(1);
    fake->pump();
    ASSERT_FALSE(second->isActive());
    ASSERT_EQ(undo().getStepCount(), 2);
    world->send(gui::RawInput::kMotion, kX + 2, kY, 0, 0);
    fake->pump();
    EXPECT_EQ(hint(), "undo: Remove " + std::string(second->getName()));

    click(1);
    fake->pump();
    world->send(gui::RawInput::kMotion, kX + 1, kY, 0, 0);
    fake->pump();
    EXPECT_TRUE(second->isActive()) << "the undo brings the oscillator back";
    EXPECT_EQ(undo().getStepCount(), 2) << "the undo's load records no step";
    EXPECT_EQ(undo().getCurrentIndex(), 0);
    EXPECT_EQ(hint(), "undo: param. change: " + name(0)) << "the step before the removal is next";

    popups->queueNone();
    click(3);
    ASSERT_EQ(popups->shown().size(), 1u);
    EXPECT_EQ(text(popups->shown()[0].menu.items[0]), "redo Remove " + std::string(second->getName()));
}

}  // namespace cundobuttontest
