// The host's state restore through the core: beginSetChunk, setChunk and endSetChunk around the
// preset holder's load, what the editor and the host hear of it, and what the engine renders.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "CoreProcessTestSupport.h"
#include "framework/OstraCallback.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CMidi2ParameterHandler.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/presets/CorePresetModules.h"
#include "support/editor/RecordingEditorLayer.h"
#include "support/engine/DispatcherCalls.h"

using namespace enginetest;

namespace {

// Module kind that ampVolume hands to getModuleParam, so the tests below reach one and the same
// amplifier parameter.
constexpr int32_t kKindAmp = 6;

// The host side: every automate call, and whether the core was still loading at the time.
struct RecordingHost : Ostra::OstraCallback {
    // The loading flag is read inside the callback itself. A test that looks at the list
    // afterwards can still tell whether a value went out before or after the load ended.
    struct Call {
        int32_t index;
        float value;
        bool loading;
    };
    // Null until the body of Instance's constructor sets it. A call made while the core is being
    // constructed is therefore recorded with loading false.
    CQuorvel* core = nullptr;
    // Guards calls, because a restore may publish from another thread, as in the background load
    // test.
    std::mutex lock;
    std::vector<Call> calls;

    void automate(int32_t hostIndex, float normalized) override
    {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back({hostIndex, normalized, core && core->isLoading()});
    }
    // Hands over the calls so far and leaves the list empty. Tests also call it just to drop
    // earlier calls before the step they measure.
    std::vector<Call> take()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<Call> taken;
        taken.swap(calls);
        return taken;
    }
};

// An instance as a host holds it, with its editor open.
struct Instance {
    Instance()
    {
        host.core = core.get();
        core->getEditor()->open(&parent);
    }
    // The destructor body runs before the members are destroyed, so the editor closes while the
    // core still exists.
    ~Instance() { core->getEditor()->close(); }

    CQuorvelEditor& editor() { return *core->getQuorvelEditor(); }
    CQuorvelParam* ampVolume() { return core->getModuleParam(kKindAmp, 0, 0); }
    // Copies the bytes out of the core's pointer, so the blob stays usable after later calls on
    // this instance.
    std::vector<uint8_t> chunk()
    {
        void* data = nullptr;
        const int32_t size = core->getChunk(&data);
        return {static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size};
    }
    // The whole sequence as one step. Tests that look at the state between the calls make them one
    // by one instead.
    void restore(const std::vector<uint8_t>& blob)
    {
        core->beginSetChunk();
        core->setChunk(blob.data(), static_cast<int32_t>(blob.size()));
        core->endSetChunk();
    }
    // The main pair's level of key 60 held over 30 blocks of 256, the first 10 left out.
    double noteLevel()
    {
        // The note is left held through all 30 blocks and is released only after the last one, so
        // no release tail enters the measurement.
        Ostra::MidiList on{midi(0, 0x90, 60, 100)};
        core->processMidi(on);
        HostBlocks blocks(256);
        std::vector<float> out;
        for (int32_t b = 0; b < 30; ++b) {
            blocks.process(*core, 256);
            // Blocks 10 to 29 are kept, 20 * 256 = 5120 samples. The first 2560 frames, where the
            // note sets in, don't count towards the level.
            if (b >= 10)
                out.insert(out.end(), blocks.channel(0).begin(), blocks.channel(0).begin() + 256);
        }
        Ostra::MidiList off{midi(0, 0x80, 60, 0)};
        core->processMidi(off);
        double sum = 0.0;
        for (float x : out)
            sum += double(x) * x;
        return std::sqrt(sum / double(out.size()));
    }

    // Must stay declared before core. The core receives this address while it is constructed, and
    // members are destroyed in reverse order, so the host outlives it.
    RecordingHost host;
    std::unique_ptr<CQuorvel> core = std::make_unique<CQuorvel>(&host);
    int32_t parent = 0;
};

// The order of the entries is itself the expectation: presetMessagesInOrder walks the array from
// front to back.
const char* const kPresetMessages[] = {
    Notify::OscRouteChanged,  Notify::FilterExternalChanged, Notify::ARPChanged,       Notify::PitchChanged,
    Notify::CHORDChanged,     Notify::OscSampleChanged,      Notify::FXBusSendChanged, Notify::SoloMuteChanged,
    Notify::DrumSamplesChanged, Notify::DrumSequenceChanged, Notify::PresetChanged,
};

