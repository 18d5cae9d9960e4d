// The render at a host's block pace while the product editor is open and its displays tick as
// the GUI timer and the host's idle drive them: the oscillator scopes, the envelope lights and
// the voice counts follow the chords the render plays. No block the render makes finds the
// engine held by a display (faded out to silence), and the audio thread neither waits for a
// lock nor allocates.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include "framework/MidiRecord.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/arp/CPatternArpDisplay.h"
#include "source/editor/osc/COscScopeDisplay.h"
#include "source/editor/panels/CEnvelopeStateLED.h"
#include "source/editor/trancegate/CTranceGateContainer.h"
#include "source/editor/trancegate/CTranceGateDisplay.h"
#include "source/editor/views/CMidiKeySelector.h"
#include "source/editor/views/CMidiKeys.h"
#include "source/editor/wtenv/CWavetableEnvelopeContainer.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/HeldBlockFade.h"
#include "source/engine/arpeggiator/CArpSequence.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/engine/wavetable/CEnvelopeSequencer.h"
#include "source/presets/CUndoManager.h"
#include "support/AllocationCounter.h"
#include "support/DisplayCanvas.h"
#include "support/editor/OpenCoreEditor.h"
#include "support/engine/HostTrafficRig.h"
#include "support/engine/RenderStallWatch.h"
#include "support/locks/CountingLock.h"

