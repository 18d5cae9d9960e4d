// The editor's own cost, as a Linux VST3 host runs it: the module's factory in this process, the
// editor view attached to an X11 window with the test host's run loop. Measured on the thread
// that runs the loop (the host's GUI thread, where every paint happens): its CPU with the main
// page open and nothing moving; its CPU per painted frame and the texture pixels uploaded per
// frame while one knob follows host automation and while the pointer drags it; the process's CPU
// while a host audio thread plays chords; and a centre-tab switch until its first painted frame.
// Needs an X display; with Mesa's software rasteriser, LP_NUM_THREADS=0 keeps the rasterising on
// that thread so that it is counted. Settings and content go to a scratch folder.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "framework/IPluginParameter.h"
#include "framework/IdleList.h"
#include "framework/vst3/Ostra_VST3.h"
#include "framework/vst3/Ostra_VST3Entry.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32_OpenGL.h"
#include "platform/gui/window/HostTopLevel.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelContentUpdater.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "tools/quorvel-host/Vst3Host.h"
#include "tools/quorvel-host/Vst3RunLoop.h"
#include "tools/quorvel-editor-bench/UploadCounter.h"

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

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

// The open editor in the host's window, driven through the test host's VST3 side.
struct Session {
    quorvelhost::Vst3Host host;
    quorvelhost::Vst3RunLoop loop;
    vst3::IPlugView* view = nullptr;
    std::unique_ptr<gui::HostTopLevel> window;
    CQuorvelEditor* editor = nullptr;
    Merra::CFrameWin32_OpenGL* frameWindow = nullptr;
    Ostra::IPluginParameter* volume = nullptr;
    int width = 0, height = 0;

    int64_t swaps() const { return frameWindow->getSwapCount(); }
    // Runs the loop until the next painted frame; false when none came within the time.
    bool runUntilPainted(int timeLimitMs = 1000)
    {
        const int64_t before = swaps();
        return loop.runUntil([&] { return swaps() > before; }, timeLimitMs);
    }
    // Runs the loop until half a second passes without a paint (animations ended), for at most
    // the time: a page that animates for ever (a play position) never settles.
    void settle(int timeLimitMs = 20000)
    {
        for (int waited = 0; waited < timeLimitMs; waited += 500) {
            const int64_t before = swaps();
            loop.runFor(500);
            if (swaps() == before)
                break;
        }
    }
};

// The master volume knob's centre in window pixels.
bool findKnobCentre(Merra::CView* view, Ostra::IPluginParameter* parameter, Merra::CPoint& centre)
{
    if (auto* knob = dynamic_cast<Merra::CModableKnob*>(view); knob && knob->getKnobParameter() == parameter) {
        if (!knob->dial)
            return false;
        // The dial's rectangle is in the knob's own coordinates.
        const Merra::CRect& dial = knob->dial->getViewSize();
        centre = Merra::CPoint((dial.left + dial.right) / 2.0, (dial.top + dial.bottom) / 2.0);
        knob->localToFrame(centre);
        return true;
    }
    if (auto* container = dynamic_cast<Merra::CViewContainer*>(view))
        for (int32_t i = 0; i < container->getNbViews(); ++i)
            if (findKnobCentre(container->getView(i), parameter, centre))
                return true;
    return false;
}

// The pointer as the user moves it: XTest on a connection of its own, so that the events come
// through the X server like any other input.
class FakePointer {
public:
    FakePointer() : display_(XOpenDisplay(nullptr)) {}
    ~FakePointer()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    FakePointer(const FakePointer&) = delete;
    FakePointer& operator=(const FakePointer&) = delete;

    bool ok() const { return display_ != nullptr; }
    // To a point of the window.
    void moveTo(Window window, int x, int y)
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
        XSync(display_, False);
    }
    void leftButton(bool press)
    {
        XTestFakeButtonEvent(display_, 1, press ? True : False, CurrentTime);
        XSync(display_, False);
    }
    // The one child of the host's window: the editor's window.
    Window childOf(Window parent)
    {
        Window root = 0, up = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(display_, parent, &root, &up, &children, &count) && count > 0)
            found = children[0];
        if (children)
            XFree(children);
        return found;
    }

private:
    Display* display_;
};

