// What the audio thread plays after a paint drag on the pattern display: a held key through
// arpeggiator 0 starts one voice per painted step, transposed by the rows the display shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ArpDisplayFixtures.h"
#include "Controls/Merra_CMenuItem.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/arp/CArpPatternControl.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/voices/CVoicePool.h"
#include "support/engine/HostTrafficRig.h"
#include "support/engine/PatternArpeggiatorRig.h"

namespace arpdisplayplaybacktest {

using arpdisplaytest::ArpDisplayInWindow;
using arpdisplaytest::kNoteBox;
using Merra::CPoint;

// Frames of four steps and a half at 1/16 and 120 BPM.
constexpr int64_t kFourStepsAndAHalf = int64_t(4.5 * 5512.5);

class ArpDisplayPlayback : public ArpDisplayInWindow {
public:
    CPoint cellInWindow(int32_t step, int32_t octave)
    {
        display->computeLayout();
        CPoint p(std::floor(display->gridRect.left + step * display->stepPitch + display->stepWidth / 2),
                 std::floor(display->gridRect.top + (display->getZeroRow() - octave) * display->rowPitch +
                            display->rowHeight / 2));
        display->localToFrame(p);
        return p;
    }
    void input(gui::RawInput::Type type, CPoint at, uint32_t state, uint32_t button)
    {
        window.send(type, int(std::lround(at.x)), int(std::lround(at.y)), state, button);
    }
    // Keys of the voices oscillator 0 starts over the frames, in start order.
    std::vector<int32_t> renderStarts(int64_t frames) { return arpdisplaytest::renderGeneratorStarts(core(), frames); }
    // The same through the host's blocks, which take the posted edits; with onlyNew, not the
    // voices sounding already.
    std::vector<int32_t> hostStarts(enginetest::TrafficBlocks& host, int64_t frames, bool onlyNew = false)
    {
        std::vector<int32_t> keys;
        std::set<uint64_t> seen;
        const VoiceList& sounding = engine.dispatcher().getVoicePool()->getActiveList();
        for (uint64_t i = 0; onlyNew && i < sounding.count; ++i)
            seen.insert(sounding.items[i]->noteSerial);
        for (int64_t done = 0; done < frames; done += host.frames()) {
            host.render(core());
            const VoiceList& active = engine.dispatcher().getVoicePool()->getActiveList();
            for (uint64_t i = 0; i < active.count; ++i) {
                const voice_t* voice = active.items[i];
                if (voice->generator == 0 && seen.insert(voice->noteSerial).second)
                    keys.push_back(voice->key);
            }
        }
        return keys;
    }
    // Oscillator 0 through arpeggiator 0, a key held over four steps at row 0, and a first
    // block of the host.
    void holdKeyOverFourStepsBesideTheHost(enginetest::TrafficBlocks& host)
    {
        arpdisplaytest::routeOscillatorThroughArp(core());
        ASSERT_FALSE(HasFatalFailure());
        setParameter(Merra::CPatternArpDisplay::kParamPatternLength, 4);
        for (int32_t step = 0; step < 4; ++step)
            add({float(step), 1, 0, 0});
        display->refresh();
        engine.dispatcher().noteOn(60, 0.8f, 0, 0);
        host.render(core());
        ASSERT_TRUE(core().isHostRendering());
    }
    // A left click on the step's column at the row.
    void click(int32_t step, int32_t octave)
    {
        input(gui::RawInput::kButtonPress, cellInWindow(step, octave), 0, 1);
        input(gui::RawInput::kButtonRelease, cellInWindow(step, octave), gui::kXButton1Mask, 1);
    }
    void undoLastStep() { engine.undo().undoToStep(engine.undo().getCurrentIndex()); }
    // The note of the arpeggiator's event on the step, -1 for none.
    int32_t heldNote(int32_t step)
    {
        const ArpPatternEvent* event = sequence().findEventAt(0, float(step), true);
        return event ? event->note : -1;
    }
    enginetest::ArpTraceCapture trace;
};

TEST_F(ArpDisplayPlayback, APaintDragPlaysTheStepsAndRowsItDrew)
{
    route_t* route = findRouteEntry(kRouteArpeggiator, engine.presets().oscRouteTable[0]);
    ASSERT_NE(route, nullptr);
    route->index = 0;
    route->flag.on = 1;
    engine.dispatcher().rebuildRoutingTable();
    ASSERT_TRUE(engine.dispatcher().isGeneratorOnArp(0, 0));
    setParameter(Merra::CPatternArpDisplay::kParamPatternLength, 4);

    // From step 0 in the zero row over each step up to step 3 two rows up.
    input(gui::RawInput::kButtonPress, cellInWindow(0, 0), 0, 1);
    input(gui::RawInput::kMotion, cellInWindow(1, 0), gui::kXButton1Mask, 0);
    input(gui::RawInput::kMotion, cellInWindow(2, 1), gui::kXButton1Mask, 0);
    input(gui::RawInput::kMotion, cellInWindow(3, 2), gui::kXButton1Mask, 0);
    input(gui::RawInput::kButtonRelease, cellInWindow(3, 2), gui::kXButton1Mask, 1);
    std::vector<int32_t> shown;
    for (int32_t step = 0; step < 4; ++step) {
        const ArpPatternEvent* e = sequence().findEventAt(0, float(step), true);
        ASSERT_NE(e, nullptr) << "step " << step;
        shown.push_back(e->note);
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 0, 12, 24}));

    engine.dispatcher().noteOn(60, 0.8f, 0, 0);
    // 1/16 at 120 BPM: four steps and a half.
    const std::vector<int32_t> keys = renderStarts(int64_t(4.5 * 5512.5));
    ASSERT_EQ(keys.size(), 5u) << "four painted steps and the pattern's second round";
    for (int32_t step = 0; step < 4; ++step)
        EXPECT_EQ(keys[size_t(step)], 60 + shown[size_t(step)]) << "step " << step;
    EXPECT_EQ(keys[4], 60 + shown[0]);
    engine.dispatcher().noteOff(60, 0, 0);
}

