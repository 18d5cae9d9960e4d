// The trance-gate editor's menu of gates: the active gates in gate order with the followed one
// current, a choice setting the followed gate, gates switched off and on elsewhere, and state
// loads off the GUI thread that refill the menu only at the next idle pass.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "FXDynamicsFixtures.h"
#include "source/editor/fx/CFXTranceGateEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/fx/effects/CFXTranceGate.h"

namespace {

using fxdynamicstest::FXDynamicsTest;
using fxstereovintagetest::kInsertBus;

// Sets up gates 0, 1 and 3 as active and 2 as not, so the third menu row stands for gate index 3.
// That gap lets the tests tell a row number from a gate index.
class FXTranceGateMenuTest : public FXDynamicsTest {
protected:
    void SetUp() override
    {
        FXDynamicsTest::SetUp();
        // The states are recorded for every gate before the first one is switched; TearDown puts
        // them back from here.
        for (int32_t i = 0; i < CFXTranceGate::kNumGates; ++i)
            wasActive[i] = gateModule(i)->isActive();
        // Gates 1, 2 and 4 on.
        for (int32_t i = 0; i < CFXTranceGate::kNumGates; ++i)
            setGate(i, i == 0 || i == 1 || i == 3);
        // Placed only after the gates are set, so the editor is built with the three active gates
        // in its menu.
        gate = dynamic_cast<CFXTranceGate*>(place(kInsertBus, 24));
        ASSERT_NE(gate, nullptr);
        editor = dynamic_cast<Merra::CFXTranceGateEditor*>(editorOf(kInsertBus));
        ASSERT_NE(editor, nullptr);
    }
    // The gates belong to the core and not to the effect, so removing the effect does not undo the
    // switches. Without the loop a later test would meet whatever gates this one left on.
    void TearDown() override
    {
        FXDynamicsTest::TearDown();
        for (int32_t i = 0; i < CFXTranceGate::kNumGates; ++i)
            setGate(i, wasActive[i]);
    }
    static CBasicModule* gateModule(int32_t i) { return core->getTranceGate(i); }
    // Goes through the module keeper and not the module itself, since the menu learns of a gate
    // switched off by this route.
    static void setGate(int32_t i, bool on) { core->getModuleKeeper()->setModuleActive(gateModule(i), on); }
    // The entries as "tag:title".
    std::vector<std::string> entries() const
    {
        // The tag carries the gate index and the title the module's name, so a row with the right
        // name but the wrong gate behind it still fails.
        std::vector<std::string> out;
        Merra::CTGSelector* menu = editor->getGateMenu();
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            out.push_back(std::to_string(menu->getEntry(i)->getTag()) + ":" + menu->getEntry(i)->getTitle());
        return out;
    }
    // The expected row for gate index i, counted from 0. The name is read from the module, so
    // renamed gates do not break the tests.
    std::string entry(int32_t i) const { return std::to_string(i) + ":" + gateModule(i)->getName(); }
    // The tests read the menu straight after this call with no idle pass between: a preset change
    // refills it at once, unlike a gate switched off or a state load.
    void presetChanged() { editor->notify(nullptr, Notify::PresetChanged); }