struct IdleFigures {
    double wall = 0.0, thread = 0.0, process = 0.0;
    int64_t paints = 0, calls = 0;
};

IdleFigures measureIdle(Session& session, double seconds)
{
    IdleFigures figures;
    const int64_t swaps = session.swaps();
    const int64_t calls = session.loop.timerDispatches() + session.loop.descriptorDispatches();
    const CpuSpan span;
    session.loop.runFor(int(seconds * 1000.0));
    figures.thread = span.threadUsed();
    figures.process = span.processUsed();
    figures.wall = span.wallUsed();
    figures.paints = session.swaps() - swaps;
    figures.calls = session.loop.timerDispatches() + session.loop.descriptorDispatches() - calls;
    return figures;
}

struct FrameFigures {
    double wall = 0.0, thread = 0.0, process = 0.0;
    int64_t frames = 0, uploaded = 0;
    double threadMsPerFrame() const { return frames > 0 ? 1000.0 * thread / double(frames) : 0.0; }
    double processMsPerFrame() const { return frames > 0 ? 1000.0 * process / double(frames) : 0.0; }
    double uploadedPerFrame() const { return frames > 0 ? double(uploaded) / double(frames) : 0.0; }
};

// One automation value per idle pass, each shown before the next; the block that carries it is
// not the editor's cost and is left out.
FrameFigures measureAutomation(Session& session, double seconds)
{
    const int steps = std::max(1, int(seconds * 1000.0) / std::max(1, Ostra::IdleList::instance().getInterval()));
    FrameFigures figures;
    const int64_t swaps = session.swaps();
    const int64_t uploaded = editorbench::uploadedPixelCount();
    const CpuSpan span;
    for (int step = 0; step < steps; ++step) {
        session.host.setParameter(vst3::ParamID(session.volume->hostIndex), 0.2 + 0.6 * double(step % 50) / 49.0);
        session.host.processBlock({}, 512);
        const CpuSpan shown;
        session.runUntilPainted();
        figures.thread += shown.threadUsed();
        figures.process += shown.processUsed();
    }
    figures.wall = span.wallUsed();
    figures.frames = session.swaps() - swaps;
    figures.uploaded = editorbench::uploadedPixelCount() - uploaded;
    return figures;
}

// The knob dragged up and down by the pointer, a few pixels per painted frame.
FrameFigures measureDrag(Session& session, int frames)
{
    FrameFigures figures;
    Merra::CPoint centre;
    FakePointer pointer;
    const Window editorWindow = pointer.ok() ? pointer.childOf(Window(session.window->id())) : 0;
    if (!editorWindow || !findKnobCentre(session.editor->getFrame(), session.volume, centre))
        return figures;
    const double zoom = session.editor->getZoomFactor();
    const int x = int(centre.x * zoom), y = int(centre.y * zoom);
    pointer.moveTo(editorWindow, x, y);
    session.loop.runFor(100);
    pointer.leftButton(true);
    session.runUntilPainted();
    const int64_t swaps = session.swaps();
    const int64_t uploaded = editorbench::uploadedPixelCount();
    const CpuSpan span;
    for (int frame = 0; frame < frames; ++frame) {
        const CpuSpan shown;
        // Up and down again, so that the value never sticks at an end.
        const int offset = 3 * ((frame % 40) < 20 ? (frame % 40) : 40 - (frame % 40));
        pointer.moveTo(editorWindow, x, y - offset - 1);
        session.runUntilPainted();
        figures.thread += shown.threadUsed();
        figures.process += shown.processUsed();
    }
    figures.wall = span.wallUsed();
    figures.frames = session.swaps() - swaps;
    figures.uploaded = editorbench::uploadedPixelCount() - uploaded;
    pointer.leftButton(false);
    session.loop.runFor(100);
    session.settle(5000);
    return figures;
}

struct NotesFigures {
    IdleFigures gui;
    double audioThread = 0.0;
    int64_t blocks = 0;
};

