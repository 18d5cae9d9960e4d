// The editor's own cost, as a Linux VST3 host runs it: the module's factory in this process, the
// editor view attached to an X11 window with the test host's run loop. Measured on the thread
// that runs the loop (the host's GUI thread, where every paint happens): its CPU with the main
// page open and nothing moving, and its CPU per painted frame while one knob follows host
// automation. Needs an X display; with Mesa's software rasteriser, LP_NUM_THREADS=0 keeps the
// rasterising on that thread so that it is counted. Settings and content go to a scratch folder.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "framework/IPluginParameter.h"
#include "framework/IdleList.h"
#include "framework/vst3/Ostra_VST3.h"
#include "framework/vst3/Ostra_VST3Entry.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32_OpenGL.h"
#include "platform/gui/window/HostTopLevel.h"
#include "source/editor/CQuorvelContentUpdater.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "tools/quorvel-host/Vst3Host.h"
#include "tools/quorvel-host/Vst3RunLoop.h"

namespace {

namespace fs = std::filesystem;

double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// CPU of this thread and of the whole process, and wall time, from construction.
struct CpuSpan {
    double thread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();

    double threadUsed() const { return cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread; }
    double processUsed() const { return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process; }
    double wallUsed() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(); }
};

int fail(const std::string& message)
{
    std::fprintf(stderr, "quorvel-editor-bench: %s\n", message.c_str());
    return 1;
}

void writeMarker(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

// Settings and content of their own, with the factory library and current module presets
// installed, so that neither the installation guide nor the update question covers the page.
fs::path makeScratchHome()
{
    const fs::path root = fs::temp_directory_path() / ("qv-editor-bench-" + std::to_string(getpid()));
    fs::create_directories(root / "registry");
    setenv("QUORVEL_DATA_ROOT", root.c_str(), 1);
    setenv("QUORVEL_REGISTRY_ROOT", (root / "registry").c_str(), 1);
    const fs::path info = fs::path(CQuorvel::getContentPath(0)) / "Factory.qvxp" / ".info";
    fs::create_directories(info.parent_path());
    std::ofstream(info) << "UID=763165\n";
    for (const CQuorvelContentUpdater::UpdateCheckEntry& entry : CQuorvelContentUpdater::kUpdateCheckTable)
        writeMarker(fs::path(CQuorvel::getContentPath(entry.kind)) / entry.relativePath);
    return root;
}

int run(double seconds)
{
    quorvelhost::Vst3Host host;
    vst3::IPluginFactory* factory = GetPluginFactory();
    const bool loaded = host.loadFactory(factory);
    factory->release();
    if (!loaded)
        return fail(host.getError());
    if (!host.start(48000.0, 512))
        return fail(host.getError());
    vst3::IPlugView* view = host.createEditorView();
    if (!view)
        return fail("the plug-in has no editor");
    vst3::ViewRect rect{};
    view->getSize(&rect);
    std::string error;
    std::unique_ptr<gui::HostTopLevel> window =
        gui::HostTopLevel::open(rect.right - rect.left, rect.bottom - rect.top, "Quorvel Editor Bench", error);
    if (!window)
        return fail(error);
    quorvelhost::Vst3RunLoop loop;
    view->setFrame(&loop);
    if (view->attached(reinterpret_cast<void*>(window->id()), "X11EmbedWindowID") != vst3::kResultOk)
        return fail("the editor did not open");
    auto* wrapper = dynamic_cast<Ostra_VST3*>(host.component());
    auto* editor = wrapper ? dynamic_cast<CQuorvelEditor*>(wrapper->getEditor()) : nullptr;
    auto* frameWindow =
        editor && editor->getFrame() ? dynamic_cast<Merra::CFrameWin32_OpenGL*>(editor->getFrame()->getPlatformFrame()) : nullptr;
    Ostra::IPluginParameter* volume = editor ? editor->getCore()->getModuleParameter(kParamKindMixer, 0, 0) : nullptr;
    if (!frameWindow || !volume)
        return fail("the editor's OpenGL window or its master volume is missing");

    // Opening's animations (fades, the first meter fall) end first.
    for (int waited = 0; waited < 20000; waited += 500) {
        const int64_t swaps = frameWindow->getSwapCount();
        loop.runFor(500);
        if (frameWindow->getSwapCount() == swaps)
            break;
    }

    const int interval = Ostra::IdleList::instance().getInterval();
    const double zoom = editor->getZoomFactor();
    const int64_t idleSwaps = frameWindow->getSwapCount();
    const int64_t idleTimers = loop.timerDispatches(), idleDescriptors = loop.descriptorDispatches();
    const CpuSpan idle;
    loop.runFor(int(seconds * 1000.0));
    const double idleThread = idle.threadUsed(), idleProcess = idle.processUsed(), idleWall = idle.wallUsed();
    const int64_t idlePaints = frameWindow->getSwapCount() - idleSwaps;
    const int64_t idleCalls = loop.timerDispatches() - idleTimers + loop.descriptorDispatches() - idleDescriptors;

    // One automation value per idle pass, each shown before the next; the block that carries it
    // is not the editor's cost and is left out.
    const int steps = std::max(1, int(seconds * 1000.0) / std::max(1, interval));
    const int64_t movingSwaps = frameWindow->getSwapCount();
    double movingThread = 0.0, movingProcess = 0.0;
    const CpuSpan moving;
    for (int step = 0; step < steps; ++step) {
        const double value = 0.2 + 0.6 * double(step % 50) / 49.0;
        host.setParameter(vst3::ParamID(volume->hostIndex), value);
        host.processBlock({}, 512);
        const int64_t before = frameWindow->getSwapCount();
        const CpuSpan shown;
        loop.runUntil([&] { return frameWindow->getSwapCount() > before; }, 1000);
        movingThread += shown.threadUsed();
        movingProcess += shown.processUsed();
    }
    const double movingWall = moving.wallUsed();
    const int64_t frames = frameWindow->getSwapCount() - movingSwaps;

    view->removed();
    view->setFrame(nullptr);
    view->release();
    host.unload();

    std::printf("Editor, factory skin, zoom %.0f %%, idle interval %d ms, %dx%d\n", 100.0 * zoom, interval,
                int(rect.right - rect.left), int(rect.bottom - rect.top));
    std::printf("Main page open, nothing moving (%.1f s): GUI thread %.3f %% of a core, process %.3f %%, %lld paints, "
                "%lld run-loop calls\n",
                idleWall, 100.0 * idleThread / idleWall, 100.0 * idleProcess / idleWall, (long long)idlePaints,
                (long long)idleCalls);
    if (frames > 0)
        std::printf("One knob following host automation (%.1f s, %lld frames): %.2f ms GUI-thread CPU per painted "
                    "frame (process %.2f ms)\n",
                    movingWall, (long long)frames, 1000.0 * movingThread / double(frames),
                    1000.0 * movingProcess / double(frames));
    else
        return fail("no frame was painted while the knob moved");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 5.0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else
            return fail("usage: quorvel-editor-bench [--seconds S]  (on an X display)");
    }
    if (!(seconds > 0.0 && seconds <= 600.0))
        return fail("--seconds takes 0 to 600");
    const fs::path root = makeScratchHome();
    const int result = run(seconds);
    gui::keepLoadedGlDrivers();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return result;
}
