// The host's notices of a latency change while a render runs, through both real wrappers and the
// real core. The fake hosts call into the render from inside the notice (they wait for their
// audio thread to finish one more block, as a host that re-plans its graph does): a notice sent
// under one of our locks would deadlock against the block. The editor of the host's main thread
// switches an effect bus holding the limiter on and off; each switch is one change of the
// latency and must reach the host as exactly one notice, from the main thread, with the latency
// of that moment.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/vst2/OstraVST.h"
#include "framework/vst3/Ostra_VST3.h"
#include "framework/vst3/Ostra_VST3_EditorView.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/WindowSystem.h"
#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/IHostApplication.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"

namespace {

constexpr int32_t kBusSwitches = 1000;
constexpr int32_t kNoticeBlock = 64;
constexpr int32_t kLimiterEffect = 16;
// Bus 1 ends in the main bus: while it is on, its limiter's look-ahead is part of the latency.
constexpr int32_t kLimiterBus = 1;
// Long enough for any block on a loaded machine; a notice sent under our lock never gets one.
constexpr auto kNoticeBlockWait = std::chrono::seconds(10);
// The audio thread's pause between blocks it was not asked for.
constexpr auto kBetweenBlocks = std::chrono::microseconds(50);

// The audio thread of a fake host: renders block after block, and renders one more on request
// and says when it is done. Between blocks it waits a moment for a request, as a host's audio
// thread waits for its next buffer: rendering with no pause, it took the effect host's lock
// again before the woken main thread could run, and each switch waited for seconds.
class RenderingAudioThread {
public:
    explicit RenderingAudioThread(std::function<void()> renderBlock) : render_(std::move(renderBlock))
    {
        thread_ = std::thread([this] { run(); });
    }
    ~RenderingAudioThread()
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    // From inside a notice: false when the audio thread could not render within the wait.
    bool renderOneMoreBlock()
    {
        std::unique_lock<std::mutex> guard(mutex_);
        const uint64_t wanted = ++requested_;
        wake_.notify_all();
        return done_.wait_for(guard, kNoticeBlockWait, [&] { return rendered_ >= wanted; });
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> guard(mutex_);
        while (!stop_) {
            const uint64_t request = requested_;
            guard.unlock();
            render_();
            guard.lock();
            rendered_ = std::max(rendered_, request);
            done_.notify_all();
            wake_.wait_for(guard, kBetweenBlocks, [&] { return stop_ || requested_ > rendered_; });
        }
    }

    std::function<void()> render_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    uint64_t requested_ = 0, rendered_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

// What both hosts record of their notices.
struct NoticeLog {
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int32_t> notices{0};
    std::atomic<int32_t> offMainThread{0};
    std::atomic<int32_t> blocksMissed{0};
    std::atomic<int32_t> lastLatency{-1};
    RenderingAudioThread* audio = nullptr;