// A host's audio thread plays a four-note chord every 2 s (held for 1 s) in real time while the
// GUI thread runs the loop; the editor's cost is the process's CPU without the audio thread's.
NotesFigures measureNotes(Session& session, double seconds)
{
    constexpr int32_t kBlock = 512;
    constexpr int kBlocksPerCycle = int(2.0 * 48000.0 / kBlock);
    NotesFigures figures;
    std::atomic<bool> running{true};
    std::atomic<int64_t> blocks{0};
    double audioCpu = 0.0;
    std::thread audio([&] {
        const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto period = std::chrono::microseconds(int64_t(1e6 * kBlock / 48000.0));
        auto due = std::chrono::steady_clock::now();
        for (int64_t block = 0; running.load(); ++block) {
            std::vector<quorvelhost::BlockMidiEvent> events;
            const int64_t inCycle = block % kBlocksPerCycle;
            if (inCycle == 0 || inCycle == kBlocksPerCycle / 2)
                for (uint8_t note : {uint8_t(60), uint8_t(64), uint8_t(67), uint8_t(71)}) {
                    quorvelhost::BlockMidiEvent event;
                    event.bytes[0] = inCycle == 0 ? 0x90 : 0x80;
                    event.bytes[1] = note;
                    event.bytes[2] = inCycle == 0 ? 100 : 0;
                    events.push_back(event);
                }
            session.host.processBlock(events, kBlock);
            blocks.fetch_add(1);
            due += period;
            std::this_thread::sleep_until(due);
        }
        audioCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    });
    // The first chord's fades and meters are part of what is measured.
    figures.gui = measureIdle(session, seconds);
    running = false;
    audio.join();
    figures.audioThread = audioCpu;
    figures.blocks = blocks.load();
    figures.gui.process -= audioCpu;
    session.settle(5000);
    return figures;
}

struct PageFigures {
    int switches = 0;
    double threadMs = 0.0, wallMs = 0.0, maxWallMs = 0.0;
};

// Each centre tab in turn and back to the first, every switch until its first painted frame;
// once while the pages are built on their first visit, once more with them built.
PageFigures measurePageSwitches(Session& session)
{
    PageFigures figures;
    CDynamicTabView* tabs = session.editor->pages.centerTabs;
    if (!tabs)
        return figures;
    const int32_t count = int32_t(tabs->getOrder().size());
    std::vector<int32_t> positions;
    for (int32_t position = 1; position < count; ++position)
        positions.push_back(position);
    positions.push_back(0);
    for (int32_t position : positions) {
        const CpuSpan span;
        {
            Merra::CFrameLock lock(session.editor->getFrame());
            tabs->selectTab(position);
        }
        session.runUntilPainted(2000);
        const double wallMs = 1000.0 * span.wallUsed();
        figures.threadMs += 1000.0 * span.threadUsed();
        figures.wallMs += wallMs;
        figures.maxWallMs = std::max(figures.maxWallMs, wallMs);
        ++figures.switches;
        session.settle(2000);
    }
    if (figures.switches > 0) {
        figures.threadMs /= figures.switches;
        figures.wallMs /= figures.switches;
    }
    return figures;
}

