// The render at a host's block pace while the open editor shows the granular page (its envelope
// editor and sample view with the running grains) or the drum-kit pages (the slots' play
// cursors and the sequencer's grid with its play line), their ticks and paints running as the
// GUI timer and the GUI thread drive them. The views follow what plays without holding the
// engine: no other thread takes the processing lock meanwhile, no block fades out for one, and
// the audio thread neither waits for a lock nor allocates.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "framework/MidiRecord.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/drumkit/CDrumKitSlotView.h"
#include "source/editor/drumseq/CDrumKitSequencerView.h"
#include "source/editor/granular/CGranularEditorContainer.h"
#include "source/editor/granular/CGranularEnvelopeContainer.h"
#include "source/editor/granular/CGranularEnvelopeDisplay.h"
#include "source/editor/granular/CGranularSampleOverlay.h"
#include "source/editor/granular/CGranularSampleZoomView.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/HeldBlockFade.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/files/WavWriter.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/AllocationCounter.h"
#include "support/DisplayCanvas.h"
#include "support/TestSupport.h"
#include "support/editor/OpenCoreEditor.h"
#include "support/engine/DrumKitSamples.h"
#include "support/engine/HostTrafficRig.h"
#include "support/locks/CountingLock.h"

namespace {

constexpr int32_t kPageBlock = 256;
constexpr int32_t kPageBlocksPerSecond = 44100 / kPageBlock;

// What a render beside a shown page met.
struct PageRenderCounts {
    int32_t blocks = 0;
    int32_t fadedBlocks = 0;
    int64_t notFinite = 0;
    int64_t lockWaits = -1;
    int64_t holdsElsewhere = -1;
    long allocations = -1;
};

// A block that sounded up to its start and is silent past the fade: the engine was held.
bool cutOffAfterSound(const enginetest::TrafficBlocks& host, bool soundedBefore)
{
    if (!soundedBefore)
        return false;
    for (int32_t c = 0; c < 2; ++c)
        for (size_t i = HeldBlockFade::kFadeFrames; i < size_t(kPageBlock); ++i)
            if (host.channel(c)[i] != 0.0f)
                return false;
    return true;
}

bool endsSounding(const enginetest::TrafficBlocks& host)
{
    return host.channel(0)[size_t(kPageBlock - 1)] != 0.0f || host.channel(1)[size_t(kPageBlock - 1)] != 0.0f;
}

// The audio thread: blocks at a host's pace (it sleeps between them), each after the keys that
// `play` puts in for it. Before the count, a quarter of a second lets the voices start; the
// blocks after it are rendered at the same pace but not counted, and go on, for at most 20 s
// more, until the GUI thread has seen what the test waits for (a loaded machine may run the
// views' ticks late).
void renderPageBlocks(CQuorvel& core, int32_t countedBlocks, int32_t laterBlocks,
                      const std::function<void(int32_t, Ostra::MidiList&)>& play, PageRenderCounts& counts,
                      const std::atomic<bool>& seen)
{
    using Clock = std::chrono::steady_clock;
    enginetest::TrafficBlocks host(kPageBlock);
    Ostra::MidiList keys;
    keys.reserve(64);
    const auto blockTime = std::chrono::microseconds(1000000 * kPageBlock / 44100);
    auto due = Clock::now();
    const auto renderWith = [&](int32_t block) {
        keys.clear();
        play(block, keys);
        if (!keys.empty())
            core.processMidi(keys);
        return host.render(core);
    };
    for (int32_t b = 0; b < kPageBlocksPerSecond / 4; ++b)
        renderWith(-1 - b);
    const testsupport::LockWaitCounter waits;
    const testsupport::LockTakeCounter holds(core.getProcessingLock());
    bool sounded = endsSounding(host);
    {
        testsupport::AllocationCounter allocations(testsupport::AllocationCounter::Threads::kThisOne);
        due = Clock::now();
        for (int32_t b = 0; b < countedBlocks; ++b) {
            std::this_thread::sleep_until(due);
            due += blockTime;
            counts.notFinite += renderWith(b);
            ++counts.blocks;
            counts.fadedBlocks += cutOffAfterSound(host, sounded) ? 1 : 0;
            sounded = endsSounding(host);
        }
        counts.allocations = allocations.count();
    }
    counts.holdsElsewhere = holds.count();
    counts.lockWaits = waits.count();
    const int32_t lastBlock = countedBlocks + laterBlocks + 20 * kPageBlocksPerSecond;
    for (int32_t b = countedBlocks;
         b < countedBlocks + laterBlocks || (!seen.load(std::memory_order_relaxed) && b < lastBlock); ++b) {
        std::this_thread::sleep_until(due);
        due += blockTime;
        counts.notFinite += renderWith(b);
    }
}

template <class View>
void collectShown(Merra::CView* view, std::vector<View*>& found)
{
    if (auto* match = dynamic_cast<View*>(view); match && match->isVisibleInHierarchy())
        found.push_back(match);
    if (auto* container = dynamic_cast<Merra::CViewContainer*>(view))
        for (int32_t i = 0; i < container->getNbViews(); ++i)
            collectShown(container->getView(i), found);
}

template <class View>
std::vector<View*> shownViews(Merra::CFrame* frame)
{
    std::vector<View*> found;
    collectShown(frame, found);
    return found;
}

bool pageHolds(const Merra::CView* page, const Merra::CView* view)
{
    for (const Merra::CView* v = view; v; v = v->getParentView())
        if (v == page)
            return true;
    return false;
}

// Selects the first tab whose entry matches; false when none does.
bool selectTabWhere(CDynamicTabView* tabs, const std::function<bool(const CDynamicTabView::TabEntry&)>& matches)
{
    if (!tabs)
        return false;
    const std::vector<CDynamicTabView::TabEntry*> order = tabs->getOrder();
    for (size_t position = 0; position < order.size(); ++position)
        if (matches(*order[position])) {
            tabs->selectTab(int32_t(position));
            return true;
        }
    return false;
}

bool selectModuleTab(CQuorvelEditor& editor, int32_t moduleType)
{
    return selectTabWhere(editor.pages.oscillatorTabs, [moduleType](const CDynamicTabView::TabEntry& entry) {
        return entry.module && entry.module->getModuleType() == moduleType;
    });
}

bool selectCentreTabShowing(CQuorvelEditor& editor, const Merra::CView* view)
{
    return selectTabWhere(editor.pages.centerTabs,
                          [view](const CDynamicTabView::TabEntry& entry) { return pageHolds(entry.page, view); });
}

// The GUI thread's part while the audio thread renders: the window loop and the host's idle
// every 2 ms, and `paint` under the frame lock as a window's paint runs, at 60 per second.
void runGuiBeside(testsupport::OpenCoreEditor& open, const std::atomic<bool>& rendered, const std::function<void()>& paint)
{
    using Clock = std::chrono::steady_clock;
    Merra::CFrame* frame = open.editor->getFrame();
    auto nextPaint = Clock::now();
    while (!rendered.load()) {
        open.windows.pump();
        open.editor->idle();
        if (Clock::now() >= nextPaint) {
            nextPaint = Clock::now() + std::chrono::microseconds(1000000 / 60);
            Merra::CFrameLock lock(frame);
            paint();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    open.windows.pump();
}

void reportPageRender(const char* page, const PageRenderCounts& counts)
{
    std::cout << "beside the " << page << ": " << counts.fadedBlocks << " of " << counts.blocks << " blocks faded, "
              << counts.holdsElsewhere << " holds of the processing lock elsewhere, " << counts.lockWaits
              << " lock waits, " << counts.allocations << " allocations on the audio thread\n";
}

void expectTheRenderWasNeverHeld(const PageRenderCounts& counts)
{
    EXPECT_EQ(counts.notFinite, 0);
    EXPECT_EQ(counts.holdsElsewhere, 0) << "a view held the engine while the host rendered";
    EXPECT_EQ(counts.fadedBlocks, 0) << "blocks that found the engine held by a view";
    EXPECT_EQ(counts.lockWaits, 0) << "lock waits on the audio thread";
    EXPECT_EQ(counts.allocations, 0) << "operator new on the audio thread";
}

Ostra::MidiRecord keyRecord(uint8_t status, int32_t key, int32_t velocity)
{
    Ostra::MidiRecord record;
    record.bytes[0] = status;
    record.bytes[1] = uint8_t(key);
    record.bytes[2] = uint8_t(velocity);
    return record;
}

// A granular patch: oscillator 0 plays a second of a sine as grains.
void makeGranularPatch(CQuorvel& core, const std::filesystem::path& folder)
{
    std::vector<float> left(44100), right(44100);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = 0.5f * float(std::sin(6.283185307 * double(i) / 100.0));
    float* channels[2] = {left.data(), right.data()};
    const std::string wav = (folder / "grains.wav").string();
    Core::writeWavStereo16(wav.c_str(), channels, 44100, 44100.0f, nullptr, 0);
    ASSERT_EQ(core.getPresetHolder()->loadOscillatorSample(0, wav.c_str(), 0, -1, -1, 3).code, 0);
    core.getOscillator(0)->setGeneratorMode(2);
}

// A drum patch: the oscillators off, four slots of sine, and the sequencer hitting them on each
// sixteenth while a trigger key is held.
void makeDrumPatch(CQuorvel& core)
{
    for (int32_t i = 0; i < CModuleDispatcher::kNumOscillators; ++i)
        if (COscillator* oscillator = core.getOscillator(i))
            oscillator->setActive(false);
    for (int32_t slot = 0; slot < 4; ++slot)
        core.getDrumKitModule()->setSlotSample(slot, enginetest::sineDrumSample(0.3f, 22050));
    core.setDrumKitRouteFlag(true);
    CDrumKitSequencer& sequencer = *core.getDrumKitSequencer();
    for (int32_t step = 0; step < 16; ++step)
        sequencer.addEvent(0.25 * step, step % 4, 1.0f);
}

}  // namespace

TEST(SamplePagesBesideTheRender, TheGranularPageFollowsTheGrainsWithoutHoldingTheEngine)
{
    testsupport::OpenCoreEditor open;  // this thread is the GUI thread
    CQuorvel& core = *open.core;
    core.setSampleRate(44100.0);
    core.setBlockSize(kPageBlock);
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("granular-page-render");
    makeGranularPatch(core, folder);
    Merra::CFrame* frame = open.editor->getFrame();
    ASSERT_NE(frame, nullptr);
    frame->notify(nullptr, Notify::OscSampleChanged);
    ASSERT_TRUE(selectModuleTab(*open.editor, kModuleDrumKit));
    ASSERT_TRUE(selectModuleTab(*open.editor, kModuleOscillator)) << "the granular oscillator's page again";
    ASSERT_TRUE(selectCentreTabShowing(*open.editor, open.editor->pages.granularEditor));
    if (Merra::CGranularSampleOverlay* overlay = open.editor->pages.granularOverlay) {
        overlay->setVisible(true);
        frame->bringToFront(overlay);
    }
    open.windows.pump();
    const auto envelopes = shownViews<Merra::CGranularEnvelopeContainer>(frame);
    const auto samples = shownViews<Merra::CGranularSampleZoomView>(frame);
    ASSERT_FALSE(envelopes.empty()) << "the granular page shows its envelope editor";
    ASSERT_FALSE(samples.empty()) << "and the sample with its grains";

    // A new chord every half second for three seconds, each releasing the last, counted; then two
    // seconds after the last one's release, uncounted (a silent oscillator's scope still tries
    // the engine's lock once when its voices end).
    constexpr int32_t kChordBlocks = 3 * kPageBlocksPerSecond;
    constexpr int32_t kSilentBlocks = 2 * kPageBlocksPerSecond;
    constexpr int32_t kBlocksPerChord = kPageBlocksPerSecond / 2;
    std::atomic<bool> released{false};
    const auto chordKeys = [](Ostra::MidiList& keys, int32_t chord, uint8_t status, int32_t velocity) {
        for (int32_t v = 0; v < 4; ++v)
            keys.push_back(keyRecord(status, 48 + 5 * v + 2 * (chord % 2), velocity));
    };
    const auto play = [&](int32_t block, Ostra::MidiList& keys) {
        if (block == -1)
            chordKeys(keys, 0, 0x90, 100);
        if (block <= 0 || block > kChordBlocks || block % kBlocksPerChord != 0)
            return;
        const int32_t chord = block / kBlocksPerChord;
        chordKeys(keys, chord - 1, 0x80, 0);
        if (block < kChordBlocks)
            chordKeys(keys, chord, 0x90, 100);
        else
            released = true;
    };
    // The test's own look at the voices below.
    const ReadoutReader voiceReader = core.getDisplayReadouts().watchOscillator(0);
    PageRenderCounts counts;
    std::atomic<bool> rendered{false};
    std::atomic<bool> markerGone{false};
    std::thread audio([&] {
        renderPageBlocks(core, kChordBlocks, kSilentBlocks, play, counts, markerGone);
        rendered = true;
    });
    // The grains the views showed; once the voices have ended, whether the envelope's marker goes.
    int32_t mostGrains = 0;
    bool markerSet = false;
    bool markerWent = false;
    Merra::CGranularEnvelopeDisplay* envelope = envelopes.front()->getDisplay();
    displaytest::AggCanvas canvas(1200, 400);
    runGuiBeside(open, rendered, [&] {
        for (Merra::CGranularSampleZoomView* view : samples) {
            view->draw(canvas.context());
            mostGrains = std::max(mostGrains, view->getGrainCount());
        }
        OscillatorDisplayValues published;
        const bool voicesEnded = released.load() && core.getDisplayReadouts().readOscillator(0, published) &&
                                 published.newestVoice < 0;
        if (voicesEnded && !markerSet && envelope) {
            envelope->setPlayPosition(1, 0.5f);
            markerSet = true;
        } else if (markerSet && envelope && envelope->playIndex == -1) {
            markerWent = true;
            markerGone.store(true, std::memory_order_relaxed);
        }
    });
    audio.join();
    reportPageRender("granular page", counts);
    std::error_code error;
    std::filesystem::remove_all(folder, error);

    EXPECT_GT(mostGrains, 0) << "the sample view showed the newest voice's grains";
    EXPECT_LE(mostGrains, Merra::CGranularSampleZoomView::kMaxGrains);
    ASSERT_TRUE(markerSet) << "the voices ended while the host rendered";
    EXPECT_TRUE(markerWent) << "the envelope's marker goes once no voice sounds";
    expectTheRenderWasNeverHeld(counts);
}

TEST(SamplePagesBesideTheRender, TheDrumKitPagesFollowThePlayingKitWithoutHoldingTheEngine)
{
    testsupport::OpenCoreEditor open;  // this thread is the GUI thread
    CQuorvel& core = *open.core;
    core.setSampleRate(44100.0);
    core.setBlockSize(kPageBlock);
    makeDrumPatch(core);
    Merra::CFrame* frame = open.editor->getFrame();
    ASSERT_NE(frame, nullptr);
    frame->notify(nullptr, Notify::DrumSamplesChanged);
    frame->notify(nullptr, Notify::DrumSequenceChanged);
    ASSERT_TRUE(selectModuleTab(*open.editor, kModuleDrumKit));
    ASSERT_TRUE(selectCentreTabShowing(*open.editor, open.editor->pages.drumSequencerPage));
    open.windows.pump();
    const auto slots = shownViews<Merra::CDrumKitSampleView>(frame);
    const auto grids = shownViews<Merra::CDrumKitSequencerView>(frame);
    ASSERT_FALSE(slots.empty()) << "the drum kit page shows its slots' waveforms";
    ASSERT_FALSE(grids.empty()) << "and the sequencer page its grid";

    // The trigger key held for the whole render.
    const auto play = [](int32_t block, Ostra::MidiList& keys) {
        if (block == -1)
            keys.push_back(keyRecord(0x90, 36, 110));
    };
    PageRenderCounts counts;
    std::atomic<bool> rendered{false};
    std::atomic<bool> followed{false};
    std::thread audio([&] {
        renderPageBlocks(core, 3 * kPageBlocksPerSecond, 0, play, counts, followed);
        rendered = true;
    });
    float furthestCursor = -1.0f;
    int32_t cursorChanges = 0;
    std::vector<float> lastCursors(slots.size(), -1.0f);
    bool gridPlayed = false;
    std::vector<float> playLines;
    displaytest::AggCanvas canvas(1200, 400);
    runGuiBeside(open, rendered, [&] {
        for (size_t i = 0; i < slots.size(); ++i) {
            const float cursor = slots[i]->getPlayPosition();
            furthestCursor = std::max(furthestCursor, cursor);
            cursorChanges += cursor != lastCursors[i] ? 1 : 0;
            lastCursors[i] = cursor;
        }
        for (Merra::CDrumKitSequencerView* grid : grids) {
            grid->draw(canvas.context());
            gridPlayed = gridPlayed || grid->isPlaying();
            if (grid->isPlaying() && (playLines.empty() || playLines.back() != grid->getPlayPosition()))
                playLines.push_back(grid->getPlayPosition());
        }
        if (furthestCursor > 0.0f && cursorChanges > 16 && gridPlayed && playLines.size() > size_t(4))
            followed.store(true, std::memory_order_relaxed);
    });
    audio.join();
    reportPageRender("drum kit pages", counts);

    EXPECT_GT(furthestCursor, 0.0f) << "the slots' cursors followed the hits";
    EXPECT_GT(cursorChanges, 16) << "the cursors moved with the hits";
    EXPECT_TRUE(gridPlayed) << "the grid knew the sequencer played";
    EXPECT_GT(playLines.size(), size_t(4)) << "and its play line moved";
    const auto patternLength = float(core.getDrumKitSequencer()->getPatternLength());
    for (float line : playLines) {
        EXPECT_GE(line, 0.0f);
        EXPECT_LT(line, patternLength);
    }
    expectTheRenderWasNeverHeld(counts);
}