// While the host renders, an edit reaches the arpeggiator with the host's next block: the
// voices that block and the later ones start follow it. Once nothing renders, an edit goes in
// at once.
TEST_F(ArpDisplayPlayback, AnEditWhileTheHostRendersPlaysFromTheNextBlockAndOtherwiseAtOnce)
{
    enginetest::TrafficBlocks host(256);
    holdKeyOverFourStepsBesideTheHost(host);
    ASSERT_FALSE(HasFatalFailure());
    // A click on step 2's column two rows up moves its event there.
    click(2, 2);
    EXPECT_EQ(sequence().findEventAt(0, 2.0f, true)->note, 0) << "not before the host's next block";
    EXPECT_EQ(CArpSequence::findEventIn(*display->shownList(), 2.0f, true)->note, 24) << "the display shows it";

    // The host's blocks for four steps and a half at 1/16 and 120 BPM: the keys voices start.
    const std::vector<int32_t> keys = hostStarts(host, kFourStepsAndAHalf);
    EXPECT_EQ(sequence().findEventAt(0, 2.0f, true)->note, 24);
    ASSERT_GE(keys.size(), 4u);
    // The steps after the first block, whatever step the first one played.
    EXPECT_NE(std::find(keys.begin(), keys.end(), 84), keys.end()) << "step 2 plays two octaves up";
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 60), int64_t(keys.size()) - 1) << "the other steps as they were";

    // Nothing renders once three blocks' time has passed without one.
    for (int32_t wait = 0; wait < 200 && core().isHostRendering(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(core().isHostRendering());
    click(3, 1);
    EXPECT_EQ(sequence().findEventAt(0, 3.0f, true)->note, 12) << "at once";
    engine.dispatcher().noteOff(60, 0, 0);
}

// While the host renders, an undo and an edit made before the next block both reach the
// arpeggiator with it, in the order made: the later one wins where both change a step.
TEST_F(ArpDisplayPlayback, AnUndoAndAnEditWithinOneBlockGoInInTheOrderMade)
{
    enginetest::TrafficBlocks host(256);
    holdKeyOverFourStepsBesideTheHost(host);
    ASSERT_FALSE(HasFatalFailure());
    click(1, 1);
    host.render(core());
    ASSERT_EQ(heldNote(1), 12) << "the first edit is in";

    // Undo, then an edit of another step, then the block.
    undoLastStep();
    click(2, 2);
    EXPECT_EQ(CArpSequence::findEventIn(*display->shownList(), 1.0f, true)->note, 0) << "the display shows the undo";
    std::vector<int32_t> keys = hostStarts(host, kFourStepsAndAHalf);
    EXPECT_EQ(heldNote(1), 0) << "the undo went in";
    EXPECT_EQ(heldNote(2), 24) << "the edit made after it went in too";
    EXPECT_NE(std::find(keys.begin(), keys.end(), 84), keys.end()) << "step 2 plays two octaves up";
    EXPECT_EQ(std::find(keys.begin(), keys.end(), 72), keys.end()) << "step 1 plays as before its undone edit";

    // An edit, then the undo of it and of nothing else, then the block.
    click(3, 1);
    undoLastStep();
    keys = hostStarts(host, kFourStepsAndAHalf);
    EXPECT_EQ(heldNote(3), 0) << "the undo, made later, wins";
    EXPECT_EQ(heldNote(2), 24) << "the edit before stays";
    EXPECT_EQ(std::find(keys.begin(), keys.end(), 72), keys.end()) << "no step plays an octave up";
    EXPECT_NE(std::find(keys.begin(), keys.end(), 84), keys.end());
    display->followSequence();
    EXPECT_EQ(CArpSequence::findEventIn(*display->shownList(), 3.0f, true)->note, 0) << "the display's next pass shows the undo";

    // Undo, then an edit of the step it gives back.
    undoLastStep();
    click(2, 1);
    host.render(core());
    EXPECT_EQ(heldNote(2), 12) << "the edit made on the undone step wins";
    engine.dispatcher().noteOff(60, 0, 0);
}

// The pattern strip beside the display, with the first half of the pattern { 12, 0, 0, 0 } on
// its clipboard, while the host renders.
class ArpStripPlayback : public ArpDisplayPlayback {
public:
    void SetUp() override
    {
        ArpDisplayPlayback::SetUp();
        strip = new Merra::CArpPatternControl("center.arp.display.pattern_control", frame.get(), &core(), 0, display);
        panel->addView(strip);
    }
    void holdKeyWithAClipboard(enginetest::TrafficBlocks& host)
    {
        holdKeyOverFourStepsBesideTheHost(host);
        ASSERT_FALSE(HasFatalFailure());
        click(0, 1);
        host.render(core());
        choose(Merra::CArpPatternControl::kTagCopyFirstHalf);
    }
    void choose(int32_t tag)
    {
        Merra::CMenuItem item("x");
        item.setTag(tag);
        strip->onMenuSelect(&item);
    }
    // The arpeggiator's notes on steps 0 to 3 (-1: none).
    std::vector<int32_t> heldNotes()
    {
        std::vector<int32_t> notes;
        for (int32_t step = 0; step < 4; ++step)
            notes.push_back(heldNote(step));
        return notes;
    }
    std::vector<int32_t> shownNotes()
    {
        display->followSequence();
        std::vector<int32_t> notes;
        for (int32_t step = 0; step < 4; ++step) {
            const ArpPatternEvent* event = CArpSequence::findEventIn(*display->shownList(), float(step), true);
            notes.push_back(event ? event->note : -1);
        }
        return notes;
    }
    // The keys of the notes of the steps, as a held 60 plays them.
    static std::set<int32_t> keysOf(const std::vector<int32_t>& notes)
    {
        std::set<int32_t> keys;
        for (const int32_t note : notes)
            if (note >= 0)
                keys.insert(60 + note);
        return keys;
    }
    std::set<int32_t> playedOverThePattern(enginetest::TrafficBlocks& host)
    {
        const std::vector<int32_t> keys = hostStarts(host, kFourStepsAndAHalf, true);
        return std::set<int32_t>(keys.begin(), keys.end());
    }

    Merra::CArpPatternControl* strip = nullptr;
};

// What the user does, in order, while the host renders; each action before the next block
// unless a render comes between.
enum class Action { kEditStep1, kEditStep2, kEditStep3, kPasteSecondHalf, kClear, kRender };

struct ActionOrder {
    const char* name;
    std::vector<Action> actions;
    std::vector<int32_t> notes;  // steps 0 to 3 after the next blocks
};

class ArpStripActionOrder : public ArpStripPlayback, public testing::WithParamInterface<ActionOrder> {
public:
    void perform(Action action, enginetest::TrafficBlocks& host)
    {
        switch (action) {
        case Action::kEditStep1: click(1, 2); break;
        case Action::kEditStep2: click(2, 1); break;
        case Action::kEditStep3: click(3, 2); break;
        case Action::kPasteSecondHalf: choose(Merra::CArpPatternControl::kTagPasteSecondHalf); break;
        case Action::kClear: choose(Merra::CArpPatternControl::kTagClear); break;
        case Action::kRender: host.render(core()); break;
        }
    }
};

// No edit made before or after a paste or a clear within one block is lost: a paste changes the
// pattern as it will be, the later action wins where both change a step, a clear replaces the
// whole pattern, and an edit made after either goes in.
TEST_P(ArpStripActionOrder, EveryActionIsHeardFromTheNextBlocks)
{
    enginetest::TrafficBlocks host(256);
    holdKeyWithAClipboard(host);
    ASSERT_FALSE(HasFatalFailure());
    for (const Action action : GetParam().actions)
        perform(action, host);
    ASSERT_TRUE(core().isHostRendering());
    const std::vector<int32_t>& expected = GetParam().notes;
    EXPECT_EQ(shownNotes(), expected) << "the display shows them before the block";
    const std::set<int32_t> played = playedOverThePattern(host);
    EXPECT_EQ(heldNotes(), expected);
    EXPECT_EQ(played, keysOf(expected)) << "the keys the steps start";
    EXPECT_EQ(shownNotes(), expected);
    engine.dispatcher().noteOff(60, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ArpStripActionOrder,
    testing::Values(
        ActionOrder{"EditThenPaste", {Action::kEditStep1, Action::kPasteSecondHalf}, {12, 24, 12, 0}},
        ActionOrder{"PasteThenEdit", {Action::kPasteSecondHalf, Action::kEditStep1}, {12, 24, 12, 0}},
        ActionOrder{"EditRenderPaste", {Action::kEditStep1, Action::kRender, Action::kPasteSecondHalf}, {12, 24, 12, 0}},
        ActionOrder{"PasteRenderEdit", {Action::kPasteSecondHalf, Action::kRender, Action::kEditStep1}, {12, 24, 12, 0}},
        ActionOrder{"EditInTheRegionThenPaste", {Action::kEditStep3, Action::kPasteSecondHalf}, {12, 0, 12, 0}},
        ActionOrder{"PasteThenEditInTheRegion", {Action::kPasteSecondHalf, Action::kEditStep3}, {12, 0, 12, 24}},
        ActionOrder{"EditPasteEdit", {Action::kEditStep1, Action::kPasteSecondHalf, Action::kEditStep3}, {12, 24, 12, 24}},
        ActionOrder{"EditThenClear", {Action::kEditStep1, Action::kClear}, {-1, -1, -1, -1}},
        ActionOrder{"EditClearEdit", {Action::kEditStep1, Action::kClear, Action::kEditStep2}, {-1, -1, 12, -1}},
        ActionOrder{"ClearRenderEdit", {Action::kClear, Action::kRender, Action::kEditStep2}, {-1, -1, 12, -1}}),
    [](const testing::TestParamInfo<ActionOrder>& info) { return std::string(info.param.name); });

// An undo step taken right after an edit, before the next block, records the pattern with the
// edit: its undo gives back the edited pattern, its redo the pattern after the recorded change.
TEST_F(ArpStripPlayback, AnUndoStepTakenBeforeTheBlockHoldsTheEditWaitingForIt)
{
    enginetest::TrafficBlocks host(256);
    holdKeyWithAClipboard(host);
    ASSERT_FALSE(HasFatalFailure());
    CUndoHandler& handler = *core().getUndoHandler();
    click(1, 2);
    ArpPatternUndoRecord* record = handler.beginArpPatternEdit(0);
    ASSERT_NE(record, nullptr);
    choose(Merra::CArpPatternControl::kTagPasteSecondHalf);
    ASSERT_NE(handler.endArpPatternEdit(0, record, "Paste"), nullptr);
    const std::vector<int32_t> edited = {12, 24, 0, 0};
    const std::vector<int32_t> pasted = {12, 24, 12, 0};
    EXPECT_EQ(playedOverThePattern(host), keysOf(pasted));
    EXPECT_EQ(heldNotes(), pasted);

    undoLastStep();
    EXPECT_EQ(shownNotes(), edited) << "the undo shows the pattern with the edit";
    EXPECT_EQ(playedOverThePattern(host), keysOf(edited));
    EXPECT_EQ(heldNotes(), edited) << "and plays it";

    engine.undo().applyStep(engine.undo().getCurrentIndex() + 1);
    EXPECT_EQ(shownNotes(), pasted) << "the redo shows the paste";
    EXPECT_EQ(playedOverThePattern(host), keysOf(pasted));
    EXPECT_EQ(heldNotes(), pasted) << "and plays it";
    engine.dispatcher().noteOff(60, 0, 0);
}

}  // namespace arpdisplayplaybacktest
