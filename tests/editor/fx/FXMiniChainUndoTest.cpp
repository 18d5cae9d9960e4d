// The mini chain editor's own undo steps in an open editor: a sync-mode choice and a drag of an
// envelope point each record one step, a click that changes nothing records none, and undo and
// redo bring back the mode (with its menu) and the points.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../EditorResponseFixtures.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CViewContainer.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/fx/CFXMiniChainEditor.h"
#include "source/editor/fx/CMiniEnvelopeDisplay.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "source/fx/effects/CFXMiniChain.h"
#include "source/presets/CUndoManager.h"

namespace {

// Runs a mini chain effect in a real slot and checks the undo manager's step list after each user
// action in its editor. The fixture places the effect, moves its editor into a container of its
// own and empties the step list. The tests then act through a menu choice, window presses or a
// menu result, and read the outcome back from the effect rather than from the step. In each test
// step 0 is the single step under check: undoToStep(0) takes it back and applyStep(0) sets it
// again.
constexpr int32_t kMiniChainBus = 1;
constexpr int32_t kMiniChainSlot = 2;

class FXMiniChainUndo : public editorresponsetest::EditorResponseTest {
protected:
    void SetUp() override
    {
        EditorResponseTest::SetUp();
        // The cast below proves that id 18 yields a CFXMiniChain.
        fx().assignEffect(kMiniChainBus, kMiniChainSlot, 18);
        chain = dynamic_cast<CFXMiniChain*>(fx().getEffect(kMiniChainBus, kMiniChainSlot));
        ASSERT_NE(chain, nullptr);
        editor = dynamic_cast<Merra::CFXMiniChainEditor*>(chain->getEditor());
        ASSERT_NE(editor, nullptr);
        // Shown at the frame's top-left, over the pages, so that window points are its own.
        chain->detachEditor();
        area = new Merra::CViewContainer(Merra::CRect(0, 0, 572, 320));
        frame()->addView(area);
        chain->attachEditorContext(area);
        ASSERT_EQ(editor->getFrame(), frame());
        // Steps recorded while placing and attaching are dropped, so the tests count from zero.
        undo().clear();
    }
    void TearDown() override
    {
        chain->detachEditor();
        frame()->removeView(area);
        // Cleared while the effect still exists, so no step is left over once its effect is
        // removed.
        undo().clear();
        fx().removeEffect(kMiniChainBus, kMiniChainSlot);
        EditorResponseTest::TearDown();
    }
    CFXManager& fx() { return *world->core().getFXManager(); }
    CUndoManager& undo() { return *world->core().getUndoManager(); }
    std::string stepName(int32_t index)
    {
        // A name that is never set stays null and becomes "", which fails the comparison; a
        // std::string must not be built from null.
        const char* name = nullptr;
        undo().getStepName(index, &name);
        return name ? name : "";
    }