namespace {

constexpr int32_t kDisplayBlock = 256;
constexpr int32_t kDisplayBlocksPerSecond = 44100 / kDisplayBlock;
// Two seconds of blocks give each GUI pass hundreds of blocks to meet; the undo rounds, of
// which a loaded machine fits only a few a second, get four.
constexpr int32_t kDisplayRenderSeconds = 2;
constexpr int32_t kUndoRoundsRenderSeconds = 4;
constexpr int32_t kDisplayChordVoices = 8;

// The displays of the open page that the tick drives.
struct TickingDisplays {
    std::vector<COscScopeDisplay*> scopes;
    std::vector<Merra::CEnvelopeStateLED*> lights;
};

void collectTickingDisplays(Merra::CView* view, TickingDisplays& found)
{
    if (auto* scope = dynamic_cast<COscScopeDisplay*>(view))
        found.scopes.push_back(scope);
    if (auto* light = dynamic_cast<Merra::CEnvelopeStateLED*>(view))
        found.lights.push_back(light);
    if (auto* container = dynamic_cast<Merra::CViewContainer*>(view))
        for (int32_t i = 0; i < container->getNbViews(); ++i)
            collectTickingDisplays(container->getView(i), found);
}

// The open page's scope of the oscillator, or null.
COscScopeDisplay* shownScopeOf(Merra::CFrame* frame, int32_t oscillator)
{
    TickingDisplays displays;
    if (frame)
        collectTickingDisplays(frame, displays);
    for (COscScopeDisplay* scope : displays.scopes)
        if (scope->getOscillatorIndex() == oscillator)
            return scope;
    return nullptr;
}

// A new chord at the block's start, the last one's keys released in the same list, so that the
// sound never stops and the envelopes keep moving.
void strikeDisplayChord(CQuorvel& core, Ostra::MidiList& keys, int32_t previousRoot, int32_t root)
{
    keys.clear();
    for (int32_t v = 0; v < kDisplayChordVoices && previousRoot >= 0; ++v) {
        Ostra::MidiRecord off;
        off.bytes[0] = 0x80;
        off.bytes[1] = uint8_t(previousRoot + 7 * v);
        keys.push_back(off);
    }
    for (int32_t v = 0; v < kDisplayChordVoices; ++v) {
        Ostra::MidiRecord on;
        on.bytes[0] = 0x90;
        on.bytes[1] = uint8_t(root + 7 * v);
        on.bytes[2] = uint8_t(80 + v);
        keys.push_back(on);
    }
    core.processMidi(keys);
}

// A block the engine did not render because another thread held it: past the fade the main
// pair is exactly zero while the chords sound.
bool fadedOut(const enginetest::TrafficBlocks& host)
{
    for (int32_t c = 0; c < 2; ++c)
        for (size_t i = HeldBlockFade::kFadeFrames; i < size_t(kDisplayBlock); ++i)
            if (host.channel(c)[i] != 0.0f)
                return false;
    return true;
}

struct DisplayRenderMeasures {
    int32_t blocks = 0;
    int32_t fadedBlocks = 0;
    // Blocks after a stall of the audio thread, and faded blocks no hold taken while the host
    // looked stopped explains.
    int32_t lateBlocks = 0;
    int32_t unexplainedFades = 0;
    int64_t notFinite = 0;
    int64_t lockWaits = -1;
    int64_t processingWaits = -1;
    int64_t workerWaits = -1;
    int64_t takesElsewhere = -1;
    int64_t workerTakesElsewhere = -1;
    long allocations = -1;
};

enum class Keys { kChords, kNone };

// A block the engine rendered moves its sub-block count on; a faded one does not.
uint64_t engineBlockCount(CQuorvel& core) { return *core.getSubBlockCounter(); }

// The audio thread's part: blocks at the pace of a host's audio thread, which sleeps between
// them (a spin would take the GUI thread's core on a two-core machine; the engine counts the
// host as stopped only after a gap far longer than a late wake-up), a new chord every quarter
// of a second, or no key at all. Without keys a block the
// engine left out is told by the engine's block count, since the output is silent anyway.
// Counting, when given, is set once the counters run. With seen given, uncounted blocks follow
// the counted ones at the same pace, for at most 20 s, until the GUI thread has seen what its
// test looks for (a loaded machine may run its passes late).
void renderAtBlockPace(CQuorvel& core, DisplayRenderMeasures& m, Keys played = Keys::kChords,
                       std::atomic<bool>* counting = nullptr, int32_t seconds = kDisplayRenderSeconds,
                       const std::atomic<bool>* seen = nullptr)
{
    using Clock = std::chrono::steady_clock;
    const auto blockTime = std::chrono::microseconds(1000000 * kDisplayBlock / 44100);
    enginetest::TrafficBlocks host(kDisplayBlock);
    Ostra::MidiList keys;
    keys.reserve(2 * kDisplayChordVoices);
    int32_t root = 36;
    const bool chords = played == Keys::kChords;
    if (chords)
        strikeDisplayChord(core, keys, -1, root);
    // The voices start and their tables load before the count.
    for (int32_t b = 0; b < kDisplayBlocksPerSecond / 4; ++b)
        host.render(core);
    const testsupport::LockWaitCounter waits;
    const testsupport::LockTakeCounter otherHolds(core.getProcessingLock(), core.getDispatcher()->getWorkerLock());
    auto due = Clock::now();
    // The next chord when one is due, then the block at its time.
    const auto nextBlockAtPace = [&](int32_t b) {
        if (chords && b % (kDisplayBlocksPerSecond / 4) == 0) {
            const int32_t next = 36 + (b / 7) % 12;
            strikeDisplayChord(core, keys, root, next);
            root = next;
        }
        std::this_thread::sleep_until(due);
        due += blockTime;
    };
    {
        testsupport::AllocationCounter allocations(testsupport::AllocationCounter::Threads::kThisOne);
        testsupport::RenderStallWatch stalls;
        if (counting)
            counting->store(true);
        due = Clock::now();
        for (int32_t b = 0; b < seconds * kDisplayBlocksPerSecond; ++b) {
            nextBlockAtPace(b);
            // A loaded machine can stall this thread for longer than a host ever would.
            stalls.blockStarts();
            const uint64_t countBefore = engineBlockCount(core);
            m.notFinite += host.render(core);
            stalls.blockEnded(chords ? fadedOut(host) : engineBlockCount(core) == countBefore);
        }
        m.allocations = allocations.count();
        m.blocks = stalls.blocks();
        m.fadedBlocks = stalls.fadedBlocks();
        m.lateBlocks = stalls.lateBlocks();
        m.unexplainedFades = stalls.unexplainedFades();
    }
    m.takesElsewhere = otherHolds.count();
    m.workerTakesElsewhere = otherHolds.countOfSecond();
    m.lockWaits = waits.count();
    m.processingWaits = waits.countOn(core.getProcessingLock());
    m.workerWaits = waits.countOn(core.getDispatcher()->getWorkerLock());
    const int32_t counted = seconds * kDisplayBlocksPerSecond;
    for (int32_t b = counted;
         seen && !seen->load(std::memory_order_relaxed) && b < counted + 20 * kDisplayBlocksPerSecond; ++b) {
        nextBlockAtPace(b);
        m.notFinite += host.render(core);
    }
}

// The render at block pace on its own thread while this thread, the GUI thread, runs its pass
// over and over until the render ends. The passes start once the counters run: before the
// host's first block the engine rightly lets the GUI take it, and a take begun then would be
// met uncounted by a counted block. With seen given, the render goes on past its count until
// seen() holds after a pass.
template <typename GuiPass>
void renderBesideTheGui(CQuorvel& core, DisplayRenderMeasures& m, Keys played, GuiPass guiPass,
                        int32_t seconds = kDisplayRenderSeconds, const std::function<bool()>& seen = nullptr)
{
    std::atomic<bool> counting{false};
    std::atomic<bool> rendered{false};
    std::atomic<bool> shown{false};
    std::thread audio([&] {
        renderAtBlockPace(core, m, played, &counting, seconds, seen ? &shown : nullptr);
        rendered = true;
    });
    while (!counting.load() && !rendered.load())
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    while (!rendered.load()) {
        guiPass();
        if (seen && seen())
            shown.store(true, std::memory_order_relaxed);
    }
    audio.join();
}

// No other thread took the lock while the host rendered. A block that came after a stall of
// the audio thread found the host taken for stopped, when another thread may take it.
void expectNoHoldsWhileRendering(const DisplayRenderMeasures& m, int64_t holds, const std::string& holder)
{
    if (m.lateBlocks == 0)
        EXPECT_EQ(holds, 0) << holder << " held the engine while the host rendered";
    else
        std::cout << m.lateBlocks << " blocks came late after a stall of the audio thread, " << holds
                  << " holds by " << holder << "\n";
}

// What every run beside the render asks of the audio thread; holder names the other side. Only
// a block that came after a stall may fade.
void expectTheRenderUndisturbed(const DisplayRenderMeasures& m, const char* holder)
{
    EXPECT_EQ(m.notFinite, 0);
    expectNoHoldsWhileRendering(m, m.takesElsewhere, holder);
    EXPECT_EQ(m.unexplainedFades, 0) << "blocks that found the engine held by " << holder;
    EXPECT_EQ(m.lockWaits, 0) << "lock waits on the audio thread";
    EXPECT_EQ(m.allocations, 0) << "operator new on the audio thread";
}

}  // namespace