int run(double seconds, const std::string& only)
{
    Session session;
    vst3::IPluginFactory* factory = GetPluginFactory();
    const bool loaded = session.host.loadFactory(factory);
    factory->release();
    if (!loaded)
        return fail(session.host.getError());
    if (!session.host.start(48000.0, 512))
        return fail(session.host.getError());
    session.view = session.host.createEditorView();
    if (!session.view)
        return fail("the plug-in has no editor");
    vst3::ViewRect rect{};
    session.view->getSize(&rect);
    session.width = int(rect.right - rect.left);
    session.height = int(rect.bottom - rect.top);
    std::string error;
    session.window = gui::HostTopLevel::open(session.width, session.height, "Quorvel Editor Bench", error);
    if (!session.window)
        return fail(error);
    session.view->setFrame(&session.loop);
    if (session.view->attached(reinterpret_cast<void*>(session.window->id()), "X11EmbedWindowID") != vst3::kResultOk)
        return fail("the editor did not open");
    auto* wrapper = dynamic_cast<Ostra_VST3*>(session.host.component());
    session.editor = wrapper ? dynamic_cast<CQuorvelEditor*>(wrapper->getEditor()) : nullptr;
    if (session.editor && session.editor->getFrame())
        session.frameWindow = dynamic_cast<Merra::CFrameWin32_OpenGL*>(session.editor->getFrame()->getPlatformFrame());
    if (session.editor)
        session.volume = session.editor->getCore()->getModuleParameter(kParamKindMixer, 0, 0);
    if (!session.frameWindow || !session.volume)
        return fail("the editor's OpenGL window or its master volume is missing");

    // Opening's animations (fades, the first meter fall) end first.
    session.settle();
    // A profile of one part runs that part alone.
    const auto runs = [&](const char* part) { return only.empty() || only == part; };
    const IdleFigures idle = runs("idle") ? measureIdle(session, seconds) : IdleFigures();
    const FrameFigures automation = runs("automation") ? measureAutomation(session, seconds) : FrameFigures();
    session.settle();
    const FrameFigures drag = runs("drag") ? measureDrag(session, std::max(10, int(seconds * 20.0))) : FrameFigures();
    const NotesFigures notes = runs("notes") ? measureNotes(session, std::max(seconds, 4.0)) : NotesFigures();
    const PageFigures pages = runs("pages") ? measurePageSwitches(session) : PageFigures();
    const PageFigures builtPages = runs("pages") ? measurePageSwitches(session) : PageFigures();
    if (!only.empty())
        return 0;

    session.view->removed();
    session.view->setFrame(nullptr);
    session.view->release();
    session.host.unload();

    const double canvas = double(session.width) * double(session.height);
    std::printf("Editor, factory skin, zoom %.0f %%, idle interval %d ms, %dx%d\n", 100.0 * session.editor->getZoomFactor(),
                Ostra::IdleList::instance().getInterval(), session.width, session.height);
    std::printf("Main page open, nothing moving (%.1f s): GUI thread %.3f %% of a core, process %.3f %%, %lld paints, "
                "%lld run-loop calls\n",
                idle.wall, 100.0 * idle.thread / idle.wall, 100.0 * idle.process / idle.wall, (long long)idle.paints,
                (long long)idle.calls);
    if (automation.frames <= 0)
        return fail("no frame was painted while the knob moved");
    std::printf("One knob following host automation (%.1f s, %lld frames): %.2f ms GUI-thread CPU per painted "
                "frame (process %.2f ms), %.0f pixels uploaded per frame (%.2f %% of the canvas)\n",
                automation.wall, (long long)automation.frames, automation.threadMsPerFrame(),
                automation.processMsPerFrame(), automation.uploadedPerFrame(),
                100.0 * automation.uploadedPerFrame() / canvas);
    if (drag.frames > 0)
        std::printf("One knob dragged by the pointer (%lld frames): %.2f ms GUI-thread CPU per painted frame "
                    "(process %.2f ms), %.0f pixels uploaded per frame (%.2f %% of the canvas)\n",
                    (long long)drag.frames, drag.threadMsPerFrame(), drag.processMsPerFrame(), drag.uploadedPerFrame(),
                    100.0 * drag.uploadedPerFrame() / canvas);
    else
        std::printf("One knob dragged by the pointer: no frame was painted\n");
    std::printf("A chord every 2 s (%.1f s, %lld blocks): GUI thread %.3f %% of a core, process without the audio "
                "thread %.3f %%, %lld paints (audio thread %.3f %%)\n",
                notes.gui.wall, (long long)notes.blocks, 100.0 * notes.gui.thread / notes.gui.wall,
                100.0 * notes.gui.process / notes.gui.wall, (long long)notes.gui.paints,
                100.0 * notes.audioThread / notes.gui.wall);
    std::printf("Page switch to its first painted frame (%d tabs): first visit %.1f ms GUI-thread CPU (%.1f ms wall, "
                "at most %.1f); pages built %.1f ms GUI-thread CPU (%.1f ms wall, at most %.1f)\n",
                pages.switches, pages.threadMs, pages.wallMs, pages.maxWallMs, builtPages.threadMs, builtPages.wallMs,
                builtPages.maxWallMs);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 5.0;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (argument == "--only" && i + 1 < argc)
            only = argv[++i];
        else
            return fail("usage: quorvel-editor-bench [--seconds S] [--only idle|automation|drag|notes|pages]  "
                        "(on an X display)");
    }
    if (!(seconds > 0.0 && seconds <= 600.0))
        return fail("--seconds takes 0 to 600");
    const fs::path root = makeScratchHome();
    const int result = run(seconds, only);
    gui::keepLoadedGlDrivers();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return result;
}