// Empty when the editor heard the eleven messages, the latest of each in their order.
std::string presetMessagesInOrder(const testsupport::CallRecord& log)
{
    // Starts below every valid position, so a first message at position 0 is accepted.
    int64_t previous = -1;
    for (const char* message : kPresetMessages) {
        // Only the latest occurrence counts, so earlier repeats do no harm. With latest positions
        // 4, 9 and 7 the third message is reported as out of order.
        const int64_t at = log.lastPosition(message);
        if (at < 0)
            return std::string(message) + " missing";
        if (at <= previous)
            return std::string(message) + " out of order";
        previous = at;
    }
    return "";
}

// The tree reader's module states wait for the test: a background load held back halfway.
struct HeldBackModules : CorePresetModules {
    using CorePresetModules::CorePresetModules;
    // Signals that the load has arrived here, then blocks until the test sets release. Both
    // promises can be used once only, so one object serves a single load.
    void loadModuleStates(Core::CDataStore* store) override
    {
        entered.set_value();
        release.get_future().wait();
        CorePresetModules::loadModuleStates(store);
    }
    std::promise<void> entered;
    std::promise<void> release;
};

}  // namespace

TEST(StateChunk, BeginClearsKeysAndVoicesAndTellsTheEditorTheKeysChangedFirst)
{
    Instance instance;
    CQuorvel& core = *instance.core;
    Ostra::MidiList on{midi(0, 0x90, 60, 100), midi(0, 0x90, 67, 100)};
    core.processMidi(on);
    HostBlocks blocks(256);
    blocks.process(core, 256);
    ASSERT_EQ(core.getDispatcher()->getVoicePool()->getActiveCount(), 2);
    // The key is checked as held first. Otherwise the all-zero check after beginSetChunk would
    // also pass if the notes had never arrived.
    int32_t keys[128] = {};
    core.getHeldKeys(keys);
    ASSERT_NE(keys[60], 0);
    // Empties the log so that the positions compared below come from beginSetChunk alone.
    testsupport::editorCalls(instance.editor()).clear();

    core.beginSetChunk();
    EXPECT_EQ(core.getDispatcher()->getVoicePool()->getActiveCount(), 0);
    EXPECT_EQ(core.getDispatcher()->getHeldKeyCount(), 0);
    core.getHeldKeys(keys);
    EXPECT_TRUE(std::all_of(std::begin(keys), std::end(keys), [](int32_t k) { return k == 0; }));
    const testsupport::CallRecord& log = testsupport::editorCalls(instance.editor());
    // A message never heard has a negative position, which the comparison on the next line would
    // accept as earlier. This check rules that out.
    ASSERT_GE(log.lastPosition("postMidiStateChanged"), 0);
    EXPECT_GT(log.lastPosition(Notify::BeginSetPreset), log.lastPosition("postMidiStateChanged"));
    EXPECT_TRUE(core.isLoading());
    // No setChunk came in between, and the loading state must end all the same.
    core.endSetChunk();
    EXPECT_FALSE(core.isLoading());
}

TEST(StateChunk, SetChunkTellsTheEditorInOrderAndRevealsOnlyAnImmediateLoad)
{
    Instance instance;
    // The blob comes from the instance that takes it back, so the messages are expected even
    // though the restore brings no new values.
    const std::vector<uint8_t> blob = instance.chunk();
    // One reference serves both rounds, since clearing empties the same record it refers to.
    const testsupport::CallRecord& log = testsupport::editorCalls(instance.editor());
    // Kind 1 loads immediately, kind 0 in the background. Both must give the same ordered messages
    // and differ only in the reveal.
    for (int32_t kind : {1, 0}) {
        SCOPED_TRACE(kind);
        instance.core->getPresetHolder()->loadKind = kind;
        testsupport::editorCalls(instance.editor()).clear();
        instance.restore(blob);
        EXPECT_EQ(presetMessagesInOrder(log), "");
        EXPECT_GE(log.count("updateAllParameters"), 1);
        if (kind == 1) {
            EXPECT_EQ(log.count(Notify::RevealPresetInBrowser), 1);
            EXPECT_GT(log.lastPosition(Notify::RevealPresetInBrowser), log.lastPosition(Notify::PresetChanged));
        } else {
            EXPECT_EQ(log.count(Notify::RevealPresetInBrowser), 0);
        }
        EXPECT_GT(log.lastPosition(Notify::EndSetPreset), log.lastPosition(Notify::PresetChanged));
    }
}