    CFXMiniChain* chain = nullptr;
    Merra::CFXMiniChainEditor* editor = nullptr;
    Merra::CViewContainer* area = nullptr;
};

TEST_F(FXMiniChainUndo, ASyncChoiceIsOneStepThatUndoAndRedoSetWithTheMenu)
{
    Merra::CCustomOptionMenu* sync = editor->getSyncMenu();
    ASSERT_EQ(chain->getSyncMode(), CFXMiniChain::kFirstNote);
    sync->choose(1, sync->getListener());  // "Host Sync", as the pop-up chooses it
    EXPECT_EQ(chain->getSyncMode(), CFXMiniChain::kHostSync);
    ASSERT_EQ(undo().getStepCount(), 1);
    EXPECT_EQ(stepName(0), "Minichain sync mode changed");

    undo().undoToStep(0);
    EXPECT_EQ(chain->getSyncMode(), CFXMiniChain::kFirstNote);
    EXPECT_EQ(sync->getCurrentIndex(false), 0);
    undo().applyStep(0);
    EXPECT_EQ(chain->getSyncMode(), CFXMiniChain::kHostSync);
    EXPECT_EQ(sync->getCurrentIndex(false), 1);
}

TEST_F(FXMiniChainUndo, APointDragIsOneShapeStepAndAStillClickNone)
{
    Merra::CMiniEnvelopeDisplay* display = editor->getEnvelopeDisplay();
    ASSERT_NE(display, nullptr);
    // Handle 1 belongs to envelope point 0, as the last check of this test confirms, so at least
    // two handles are needed.
    ASSERT_GE(display->handles.size(), 2u);
    const Merra::CRect handle = display->handles[1].handleRect;
    const int x = int((handle.left + handle.right) / 2);
    const int y = int((handle.top + handle.bottom) / 2);
    libFX::CNPointEnvelope* envelope = chain->getEnvelope();
    // Copied as values, because the drag, the undo and the redo all change the point itself.
    const double timeBefore = envelope->getPoint(0)->timeMs;
    const float levelBefore = envelope->getPoint(0)->level;

    // A press and release in place changes nothing.
    world->press(x, y);
    world->release(x, y);
    fake->pump();
    EXPECT_EQ(undo().getStepCount(), 0);

    world->press(x, y);
    // Six moves of 5 pixels each end 30 left and 30 down, where the button is released. All six
    // together must give one step, not six.
    for (int step = 1; step <= 6; ++step)
        world->move(x - 5 * step, y + 5 * step);
    world->release(x - 30, y + 30);
    fake->pump();
    ASSERT_EQ(undo().getStepCount(), 1);
    EXPECT_EQ(stepName(0), "Minichain shape changed");
    const double timeAfter = envelope->getPoint(0)->timeMs;
    const float levelAfter = envelope->getPoint(0)->level;
    // Without a real change the undo checks below would pass on their own.
    ASSERT_TRUE(timeAfter != timeBefore || levelAfter != levelBefore) << "the drag moved the point";

    undo().undoToStep(0);
    // The undo is compared exactly, unlike the redo: a dragged time can be any double and may lose
    // digits when stored.
    EXPECT_EQ(envelope->getPoint(0)->timeMs, timeBefore);
    EXPECT_EQ(envelope->getPoint(0)->level, levelBefore);
    undo().applyStep(0);
    // The stored block keeps times in single precision.
    EXPECT_FLOAT_EQ(float(envelope->getPoint(0)->timeMs), float(timeAfter));
    EXPECT_EQ(envelope->getPoint(0)->level, levelAfter);
    // The display's handles were taken from the restored points.
    ASSERT_GE(display->handles.size(), 2u);
    // Compares pointers, so a handle still referring to a point from before the redo fails here.
    EXPECT_EQ(display->handles[1].point, envelope->getPoint(0));
}

TEST_F(FXMiniChainUndo, EachEnvelopeMenuActionIsOneShapeStep)
{
    Merra::CMiniEnvelopeDisplay* display = editor->getEnvelopeDisplay();
    ASSERT_NE(display, nullptr);
    libFX::CNPointEnvelope* envelope = chain->getEnvelope();
    // Flattens the envelope for comparison. The start level goes first with the marker time -1, so
    // a change to it alone also counts; an envelope of two points gives three pairs. The loop ends
    // at the first null point.
    const auto shape = [&] {
        std::vector<std::pair<double, float>> points{{-1.0, envelope->startLevel}};
        for (int32_t i = 0; const libFX::NPoint* p = envelope->getPoint(i); ++i)
            points.emplace_back(p->timeMs, p->level);
        return points;
    };
    // Each action is redone at the end of its round, so the next one starts from its result. Reset
    // comes last and so finds a flipped and reversed envelope to change.
    for (const char* title : {"Flip Envelope", "Reverse", "Reset Envelope"}) {
        SCOPED_TRACE(title);
        undo().clear();
        const auto before = shape();
        Merra::CCustomOptionMenu* menu = display->getMenu();
        // Emptied first, so that the search sees only entries added in this round.
        menu->removeAllEntries();
        display->prepareContextMenu(Merra::CPoint(10, 10), menu);
        Merra::CMenuItem* chosen = nullptr;
        for (int32_t i = 0; i < menu->getNbEntries() && !chosen; ++i)
            if (menu->getEntry(i) && menu->getEntry(i)->getTitle() &&
                std::string(menu->getEntry(i)->getTitle()) == title)
                chosen = menu->getEntry(i);
        ASSERT_NE(chosen, nullptr);
        // The chosen entry is handed over directly; no pop-up opens.
        display->onMenuResult(chosen);
        const auto after = shape();
        ASSERT_NE(after, before) << "the action changes this envelope";
        ASSERT_EQ(undo().getStepCount(), 1);
        EXPECT_EQ(stepName(0), "Minichain shape changed");
        undo().undoToStep(0);
        const auto undone = shape();
        ASSERT_EQ(undone.size(), before.size());
        for (size_t i = 0; i < undone.size(); ++i) {
            EXPECT_FLOAT_EQ(float(undone[i].first), float(before[i].first)) << i;
            EXPECT_EQ(undone[i].second, before[i].second) << i;
        }
        undo().applyStep(0);
        // After the redo only the number of points is compared, not their values.
        EXPECT_EQ(shape().size(), after.size());
    }
}

}  // namespace