    void heard(int32_t latency)
    {
        ++notices;
        if (std::this_thread::get_id() != mainThread)
            ++offMainThread;
        lastLatency = latency;
        // After one miss the render is stuck: the rest of the run does not wait again.
        if (audio && blocksMissed == 0 && !audio->renderOneMoreBlock())
            ++blocksMissed;
    }
};

CFXManager* effectHostOf(Ostra::IPluginBase* core)
{
    auto* quorvel = dynamic_cast<CQuorvel*>(core);
    return quorvel ? quorvel->getDispatcher()->getFXManager() : nullptr;
}

// The window system the wrappers' idle pumps: the fake, never a display.
struct FakeWindowsInstalled {
    FakeWindowsInstalled() { gui::installWindowSystem(std::make_unique<gui::FakeWindowSystem>()); }
    ~FakeWindowsInstalled() { gui::installWindowSystem(nullptr); }
};

// ---- VST2 ------------------------------------------------------------------------------------

NoticeLog* vst2Log = nullptr;

intptr_t vst2NoticeHost(AEffect* effect, int32_t opcode, int32_t /*index*/, intptr_t /*value*/, void* /*ptr*/,
                  float /*opt*/)
{
    if (opcode == audioMasterVersion)
        return kVstVersion;
    if (opcode == audioMasterIOChanged && vst2Log)
        vst2Log->heard(effect->initialDelay);
    return 0;
}

TEST(HostNoticesThread, Vst2HearsEachLatencyChangeOnceFromTheEditorIdleWhileTheRenderRuns)
{
    FakeWindowsInstalled windows;
    NoticeLog log;
    vst2Log = &log;
    auto* plugin = new Ostra::OstraVST(vst2NoticeHost);
    AEffect* effect = plugin->getAeffect();
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, kNoticeBlock, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    CFXManager* effects = effectHostOf(plugin->getCore());
    ASSERT_NE(effects, nullptr);
    effects->assignEffect(kLimiterBus, 0, kLimiterEffect);
    effects->setBusActive(kLimiterBus, false);
    effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
    const int32_t off = effect->initialDelay;
    log.notices = 0;

    std::vector<std::vector<float>> channels(size_t(effect->numOutputs), std::vector<float>(kNoticeBlock));
    std::vector<float*> outputs;
    for (auto& channel : channels)
        outputs.push_back(channel.data());
    std::vector<float> silence(kNoticeBlock, 0.0f);
    std::vector<float*> inputs(size_t(std::max(effect->numInputs, 2)), silence.data());
    {
        RenderingAudioThread audio([&] { effect->processReplacing(effect, inputs.data(), outputs.data(), kNoticeBlock); });
        log.audio = &audio;
        int32_t on = -1;
        for (int32_t i = 0; i < kBusSwitches; ++i) {
            // The user's click in the editor, then the host's next editor idle.
            effects->setBusActive(kLimiterBus, i % 2 == 0);
            effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
            if (i == 0)
                on = effect->initialDelay;
        }
        log.audio = nullptr;
        EXPECT_GT(on, off) << "the limiter adds its look-ahead";
    }
    EXPECT_EQ(log.notices.load(), kBusSwitches) << "one notice per change";
    EXPECT_EQ(log.offMainThread.load(), 0);
    EXPECT_EQ(log.blocksMissed.load(), 0) << "the render went on inside every notice";
    EXPECT_EQ(effect->initialDelay, off) << "the last switch turned the bus off";
    EXPECT_EQ(log.lastLatency.load(), off);
    EXPECT_EQ(effect->initialDelay, plugin->getCore()->getLatency());
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    vst2Log = nullptr;
}

// ---- VST3 ------------------------------------------------------------------------------------

class NoticeHostApplication : public vst3::IHostApplication {
public:
    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override
    {
        return vst3::answerInterface<vst3::IHostApplication>(this, iid, object);
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    vst3::tresult getName(vst3::String128 name) override
    {
        name[0] = 0;
        return vst3::kResultOk;
    }
    vst3::tresult createInstance(vst3::TUID, vst3::TUID, void** object) override
    {
        *object = nullptr;
        return vst3::kNoInterface;
    }
};

class RestartingHandler : public vst3::IComponentHandler {
public:
    RestartingHandler(NoticeLog& log, vst3::IAudioProcessor*& processor) : log_(log), processor_(processor) {}
    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override
    {
        return vst3::answerInterface<vst3::IComponentHandler>(this, iid, object);
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    vst3::tresult beginEdit(vst3::ParamID) override { return vst3::kResultOk; }
    vst3::tresult performEdit(vst3::ParamID, vst3::ParamValue) override { return vst3::kResultOk; }
    vst3::tresult endEdit(vst3::ParamID) override { return vst3::kResultOk; }
    vst3::tresult restartComponent(int32_t flags) override
    {
        if (flags & vst3::kLatencyChanged)
            log_.heard(int32_t(processor_->getLatencySamples()));
        return vst3::kResultOk;
    }

private:
    NoticeLog& log_;
    vst3::IAudioProcessor*& processor_;
};

TEST(HostNoticesThread, Vst3HearsEachLatencyChangeOnceOnItsMainThreadWhileTheRenderRuns)
{
    FakeWindowsInstalled windows;
    NoticeLog log;
    NoticeHostApplication application;
    vst3::IAudioProcessor* processor = nullptr;
    RestartingHandler handler(log, processor);
    auto* plugin = new Ostra_VST3(0);
    processor = plugin;
    ASSERT_EQ(plugin->initialize(&application), vst3::kResultOk);
    plugin->setComponentHandler(&handler);
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kNoticeBlock, 44100.0};
    plugin->setupProcessing(setup);
    plugin->setActive(true);
    plugin->setProcessing(true);
    CFXManager* effects = effectHostOf(plugin->getCore());
    ASSERT_NE(effects, nullptr);
    effects->assignEffect(kLimiterBus, 0, kLimiterEffect);
    effects->setBusActive(kLimiterBus, false);
    // The editor's run-loop timer, as the host calls it on its main thread.
    vst3::IPlugView* view = plugin->createView("editor");
    ASSERT_NE(view, nullptr);
    auto& timer = static_cast<Ostra_VST3_EditorView*>(view)->getRunLoopTimer();
    timer.onTimer();
    const auto off = int32_t(plugin->getLatencySamples());
    log.notices = 0;

    const int32_t buses = plugin->getBusCount(vst3::kAudio, vst3::kOutput);
    std::vector<std::vector<float>> channels(size_t(2 * buses), std::vector<float>(kNoticeBlock));
    std::vector<float*> pointers;
    for (auto& channel : channels)
        pointers.push_back(channel.data());
    std::vector<vst3::AudioBusBuffers> outputs(static_cast<size_t>(buses));
    for (int32_t bus = 0; bus < buses; ++bus) {
        outputs[size_t(bus)].numChannels = 2;
        outputs[size_t(bus)].channelBuffers32 = &pointers[size_t(2 * bus)];
    }
    {
        RenderingAudioThread audio([&] {
            vst3::ProcessData data;
            data.numSamples = kNoticeBlock;
            data.numOutputs = buses;
            data.outputs = outputs.data();
            plugin->process(data);
        });
        log.audio = &audio;
        int32_t on = -1;
        for (int32_t i = 0; i < kBusSwitches; ++i) {
            effects->setBusActive(kLimiterBus, i % 2 == 0);
            timer.onTimer();
            if (i == 0)
                on = int32_t(plugin->getLatencySamples());
        }
        log.audio = nullptr;
        EXPECT_GT(on, off) << "the limiter adds its look-ahead";
    }
    EXPECT_EQ(log.notices.load(), kBusSwitches) << "one notice per change";
    EXPECT_EQ(log.offMainThread.load(), 0);
    EXPECT_EQ(log.blocksMissed.load(), 0) << "the render went on inside every notice";
    EXPECT_EQ(log.lastLatency.load(), off) << "the last switch turned the bus off";
    EXPECT_EQ(int32_t(plugin->getLatencySamples()), plugin->getCore()->getLatency());
    view->release();
    plugin->setProcessing(false);
    plugin->setActive(false);
    plugin->terminate();
    plugin->release();
}

}  // namespace