TEST(StateChunk, EndPublishesEveryHostIndexOnceInOrderWhileStillSilent)
{
    Instance instance;
    CQuorvel& core = *instance.core;
    // The exact count is pinned, so adding or removing a host parameter means changing the numbers
    // in this test too.
    ASSERT_EQ(core.getNumParameters(), 1511);
    core.beginSetChunk();
    core.setChunk(nullptr, 0);
    // Drops whatever beginSetChunk and setChunk published, so the count below belongs to
    // endSetChunk alone.
    instance.host.take();
    core.endSetChunk();
    const std::vector<RecordingHost::Call> calls = instance.host.take();
    ASSERT_EQ(calls.size(), 1511u);
    for (int32_t i = 0; i < 1511; ++i) {
        // Together with the size check this proves one call for each index: a repeated or skipped
        // index would shift the ones after it.
        ASSERT_EQ(calls[size_t(i)].index, i);
        EXPECT_EQ(calls[size_t(i)].value, float(core.getParameter(i)->getNormalized())) << i;
        EXPECT_TRUE(calls[size_t(i)].loading) << "published before the engine renders again, index " << i;
    }
    EXPECT_FALSE(core.isLoading());
}

TEST(StateChunk, ARoundTripBringsBackValuesRadioFlagAndAssignmentHeardAndPublished)
{
    Instance fresh;
    const double freshLevel = fresh.noteLevel();
    ASSERT_GT(freshLevel, 1e-3);
    Instance saved;
    saved.ampVolume()->setNormalized(0.25, 0);
    saved.core->applyMacroButtonSpecial(true);
    saved.core->getMidiControllerMap()->assignQuorvelParam(7, saved.ampVolume());
    // The chunk is taken before noteLevel plays on this instance, so it holds the settings without
    // the effects of that note.
    const std::vector<uint8_t> blob = saved.chunk();
    const double savedLevel = saved.noteLevel();
    // Without a clear drop in level, the comparison at the end could pass even if the volume were
    // never restored.
    ASSERT_LT(savedLevel, 0.9 * freshLevel) << "the volume is heard";

    Instance restored;
    restored.host.take();
    restored.restore(blob);
    EXPECT_FLOAT_EQ(float(restored.ampVolume()->getNormalized()), 0.25f);
    EXPECT_TRUE(restored.core->getMacroButtonSpecial());
    const auto targets = restored.core->getMidiControllerMap()->getTargets(7);
    ASSERT_EQ(targets.size(), 1u);
    // The target must be the restored instance's own parameter object, not the one assigned in the
    // saving instance.
    EXPECT_EQ(targets[0].hostParameter, restored.ampVolume());

    const int32_t index = restored.ampVolume()->hostIndex;
    ASSERT_GE(index, 0);
    const std::vector<RecordingHost::Call> calls = restored.host.take();
    // Searches from the back, because the value the host is left with is the one published last
    // for this index.
    auto last = std::find_if(calls.rbegin(), calls.rend(), [&](const auto& c) { return c.index == index; });
    ASSERT_NE(last, calls.rend());
    EXPECT_FLOAT_EQ(last->value, 0.25f);
    EXPECT_NEAR(restored.noteLevel(), savedLevel, 0.01 * savedLevel);
}