    bool wasActive[CFXTranceGate::kNumGates] = {};
    CFXTranceGate* gate = nullptr;
    Merra::CFXTranceGateEditor* editor = nullptr;
};

TEST_F(FXTranceGateMenuTest, TheMenuListsTheActiveGatesWithTheFollowedOneCurrent)
{
    gate->setGateIndex(3);
    presetChanged();
    Merra::CTGSelector* menu = editor->getGateMenu();
    EXPECT_EQ(entries(), (std::vector<std::string>{entry(0), entry(1), entry(3)}));
    // Gate index 3 stands in row 2, because gate 2 is off and takes up no row.
    EXPECT_EQ(menu->getCurrentIndex(), 2);

    menu->choose(0, nullptr);
    EXPECT_EQ(gate->getGateIndex(), 0) << "the first entry follows gate 1";
    // Row 2 has to give gate 3. A menu that handed its row number to the effect would set 2, a
    // gate that is not even active.
    menu->choose(2, nullptr);
    EXPECT_EQ(gate->getGateIndex(), 3);
}

TEST_F(FXTranceGateMenuTest, AFollowedGateSwitchedOffLeavesTheMenuButNotTheEffect)
{
    gate->setGateIndex(3);
    presetChanged();
    // Switching the gate off only marks the menu stale. The old three rows stay until the idle
    // pass, so the menu is not rebuilt from inside the switch.
    setGate(3, false);
    EXPECT_TRUE(editor->isMenuStale());
    EXPECT_EQ(editor->getGateMenu()->getNbEntries(), 3) << "refilled at the idle pass, not here";
    idle();
    EXPECT_FALSE(editor->isMenuStale());
    EXPECT_EQ(entries(), (std::vector<std::string>{entry(0), entry(1)}));
    // The editor must not pick another gate just because the followed one has no row any more.
    EXPECT_EQ(gate->getGateIndex(), 3) << "the effect still follows it";
}

TEST_F(FXTranceGateMenuTest, AGateSwitchedOnElsewhereShowsAtTheNextPopUp)
{
    // The menu is now out of date without knowing it, so the refill has to come from the opening
    // click itself.
    setGate(2, true);
    EXPECT_FALSE(editor->isMenuStale()) << "switching on sends nothing";
    EXPECT_EQ(editor->getGateMenu()->getNbEntries(), 3);
    Merra::CTGSelector* menu = editor->getGateMenu();
    const Merra::CRect r = menu->getViewSize();
    // A real click and not a direct call, since the refill hangs on the way a pop-up is opened.
    send(gui::RawInput::kButtonPress, int(r.left + 10), int(r.top + r.getHeight() / 2), 1);
    send(gui::RawInput::kButtonRelease, int(r.left + 10), int(r.top + r.getHeight() / 2), 1,
         testsupport::FakeWindowInput::kLeftHeld);
    EXPECT_NE(menu->getOpenContainer(), nullptr) << "the pop-up opened";
    EXPECT_EQ(entries(), (std::vector<std::string>{entry(0), entry(1), entry(2), entry(3)}));
    menu->closePopup();
}

TEST_F(FXTranceGateMenuTest, AStateLoadedOffTheGuiThreadRefillsOnlyAtTheNextIdlePass)
{
    gate->setGateIndex(1);
    presetChanged();
    EXPECT_EQ(editor->getGateMenu()->getCurrentIndex(), 1);

    // A state that follows gate 4, loaded by a worker as a preset load does.
    gate->setGateIndex(3);
    std::vector<uint8_t> chunk;
    {
        void* data = nullptr;
        int32_t size = 0;
        gate->getChunk(&data, &size);
        chunk.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }
    // Set back to 1 after the state with gate 3 is saved, so the load has a change to make and the
    // menu's row 1 agrees with the effect until then.
    gate->setGateIndex(1);
    std::thread loader([&] { gate->setChunk(chunk.data(), int32_t(chunk.size())); });
    // Once joined, the effect holds the new gate and the editor is merely marked. The menu still
    // shows row 1, since views are touched on the GUI thread only.
    loader.join();
    EXPECT_EQ(gate->getGateIndex(), 3);
    EXPECT_TRUE(editor->isMenuStale());
    EXPECT_EQ(editor->getGateMenu()->getCurrentIndex(), 1) << "nothing moved off the GUI thread";
    idle();
    EXPECT_EQ(editor->getGateMenu()->getCurrentIndex(), 2);
    EXPECT_FALSE(editor->isMenuStale());
}

TEST_F(FXTranceGateMenuTest, ARefreshAskedForWhileHiddenIsMadeWhenTheEditorIsShownAgain)
{
    gate->setGateIndex(0);
    presetChanged();
    // The second slot's editor takes the place in the area, which leaves the first editor alive
    // but without the area as its parent.
    fx().assignEffect(kInsertBus, fxstereovintagetest::kSlot + 1, 13);  // another slot's editor shows
    EXPECT_NE(editor->getParentView(), areas[kInsertBus]);
    gate->setGateIndex(3);
    // Asked while the editor is detached. No idle() follows, so it has to be the reselection below
    // that brings the menu up to date.
    editor->refreshPatternMenu();
    fx().selectEditorSlot(kInsertBus, fxstereovintagetest::kSlot);
    EXPECT_EQ(editor->getParentView(), areas[kInsertBus]);
    EXPECT_FALSE(editor->isMenuStale());
    EXPECT_EQ(editor->getGateMenu()->getCurrentIndex(), 2);
    // The extra effect sits in a slot this fixture did not fill, so the test removes it itself.
    fx().removeEffect(kInsertBus, fxstereovintagetest::kSlot + 1);
}

}  // namespace