// The product editor open on this thread, which is the GUI thread, beside a core at the host's
// block size.
class EditorDisplaysBesideTheRender : public ::testing::Test {
protected:
    EditorDisplaysBesideTheRender()
    {
        core.setSampleRate(44100.0);
        core.setBlockSize(kDisplayBlock);
    }

    testsupport::OpenCoreEditor open;
    CQuorvel& core = *open.core;
};

TEST_F(EditorDisplaysBesideTheRender, TickingDisplaysNeverMakeABlockFindTheEngineHeld)
{
    Merra::CFrame* frame = open.editor->getFrame();
    ASSERT_NE(frame, nullptr);
    TickingDisplays displays;
    collectTickingDisplays(frame, displays);
    ASSERT_FALSE(displays.scopes.empty()) << "the open page shows an oscillator's scope";
    ASSERT_FALSE(displays.lights.empty()) << "and envelope lights";
    int32_t scopeRendersBefore = 0;
    for (COscScopeDisplay* scope : displays.scopes)
        scopeRendersBefore += scope->getRenderCount();

    DisplayRenderMeasures m;
    // The host's idle and the GUI loop beside the timer thread's ticks; what the lights show.
    float brightest = 0.0f;
    int32_t idles = 0;
    const auto scopeRendersNow = [&] {
        int32_t renders = 0;
        for (COscScopeDisplay* scope : displays.scopes)
            renders += scope->getRenderCount();
        return renders;
    };
    renderBesideTheGui(
        core, m, Keys::kChords,
        [&] {
            open.windows.pump();
            open.editor->idle();
            ++idles;
            for (Merra::CEnvelopeStateLED* light : displays.lights)
                brightest = std::max(brightest, light->getLevel());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        },
        kDisplayRenderSeconds, [&] { return brightest > 0.0f && scopeRendersNow() > scopeRendersBefore; });
    open.windows.pump();
    const int32_t scopeRenders = scopeRendersNow();
    std::cout << "with " << displays.scopes.size() << " scopes and " << displays.lights.size()
              << " envelope lights ticking and " << idles << " idle passes, the audio thread: " << m.fadedBlocks
              << " of " << m.blocks << " blocks faded, " << m.takesElsewhere << " holds of the processing lock elsewhere, " << m.lockWaits << " lock waits (processing "
              << m.processingWaits << ", worker " << m.workerWaits << "), " << m.allocations << " allocations\n";

    EXPECT_EQ(m.notFinite, 0);
    EXPECT_GT(brightest, 0.0f) << "the lights followed the chords";
    EXPECT_GT(scopeRenders, scopeRendersBefore) << "the scopes followed the sounding voices";
    // Each hold is short, so a block meets few of them: the holds are counted too.
    expectNoHoldsWhileRendering(m, m.takesElsewhere, "a display");
    EXPECT_EQ(m.fadedBlocks, 0) << "blocks that found the engine held by a display";
    EXPECT_EQ(m.processingWaits, 0);
    EXPECT_EQ(m.lockWaits, 0) << "lock waits on the audio thread";
    EXPECT_EQ(m.allocations, 0) << "operator new on the audio thread";
}

