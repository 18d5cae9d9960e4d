// The phaser's and flanger's speed sections that follow the tempo sync, their phase controls,
// the send rack's layout of the modulation editors and Multi Mod's menu columns.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_MenuView.h"
#include "FXDelayReverbModFixtures.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/fx/CFXFlangerEditor.h"
#include "source/editor/fx/CFXModMasterEditor.h"
#include "source/editor/fx/CFXPhaserEditor.h"
#include "source/editor/fx/FXEditorRows.h"

namespace {

using namespace fxdelayreverbmodtest;
using Merra::CRect;

// Checks the modulation effects' editors by describing what they show as text and comparing that
// with text built from the expected parameter ids. For the speed sections one string covers the
// dial, its box, the overlay, the stepping, the drag range and the phase controls, so a single
// comparison catches a control left behind on the old parameter. The send rack test does the same
// with a walk over the views, before and after the mode is set. A sync change made on the GUI
// thread shows at once, while one from another thread waits for the idle pass.
struct FXSpeedSectionCase {
    const char* name;
    int32_t effectId;
    int32_t syncId, freeId, syncedId;
};

// The phaser's switch 10 moves its dial between parameters 0 and 12, the flanger's switch 9
// between 2 and 11.
const FXSpeedSectionCase kFXSpeedSectionCases[] = {
    {"phaser", kPhaserId, 10, 0, 12},
    {"flanger", kFlangerId, 9, 2, 11},
};

// Gives null for any other editor. fxSpeedSectionState looks the section up anew on each call, so
// it also works after the editor was rebuilt.
const Merra::FXSyncedSpeedSection* fxSpeedSectionOf(CFXGenericEditor* editor)
{
    if (auto* phaser = dynamic_cast<Merra::CFXPhaserEditor*>(editor))
        return &phaser->getSpeedSection();
    if (auto* flanger = dynamic_cast<Merra::CFXFlangerEditor*>(editor))
        return &flanger->getSpeedSection();
    return nullptr;
}

// The state the speed section shows, in one line.
std::string fxSpeedSectionState(CFXGenericEditor* editor)
{
    const Merra::FXSyncedSpeedSection* s = fxSpeedSectionOf(editor);
    // A missing section or a dial of another type ends in a text that matches no expected state,
    // so the comparison fails instead of a null being used.
    auto* knob = s ? dynamic_cast<Merra::Merra_AnimKnob*>(s->dial) : nullptr;
    if (!knob)
        return "no speed dial";
    std::string state = "dial:" + std::to_string(boundId(knob->getParameter())) +
                        " box:" + std::to_string(boundId(s->textBox->getParameter()));
    // The overlay and the phase box are optional and add their part only when present; the text
    // box and the phase dial are taken as given.
    if (s->overlay)
        state += " overlay:" + std::to_string(boundId(s->overlay->getKnobParameter()));
    state += std::string(knob->isStepped() ? " stepped " : " continuous ") + std::to_string(knob->getStepCount()) +
             " range:" + std::to_string(int(knob->getDragRange()));
    state += std::string(" phase:") + (s->phaseDial->getEnabled() ? "on" : "off");
    if (s->phaseTextBox)
        state += s->phaseTextBox->getEnabled() ? "/on" : "/off";
    return state;
}

// Builds the text fxSpeedSectionState must return. A synced phaser without an overlay gives
// "dial:12 box:12 stepped 30 range:800 phase:on/on"; a free-running flanger with one gives "dial:2
// box:2 overlay:2 continuous 30 range:200 phase:off".
std::string fxExpectedSpeedState(const FXSpeedSectionCase& c, bool synced, bool overlay)
{
    const std::string id = std::to_string(synced ? c.syncedId : c.freeId);
    std::string state = "dial:" + id + " box:" + id;
    if (overlay)
        state += " overlay:" + id;
    state += synced ? " stepped 30 range:800 phase:on" : " continuous 30 range:200 phase:off";
    // Only the phaser's section is expected to hold a phase box, hence the second on or off.
    if (c.effectId == kPhaserId)
        state += synced ? "/on" : "/off";
    return state;
}

TEST_F(FXDelayReverbModTest, ThePhaserAndFlangerSpeedSectionsFollowTheSyncSwitch)
{
    for (const FXSpeedSectionCase& c : kFXSpeedSectionCases) {
        SCOPED_TRACE(c.name);
        CInsertFX* effect = place(kInsertBus, c.effectId);
        CFXGenericEditor* editor = editorOf(kInsertBus);
        const Merra::FXSyncedSpeedSection* section = fxSpeedSectionOf(editor);
        ASSERT_NE(section, nullptr);
        // Read once at the start, so a rebuild that gains or loses the overlay fails the later
        // comparisons.
        const bool overlay = section->overlay != nullptr;
        if (c.effectId == kFlangerId) {
            EXPECT_TRUE(overlay) << "the flanger's speed is a modulation target";
        }
        Ostra::ParameterProperty* sync = effect->getProperty(c.syncId);
        // Exactly 0.5 is free-running; anything above is synced.
        for (float value : {0.0f, 0.5f, 0.51f, 1.0f, 0.0f}) {
            SCOPED_TRACE(value);
            // The list ends on 0.0, so the way back from synced is checked too, and the 1.0 set
            // after the loop is a real change.
            sync->setValue(value);
            if (sync->getValue() != value)
                continue;  // a switch that takes only its two values
            EXPECT_EQ(fxSpeedSectionState(editor), fxExpectedSpeedState(c, value > 0.5f, overlay));
        }
        // The box bound to the synced speed shows its value at once.
        sync->setValue(1.0f);
        Ostra::ParameterProperty* synced = effect->getProperty(c.syncedId);
        // The dial holds the normalized value, not the plain one.
        EXPECT_FLOAT_EQ(section->dial->getValue(), float(synced->getNormalized()));

        // Rebuilt from the skin, and shown again after a time out of the area, it stays synced.
        rebuildAndShow(kInsertBus);
        EXPECT_EQ(fxSpeedSectionState(editor), fxExpectedSpeedState(c, true, overlay));
        effect->detachEditor();
        // The switch changes while the editor is detached, here to free and below to synced.
        // Selecting the slot must show the value set in between.
        sync->setValue(0.0f);
        fx().selectEditorSlot(kInsertBus, fxstereovintagetest::kSlot);
        EXPECT_EQ(fxSpeedSectionState(editor), fxExpectedSpeedState(c, false, overlay));
        sync->setValue(1.0f);
        effect->detachEditor();
        fx().selectEditorSlot(kInsertBus, fxstereovintagetest::kSlot);
        EXPECT_EQ(fxSpeedSectionState(editor), fxExpectedSpeedState(c, true, overlay));
    }
}

TEST_F(FXDelayReverbModTest, ASyncChangeOnAnotherThreadRebindsAtTheNextIdlePassOnly)
{
    for (const FXSpeedSectionCase& c : kFXSpeedSectionCases) {
        SCOPED_TRACE(c.name);
        CInsertFX* effect = place(kInsertBus, c.effectId);
        CFXGenericEditor* editor = editorOf(kInsertBus);
        const bool overlay = fxSpeedSectionOf(editor)->overlay != nullptr;
        Ostra::ParameterProperty* sync = effect->getProperty(c.syncId);
        sync->setValue(0.0f);
        input.pump();  // this thread is the GUI thread from now on
        std::thread worker([sync] { sync->setValue(1.0f); });
        // Joined before any check, so the change is complete and whatever still shows the old
        // state is waiting for the idle pass, not for the worker.
        worker.join();
        EXPECT_EQ(fxSpeedSectionState(editor), fxExpectedSpeedState(c, false, overlay)) << "nothing moved yet";
        EXPECT_TRUE(editor->hasPendingParameterChanges());
        idle();
        EXPECT_EQ(fxSpeedSectionState(editor), fxExpectedSpeedState(c, true, overlay));
    }
}

TEST_F(FXDelayReverbModTest, ThePhasersPhaseBoxOnlyShowsAndTheFlangersTakesInput)
{
    struct Case {
        int32_t effectId;
        int32_t syncId, phaseId;
        bool takesInput;
    } const cases[] = {{kPhaserId, 10, 11, false}, {kFlangerId, 9, 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effectId);
        CInsertFX* effect = place(kInsertBus, c.effectId);
        CFXGenericEditor* editor = editorOf(kInsertBus);
        // The phase controls are off while the speed runs free, so sync goes on first.
        effect->getProperty(c.syncId)->setValue(1.0f);
        Ostra::ParameterProperty* phase = effect->getProperty(c.phaseId);
        // Found by the bound parameter, which works for both editors although only the phaser's
        // section names its phase box.
        const std::vector<Merra::Merra_TextEdit*> boxes = fxViewsBoundTo<Merra::Merra_TextEdit>(editor, phase);
        ASSERT_EQ(boxes.size(), 1u);
        Merra::Merra_TextEdit* box = boxes[0];
        phase->setValue(-90.0f);
        // The box shows the host's display text, which carries no unit.
        EXPECT_STREQ(box->getText(), "-90.0");
        const Merra::CPoint at = fxCentreOf(box);
        // A drag over it moves nothing: the phaser's takes no mouse input at all, the flanger's
        // opens for typing on a double click only.
        const std::vector<double> seen = dragThrough(phase, int(at.x), int(at.y), int(at.y) - 40);
        EXPECT_DOUBLE_EQ(seen.back(), phase->toNormalized(-90.0));
        // The phaser's box has a mouse area of -1 on all sides, which no point of the window hits;
        // the flanger's covers its whole view.
        EXPECT_EQ(editortest::text(box->getMouseableArea()),
                  editortest::text(c.takesInput ? box->getViewSize() : CRect(-1, -1, -1, -1)));
        EXPECT_EQ(box->getMouseEnabled(), c.takesInput);
    }
}

TEST_F(FXDelayReverbModTest, TheModulationEditorsDropTheirMixPairInTheSendRackWhateverTheFlag)
{
    // Each pair is an effect id and the id of its mix parameter.
    const std::pair<int32_t, int32_t> effects[] = {{kModMasterId, 10}, {kChorusId, 5}, {kPhaserId, 5}, {kFlangerId, 5}};
    for (auto [id, mixId] : effects) {
        for (bool flag : {true, false}) {
            SCOPED_TRACE(testing::Message() << id << " " << flag);
            // Placed anew for each flag, because the walk taken before the call must still contain
            // the mix pair.
            CInsertFX* effect = place(kInsertBus, id);
            CFXGenericEditor* editor = editorOf(kInsertBus);
            const std::string before = fxDelayReverbModWalk(editor);
            const int frames = fxCountOf<CBGView>(editor);
            editor->setSendMode(flag);
            const std::string after = fxDelayReverbModWalk(editor);
            // For mix parameter 5 this is " dial:5 box:5". Cutting just that piece from the
            // earlier walk means that any other view lost, added or rebound fails the comparison.
            const std::string mix = " dial:" + std::to_string(mixId) + " box:" + std::to_string(mixId);
            std::string expected = before;
            // Needed before the erase, which throws when given npos as its position.
            ASSERT_NE(expected.find(mix), std::string::npos);
            expected.erase(expected.find(mix), mix.size());
            EXPECT_EQ(after, expected);
            EXPECT_TRUE(fxViewsBoundTo<Merra::CControl>(editor, effect->getProperty(mixId)).empty());
            EXPECT_EQ(fxCountOf<CBGView>(editor), frames - 1) << "the mix box's frame went too";
            EXPECT_EQ(editor->getLabelLayer()->getMask(), 2);
            EXPECT_FALSE(editor->isSendMode()) << "no send marker";
            // A second call changes only the labels again.
            editor->setSendMode(flag);
            EXPECT_EQ(fxDelayReverbModWalk(editor), after);
        }
    }
}

TEST_F(FXDelayReverbModTest, MultiModsShapeMenuOpensInTwoColumnsAndItsModeMenuInOne)
{
    CInsertFX* effect = place(kInsertBus, kModMasterId);
    CFXGenericEditor* editor = editorOf(kInsertBus);
    // Parameter 5 is the shape menu with two columns; 4, 8 and 9 each open in one.
    struct Case {
        int32_t id;
        size_t columns;
    } const cases[] = {{5, 2}, {4, 1}, {8, 1}, {9, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto menus = fxViewsBoundTo<Merra::CCustomOptionMenu>(editor, effect->getProperty(c.id));
        ASSERT_EQ(menus.size(), 1u);
        Merra::CCustomOptionMenu* menu = menus[0];
        const Merra::CPoint at = fxCentreOf(menu);
        send(gui::RawInput::kButtonPress, int(at.x), int(at.y), 1);
        send(gui::RawInput::kButtonRelease, int(at.x), int(at.y), 1, testsupport::FakeWindowInput::kLeftHeld, 20);
        Merra::CMenuContainer* open = menu->getOpenContainer();
        ASSERT_NE(open, nullptr);
        // The container's first view is the one that lays out the columns.
        auto* view = dynamic_cast<Merra::MenuView*>(open->getView(0));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getColumns().size(), c.columns);
        // Closed before the next round, so the next click goes to its own menu and not to an open
        // pop-up.
        menu->closePopup();
    }
}

}  // namespace