TEST(StateChunk, EndWaitsForABackgroundLoadAndTheEngineStaysSilentMeanwhile)
{
    Instance saved;
    saved.ampVolume()->setNormalized(0.25, 0);
    const std::vector<uint8_t> blob = saved.chunk();

    Instance restored;
    CQuorvel& core = *restored.core;
    CQuorvelPreset& presets = *core.getPresetHolder();
    // Declared after the instance and so destroyed before it, which is why the preset holder has
    // to let go of it before the test ends.
    HeldBackModules modules(&core);
    std::future<void> entered = modules.entered.get_future();
    presets.setModuleSet(&modules);
    presets.loadKind = 0;  // a background load
    restored.host.take();

    std::atomic<bool> restoring{true};
    // The restore needs its own thread: endSetChunk waits for the load, and the load waits for the
    // release that this thread gives further down.
    std::thread hostThread([&] {
        restored.restore(blob);
        restoring = false;
    });
    // From here on the load is known to be inside loadModuleStates and stopped there, so the next
    // blocks really run in the middle of it.
    ASSERT_EQ(entered.wait_for(std::chrono::seconds(10)), std::future_status::ready);

    HostBlocks blocks(256);
    // Renders one block and demands exact zeros in all channels, not merely a low level.
    auto silent = [&] {
        blocks.process(core, 256);
        for (int32_t c = 0; c < CQuorvel::kNumChannels; ++c)
            for (int32_t i = 0; i < 256; ++i)
                if (blocks.channel(c)[size_t(i)] != 0.0f)
                    return false;
        return true;
    };
    for (int32_t b = 0; b < 4; ++b)
        EXPECT_TRUE(silent()) << "block " << b;
    EXPECT_TRUE(restoring.load()) << "endSetChunk returned before the load";
    modules.release.set_value();
    int32_t rendered = 0;
    // The restore can end between a block and the flag this thread reads, and a running engine
    // is not bit-silent even without notes; a block that sounds must find the load over.
    while (restoring.load()) {
        // The block is rendered before isLoading is read. Read the other way round, a load ending
        // in between would make a correct sounding block fail.
        const bool quiet = silent();
        ASSERT_TRUE(quiet || !core.isLoading()) << "a block while the load ends";
        ++rendered;
    }
    hostThread.join();
    // Detaches the local module set before it goes out of scope, and after the join, when the
    // restore no longer uses it.
    presets.setModuleSet(nullptr);
    EXPECT_FALSE(core.isLoading());
    EXPECT_FLOAT_EQ(float(restored.ampVolume()->getNormalized()), 0.25f);

    const int32_t index = restored.ampVolume()->hostIndex;
    const std::vector<RecordingHost::Call> calls = restored.host.take();
    auto last = std::find_if(calls.rbegin(), calls.rend(), [&](const auto& c) { return c.index == index; });
    ASSERT_NE(last, calls.rend());
    EXPECT_FLOAT_EQ(last->value, 0.25f) << "the host hears the loaded value last";
    EXPECT_GT(restored.noteLevel(), 1e-3) << "and the engine sounds again";
}

TEST(StateChunk, AnEmptyBlobLoadsNothingYetReappliesAndNotifies)
{
    Instance instance;
    CQuorvel& core = *instance.core;
    instance.ampVolume()->setNormalized(0.25, 0);
    testsupport::CallRecord& calls = testsupport::dispatcherCalls(*core.getDispatcher());
    calls.clear();
    testsupport::editorCalls(instance.editor()).clear();
    // Counts from its construction, so it has to be created before the restore.
    const testsupport::OperationCounter refreshes(*core.getDispatcher(), "applyPresetState");

    instance.restore({});
    EXPECT_FLOAT_EQ(float(instance.ampVolume()->getNormalized()), 0.25f) << "nothing loaded";
    // One pass makes 32 calls, so a second pass would show as 64.
    EXPECT_EQ(calls.count("setAmpParam"), 4 * 8) << "re-applied once";
    EXPECT_EQ(refreshes.count(), 1);
    EXPECT_EQ(presetMessagesInOrder(testsupport::editorCalls(instance.editor())), "");
    EXPECT_FALSE(core.isLoading());
}

// Every host parameter, set to a value of its own, comes back from the chunk at the value the
// saving instance held (the state keeps plain values: a normalised one may come back a few
// float steps away).
TEST(StateChunk, EveryHostParameterComesBackFromTheChunk)
{
    Instance saved;
    const int32_t count = saved.core->getNumParameters();
    ASSERT_GT(count, 0);
    // Spreads the values over 0 to 1 in steps of 0.01: index 1 gets 0.37, index 3 gets 111 % 101 =
    // 10, so 0.10. A value repeats only after 101 indices, so neighbours mixed up by the chunk
    // would show.
    for (int32_t i = 0; i < count; ++i)
        saved.core->getParameter(i)->setNormalized(double((i * 37) % 101) / 100.0, 2);
    const std::vector<uint8_t> blob = saved.chunk();

    Instance restored;
    restored.restore(blob);
    ASSERT_EQ(restored.core->getNumParameters(), count);
    int32_t moved = 0;
    for (int32_t i = 0; i < count; ++i) {
        Ostra::IPluginParameter* before = saved.core->getParameter(i);
        Ostra::IPluginParameter* after = restored.core->getParameter(i);
        EXPECT_STREQ(after->getInternalName()->get(), before->getInternalName()->get()) << i;
        // Compares with what the saving instance reads back, not with the number it was given, so
        // a parameter that rounds its input still matches.
        EXPECT_NEAR(after->getNormalized(), before->getNormalized(), 1e-6) << before->getInternalName()->get();
        moved += before->getNormalized() != before->getDefaultNormalized();
    }
    // Parameters still at their default would match without any restore, so more than half must
    // have moved for the comparison to mean something.
    EXPECT_GT(moved, count / 2) << "most parameters left their default";
}