TEST_F(EditorDisplaysBesideTheRender, AScopeOfASilentOscillatorWithItsVariationOnNeverMakesABlockFindTheEngineHeld)
{
    // No key is played: the first oscillator's scope shows its display row.
    COscScopeDisplay* silentScope = shownScopeOf(open.editor->getFrame(), 0);
    ASSERT_NE(silentScope, nullptr) << "the open page shows the first oscillator's scope";
    const int32_t silent = 0;
    // The spectral variation of a silent oscillator moves on with every block rendered.
    constexpr int32_t kOscillatorKind = 3;
    core.getModuleParameter(kOscillatorKind, silent, 29)->setNormalized(0.5, 0);
    core.getModuleParameter(kOscillatorKind, silent, 30)->setNormalized(0.8, 0);
    ASSERT_GT(core.getOscillator(silent)->getVariationStrength(), 0.0f);
    ASSERT_GT(core.getOscillator(silent)->getVariationSpeed(), 0.0);
    // The edit's own look at the engine is taken before the render starts.
    const int32_t rendersAtTheEdit = silentScope->getRenderCount();
    silentScope->updateFromParameter(core.getModuleParameter(kOscillatorKind, silent, 30));
    for (int32_t wait = 0; wait < 1000 && silentScope->getRenderCount() == rendersAtTheEdit; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GT(silentScope->getRenderCount(), rendersAtTheEdit) << "the scope took the edit";
    const int32_t rendersBefore = silentScope->getRenderCount();
    const ReadoutReader reader = core.getDisplayReadouts().watchOscillator(silent);

    DisplayRenderMeasures m;
    renderBesideTheGui(
        core, m, Keys::kNone,
        [&] {
            open.windows.pump();
            open.editor->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        },
        kDisplayRenderSeconds, [&] { return silentScope->getRenderCount() > rendersBefore + 10; });
    open.windows.pump();
    OscillatorDisplayValues published;
    ASSERT_TRUE(core.getDisplayReadouts().readOscillator(silent, published));
    std::cout << "with the scope of a silent oscillator whose variation moves, the audio thread: " << m.fadedBlocks
              << " of " << m.blocks << " blocks faded, " << m.takesElsewhere
              << " holds of the processing lock elsewhere, " << m.lockWaits << " lock waits (processing "
              << m.processingWaits << ", worker " << m.workerWaits << "), " << m.allocations << " allocations; "
              << silentScope->getRenderCount() - rendersBefore << " scope renders\n";

    EXPECT_EQ(published.newestVoice, -1) << "the scope's oscillator stayed silent";
    EXPECT_GT(silentScope->getRenderCount(), rendersBefore + 10) << "the scope followed the variation";
    expectTheRenderUndisturbed(m, "the scope");
}

// The scope's looks at the engine after its edits and messages: the display row's table source,
// its copy of the oscillator's cycle and another oscillator as its FM source, with the
// oscillators silent and sounding.
TEST_F(EditorDisplaysBesideTheRender, AScopesEditsAndMessagesNeverHoldTheEngineWhileTheHostRenders)
{
    COscScopeDisplay* scope = shownScopeOf(open.editor->getFrame(), 0);
    ASSERT_NE(scope, nullptr) << "the open page shows the first oscillator's scope";
    constexpr int32_t kOscillatorKind = 3;
    auto parameter = [&](int32_t number) { return core.getModuleParameter(kOscillatorKind, 0, number); };
    auto setPlain = [&](int32_t number, double plain) {
        parameter(number)->setNormalized(parameter(number)->toNormalized(plain), 4);
    };
    ASSERT_NE(core.getOscillator(1), nullptr);
    // The display row renders from a copy of the table processor; the cycle is modulated by the
    // second oscillator.
    {
        // As a source switch makes it: while the engine is not rendering.
        Core::Threads::ScopedLock engine(core.getProcessingLock());
        core.getOscillator(0)->setWaveSourceKind(1);
    }
    setPlain(32, 0.0);
    setPlain(31, 0.6);
    setPlain(33, double(COscScopeDisplay::kFirstOscillatorShape + 1));
    ASSERT_EQ(int32_t(parameter(33)->fromNormalized(parameter(33)->getNormalized()) + 0.02),
              COscScopeDisplay::kFirstOscillatorShape + 1);

    const char* const messages[] = {Notify::OscSampleChanged, Notify::OSCSpectrumChanged, Notify::PresetChanged,
                                    Notify::OscFreeformChanged};
    struct RunCase {
        const char* name;
        Keys played;
    } const runs[] = {{"silent", Keys::kNone}, {"sounding", Keys::kChords}};
    for (const RunCase& run : runs) {
        SCOPED_TRACE(run.name);
        const int32_t rendersBefore = scope->getRenderCount();
        int32_t edits = 0;
        DisplayRenderMeasures m;
        renderBesideTheGui(core, m, run.played, [&] {
            // An edit of a watched knob or a message, in turn.
            if (edits % 2 == 0) {
                setPlain(131, (edits / 2) % 2 == 0 ? 0.3 : 0.7);
                scope->updateFromParameter(parameter(131));
            } else {
                scope->notify(nullptr, messages[(edits / 2) % 4]);
            }
            ++edits;
            open.windows.pump();
            open.editor->idle();
            // About one edit for each look the scope's tick can take.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }, kDisplayRenderSeconds, [&] { return scope->getRenderCount() - rendersBefore > edits / 4; });
        open.windows.pump();
        const int32_t renders = scope->getRenderCount() - rendersBefore;
        std::cout << "with " << edits << " edits and messages on a " << run.name
                  << " oscillator's scope, the audio thread: " << m.fadedBlocks << " of " << m.blocks
                  << " blocks faded, " << m.takesElsewhere << " holds of the processing lock and "
                  << m.workerTakesElsewhere << " of the worker lock elsewhere, " << m.lockWaits
                  << " lock waits, " << m.allocations << " allocations; " << renders << " scope renders\n";

        EXPECT_GT(renders, edits / 4) << "the scope took the edits";
        expectNoHoldsWhileRendering(m, m.workerTakesElsewhere, "the scope, of the worker,");
        expectTheRenderUndisturbed(m, "the scope");
    }
    setPlain(33, 0.0);
    setPlain(31, 0.0);
}

TEST_F(EditorDisplaysBesideTheRender, KeyRangeEditsOnATranceGateTabNeverMakeABlockFindTheEngineHeld)
{
    auto* page = dynamic_cast<Merra::CTranceGateContainer*>(open.editor->pages.tranceGatePage);
    ASSERT_NE(page, nullptr);
    Merra::CSingleTGTab* tab = page->getTab(0);
    ASSERT_NE(tab, nullptr);
    Merra::CMidiKeySelector* start = tab->getStartKeySelector();
    Merra::CMidiKeySelector* end = tab->getEndKeySelector();
    ASSERT_NE(start, nullptr);
    ASSERT_NE(end, nullptr);

    DisplayRenderMeasures m;
    // The selectors' notes change on the GUI thread, one end after the other.
    int32_t edits = 0;
    renderBesideTheGui(core, m, Keys::kChords, [&] {
        start->setNote(24 + edits % 24);
        tab->valueChanged(start);
        end->setNote(72 + edits % 36);
        tab->valueChanged(end);
        ++edits;
        open.windows.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    std::cout << "with " << edits << " key-range edits on a trance gate tab, the audio thread: " << m.fadedBlocks
              << " of " << m.blocks << " blocks faded, " << m.takesElsewhere
              << " holds of the processing lock elsewhere, " << m.lockWaits << " lock waits, " << m.allocations
              << " allocations\n";

    expectTheRenderUndisturbed(m, "a key-range edit");
    // The last edit reaches the gate with the next block.
    enginetest::TrafficBlocks host(kDisplayBlock);
    host.render(core);
    const CTranceGateModule* gate = core.getDispatcher()->getTranceGateModule(0);
    EXPECT_EQ(gate->getStartNote(), start->getNote());
    EXPECT_EQ(gate->getEndNote(), end->getNote());
}

TEST_F(EditorDisplaysBesideTheRender, OnScreenKeysNeverMakeABlockFindTheEngineHeld)
{
    DisplayRenderMeasures m;
    // The on-screen keyboard's path: a key pressed on the GUI thread, released at the next pass.
    int32_t presses = 0;
    int32_t held = -1;
    renderBesideTheGui(core, m, Keys::kChords, [&] {
        if (held >= 0) {
            core.releaseKeyboardNote(held);
            held = -1;
        } else {
            held = 96 + presses % 12;
            core.playKeyboardNote(held, 0.7f);
            ++presses;
        }
        open.windows.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }, kDisplayRenderSeconds, [&] { return presses > 100; });
    std::cout << "with " << presses << " on-screen key presses, the audio thread: " << m.fadedBlocks << " of "
              << m.blocks << " blocks faded, " << m.takesElsewhere << " holds of the processing lock elsewhere, "
              << m.lockWaits << " lock waits, " << m.allocations << " allocations\n";

    EXPECT_GT(presses, 100);
    expectTheRenderUndisturbed(m, "an on-screen key");
}

TEST_F(EditorDisplaysBesideTheRender, OnScreenKeyboardsMadeAndClosedNeverMakeABlockFindTheEngineHeld)
{
    // A keyboard made and closed on the GUI thread while the render's note paths tell the
    // linked one of every chord: a window opened and closed, a skin switched.
    Merra::CMidiKeys::CInfo info;
    info.rect = Merra::CRect(0, 0, 600, 60);
    info.core = &core;
    info.heightOfOne = 60;
    info.startKey = 24;
    info.numKeys = 85;
    DisplayRenderMeasures m;
    int32_t keyboards = 0;
    int32_t heldSeen = 0;
    renderBesideTheGui(core, m, Keys::kChords, [&] {
        Merra::CMidiKeys* keys = info.create();
        EXPECT_EQ(core.getKeyboardDisplay(), keys);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int32_t note = 36; note < 36 + 12 + 7 * kDisplayChordVoices; ++note)
            if (keys->isKeyOn(0, note))
                ++heldSeen;
        keys->forget();
        EXPECT_EQ(core.getKeyboardDisplay(), nullptr);
        ++keyboards;
        open.windows.pump();
    }, kDisplayRenderSeconds, [&] { return keyboards > 100 && heldSeen > 0; });
    std::cout << "with " << keyboards << " on-screen keyboards made and closed, the audio thread: " << m.fadedBlocks
              << " of " << m.blocks << " blocks faded, " << m.takesElsewhere
              << " holds of the processing lock elsewhere, " << m.lockWaits << " lock waits, " << m.allocations
              << " allocations\n";

    EXPECT_GT(keyboards, 100);
    EXPECT_GT(heldSeen, 0) << "the keyboards showed the chords the render played";
    expectTheRenderUndisturbed(m, "a keyboard made or closed");
}

namespace {

// A drag on the gate's display: down on a step, up and down its column, up again. Every move
// writes the display's table back to the gate.
void dragGateStep(Merra::CTranceGateDisplay& display, int32_t step, int32_t moves)
{
    const Merra::CRect& column = display.getStep(step).column;
    const double x = std::floor(0.5 * (column.left + column.right));
    auto at = [&](double fraction) { return Merra::CPoint(x, std::floor(column.top + fraction * column.getHeight())); };
    Merra::CPoint where = at(0.5);
    display.onMouseDown(where, Merra::kLButton);
    for (int32_t m = 0; m < moves; ++m) {
        where = at(0.1 + 0.8 * double(m % 9) / 8.0);
        display.onMouseMoved(where, Merra::kLButton);
    }
    display.onMouseUp(where, Merra::kLButton);
}

bool gateTableIsTheDisplays(const Merra::CTranceGateDisplay& display, const CTranceGateEngine& gate, int32_t steps)
{
    for (int32_t i = 0; i < steps; ++i) {
        const TranceGateStep shown = display.getStep(i).step;
        const TranceGateStep held = loadTranceGateStep(gate.stepsLeft[i]);
        if (shown.on != held.on || shown.level != held.level || shown.tie != held.tie)
            return false;
    }
    return true;
}

}  // namespace

TEST_F(EditorDisplaysBesideTheRender, TheWavetableEnvelopePageAndATranceGateDragNeverMakeABlockFindTheEngineHeld)
{
    // The envelope drives the voices' table position, its sequencer shows its steps.
    CEnvelopeSequencer* sequencer = core.getOscillator(0)->envSequencer.get();
    ASSERT_NE(sequencer, nullptr);
    sequencer->setParameter(10, 1.0f);
    sequencer->setParameter(9, 1.0f);
    Merra::CFrame frame(Merra::CRect(0, 0, 800, 600), nullptr, nullptr);
    auto* envelopePage = new Merra::CWavetableEnvelopeContainer(Merra::CRect(0, 0, 762, 320), &frame, &core, 0);
    frame.addView(envelopePage);
    Merra::CTranceGateDisplay* gateDisplay = nullptr;
    {
        // The page's timer ticks from here on: the GUI thread changes it under the frame's lock,
        // as its events do.
        Merra::CFrameLock lock(&frame);
        envelopePage->setOscillator(0);
        gateDisplay = new Merra::CTranceGateDisplay(Merra::CRect(0, 330, 600, 530), &frame, &core, 0);
        frame.addView(gateDisplay);
    }
    const int32_t gateSteps = gateDisplay->getStepCount();
    ASSERT_GT(gateSteps, 1);

    DisplayRenderMeasures m;
    std::atomic<bool> counting{false};
    std::atomic<bool> rendered{false};
    std::atomic<bool> marked{false};
    std::thread audio([&] {
        renderAtBlockPace(core, m, Keys::kChords, &counting, kDisplayRenderSeconds, &marked);
        rendered = true;
    });
    while (!counting.load() && !rendered.load())
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    // The page's position timer ticks on the GUI timer thread, under the frame's lock; the GUI
    // thread paints the page (the shape editor's flip, the step previews) and drags the gate's
    // steps.
    displaytest::AggCanvas canvas(800, 600);
    int32_t paints = 0;
    int32_t drags = 0;
    int32_t markedVoices = 0;
    while (!rendered.load()) {
        {
            Merra::CFrameLock lock(&frame);
            envelopePage->drawRect(canvas.context(), envelopePage->getViewSize());
            gateDisplay->drawRect(canvas.context(), gateDisplay->getViewSize());
            if (envelopePage->getShownVoice() >= 0) {
                ++markedVoices;
                marked.store(true, std::memory_order_relaxed);
            }
        }
        ++paints;
        dragGateStep(*gateDisplay, 1 + drags % (gateSteps - 1), 6);
        ++drags;
        open.windows.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    audio.join();
    std::cout << "with the wavetable envelope page shown (" << paints << " paints) and " << drags
              << " drags on a trance gate, the audio thread: " << m.fadedBlocks << " of " << m.blocks
              << " blocks faded, " << m.takesElsewhere << " holds of the processing lock elsewhere, " << m.lockWaits
              << " lock waits, " << m.allocations << " allocations\n";

    EXPECT_EQ(m.notFinite, 0);
    EXPECT_GT(markedVoices, 0) << "the page's marks followed the sounding voices";
    expectNoHoldsWhileRendering(m, m.takesElsewhere, "the page or the drags");
    EXPECT_EQ(m.fadedBlocks, 0) << "blocks that found the engine held";
    EXPECT_EQ(m.lockWaits, 0) << "lock waits on the audio thread";
    EXPECT_EQ(m.allocations, 0) << "operator new on the audio thread";
    // The last drag's table reaches the gate with the next block.
    enginetest::TrafficBlocks host(kDisplayBlock);
    host.render(core);
    const CTranceGateEngine& gate = core.getDispatcher()->getTranceGateModule(0)->getEngine();
    EXPECT_LT(loadTranceGateStep(gate.stepsLeft[1]).level, 0.9f) << "the drags reached the gate";
    EXPECT_TRUE(gateTableIsTheDisplays(*gateDisplay, gate, gateSteps))
        << "the gate plays the steps the display shows";
    frame.removeView(envelopePage, true);
    frame.removeView(gateDisplay, true);
}

namespace {

// One step of an edit on the pattern display: a step's event moved in velocity and row on the
// display's own copy, which is then handed over, as each move of a drag does.
void editArpStep(Merra::CPatternArpDisplay& display, int32_t step, int32_t round)
{
    display.followSequence();
    if (ArpPatternEvent* event = CArpSequence::findEventIn(*display.shownList(), float(step), true)) {
        event->velocity = 0.1f + 0.1f * float(round % 8);
        event->arp_octave = round % 3 - 1;
        event->note = 12 * event->arp_octave;
    }
    display.handOverShownPattern();
}

// Whether the arpeggiator's pattern holds what the display shows, event by event.
bool patternIsTheDisplays(const CArpSequence& sequence, const std::vector<ArpPatternEvent*>& shown)
{
    const CArpSequence::EventList& held = sequence.getEvents(0);
    if (held.size() != shown.size())
        return false;
    for (size_t i = 0; i < held.size(); ++i)
        if (held[i]->id != shown[i]->id || held[i]->velocity != shown[i]->velocity ||
            held[i]->arp_octave != shown[i]->arp_octave || held[i]->length != shown[i]->length)
            return false;
    return true;
}

}  // namespace

TEST_F(EditorDisplaysBesideTheRender, ArpeggiatorPatternEditsAndTheirUndoNeverMakeABlockFindTheEngineHeld)
{
    // The chords play through arpeggiator 0, over a pattern with an event on every step.
    route_t* route = findRouteEntry(kRouteArpeggiator, core.getPresetHolder()->oscRouteTable[0]);
    ASSERT_NE(route, nullptr);
    route->index = 0;
    route->flag.on = 1;
    core.getDispatcher()->rebuildRoutingTable();
    Merra::CFrame frame(Merra::CRect(0, 0, 782, 400), nullptr, nullptr);
    auto* panel = new Merra::CViewContainer(Merra::CRect(0, 0, 782, 400), &frame);
    frame.addView(panel);
    Merra::CPatternArpDisplay* display = Merra::createArpPatternDisplay(&frame, &core, 0, panel);
    ASSERT_NE(display, nullptr);
    CArpSequence& sequence = *display->getSequence();
    display->refresh();
    const int32_t steps = display->getStepCount();
    ASSERT_GT(steps, 1);
    for (int32_t step = 0; step < steps; ++step)
        sequence.addEvent(0, double(step), 1.0, 0, 1.0f);
    display->refresh();
    ASSERT_EQ(display->shownList()->size(), size_t(steps));
    display->computeLayout();
    ASSERT_GT(display->stepPitch, 0.0f) << "the display is laid out";
    ASSERT_GT(display->gridRect.getHeight(), 0.0);

    DisplayRenderMeasures m;
    int32_t drags = 0;
    renderBesideTheGui(core, m, Keys::kChords, [&] {
        for (int32_t move = 0; move < 6; ++move)
            editArpStep(*display, drags % steps, drags + move);
        ++drags;
        open.windows.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }, kDisplayRenderSeconds, [&] { return drags > 100; });
    std::cout << "with " << drags << " six-step edits on an arpeggiator's pattern, the audio thread: " << m.fadedBlocks << " of "
              << m.blocks << " blocks faded, " << m.takesElsewhere << " holds of the processing lock elsewhere, "
              << m.lockWaits << " lock waits, " << m.allocations << " allocations\n";

    EXPECT_GT(drags, 100);
    expectTheRenderUndisturbed(m, "a pattern edit");
    // The last drag reaches the arpeggiator with the next block.
    enginetest::TrafficBlocks host(kDisplayBlock);
    host.render(core);
    EXPECT_TRUE(patternIsTheDisplays(sequence, *display->shownList())) << "the arpeggiator plays what the display shows";
    bool moved = false;
    for (const ArpPatternEvent* event : sequence.getEvents(0))
        moved = moved || event->velocity < 0.9f || event->arp_octave != 0;
    EXPECT_TRUE(moved) << "the drags reached the pattern";
    frame.removeView(panel, true);

    // The drags' undo steps undone and redone, all of them at a time, beside the render: each
    // puts the four lists back with the next block, whole.
    struct Shown {
        int64_t id;
        float velocity;
        int32_t octave;
        bool operator==(const Shown&) const = default;
    };
    const auto shownPattern = [&sequence] {
        std::vector<Shown> out;
        for (const ArpPatternEvent* event : sequence.getEvents(0))
            out.push_back({event->id, event->velocity, event->arp_octave});
        return out;
    };
    // Steps recorded as the display records a press: the four lists before and after, from
    // copies; each step moves one more event's velocity.
    const std::vector<Shown> before = shownPattern();
    CUndoManager& undo = *core.getUndoManager();
    undo.clear();
    CArpSequence::PatternLists copies;
    sequence.copyPatterns(copies);
    for (int32_t step = 0; step < 8; ++step) {
        ArpPatternUndoRecord* record = core.getUndoHandler()->beginArpPatternEdit(0, copies);
        ASSERT_NE(record, nullptr);
        copies[0][size_t(step)]->velocity = 0.05f;
        ASSERT_NE(core.getUndoHandler()->endArpPatternEdit(0, record, copies, "Arp. pattern edit"), nullptr);
    }
    for (CArpSequence::EventList& list : copies)
        for (ArpPatternEvent* event : list)
            event->destroy(true);
    std::vector<Shown> edited = before;
    for (int32_t step = 0; step < 8; ++step)
        for (Shown& shown : edited)
            if (shown.id == sequence.getEvents(0)[size_t(step)]->id)
                shown.velocity = 0.05f;
    const int32_t last = undo.getCurrentIndex();
    ASSERT_EQ(last, 7);
    DisplayRenderMeasures undone;
    int32_t rounds = 0;
    renderBesideTheGui(core, undone, Keys::kChords, [&] {
        undo.undoToStep(0);
        open.windows.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (int32_t step = 0; step <= last; ++step)
            undo.applyStep(step);
        open.windows.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++rounds;
    }, kUndoRoundsRenderSeconds, [&] { return rounds > 10; });
    std::cout << "with " << rounds << " rounds of undoing and redoing " << last + 1
              << " pattern edits, the audio thread: " << undone.fadedBlocks << " of " << undone.blocks
              << " blocks faded, " << undone.takesElsewhere << " holds of the processing lock elsewhere, "
              << undone.lockWaits << " lock waits, " << undone.allocations << " allocations\n";
    EXPECT_GT(rounds, 10);
    expectTheRenderUndisturbed(undone, "an undo or redo");
    host.render(core);
    EXPECT_EQ(shownPattern(), edited) << "the last redo is what the arpeggiator holds after the next block";
    undo.undoToStep(0);
    // Still counted as rendering after the undo, so also during it; a stall of this thread past
    // the wait for the next block makes the host count as stopped, and the undo then goes in
    // at once.
    if (core.isHostRendering())
        EXPECT_EQ(shownPattern(), edited) << "not before the next block";
    else
        std::cout << "the test's thread stalled before the undo: the host counted as stopped\n";
    host.render(core);
    EXPECT_EQ(shownPattern(), before) << "undoing every step gives the pattern back, whole, with the next block";
}
