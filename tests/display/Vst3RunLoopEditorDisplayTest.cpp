// The editor as a Linux VST3 host runs it: the module's factory makes the instance, the editor
// view is attached to an X11 window with the test host's run loop (poll on the descriptors the
// view registers, timers when due), and input, host automation, paints and zoom changes are
// watched from the host's side and counted in the frame.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "DisplayTestSupport.h"
#include "framework/IPluginParameter.h"
#include "framework/IdleList.h"
#include "framework/vst3/Ostra_VST3.h"
#include "framework/vst3/Ostra_VST3Entry.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32_OpenGL.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "support/PngFile.h"
#include "support/ScratchConfig.h"
#include "tools/quorvel-host/Vst3Host.h"
#include "tools/quorvel-host/Vst3RunLoop.h"

namespace {

Merra::CModableKnob* findRunLoopMasterVolume(Merra::CFrame* frame, Ostra::IPluginParameter* parameter)
{
    for (int32_t i = 0; i < frame->getNbViews(); ++i)
        if (auto* knob = dynamic_cast<Merra::CModableKnob*>(frame->getView(i)); knob && knob->getKnobParameter() == parameter)
            return knob;
    return nullptr;
}

// The instance from the module's own factory in the test host, its editor attached to an X11
// window inside the host's top-level window, with the host's run loop as the view's frame.
class Vst3RunLoopEditor {
public:
    explicit Vst3RunLoopEditor(displaytest::HostDisplay& display) : display_(display) {}
    ~Vst3RunLoopEditor() { close(); }

    // Opens at the editor's own size and waits for the first paint.
    void open()
    {
        vst3::IPluginFactory* factory = GetPluginFactory();
        ASSERT_TRUE(host.loadFactory(factory)) << host.getError();
        factory->release();
        ASSERT_TRUE(host.start(48000.0, 256)) << host.getError();
        wrapper = dynamic_cast<Ostra_VST3*>(host.component());
        ASSERT_NE(wrapper, nullptr);
        view = host.createEditorView();
        ASSERT_NE(view, nullptr);
        vst3::ViewRect rect{};
        ASSERT_EQ(view->getSize(&rect), vst3::kResultOk);
        topLevel = display_.createTopLevel(0, 0, rect.right, rect.bottom);
        embed = XCreateSimpleWindow(display_.display(), topLevel, 0, 0, unsigned(rect.right), unsigned(rect.bottom), 0, 0, 0);
        XMapWindow(display_.display(), embed);
        XSync(display_.display(), False);
        ASSERT_EQ(view->setFrame(&loop), vst3::kResultOk);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(embed), "X11EmbedWindowID"), vst3::kResultOk);
        displaytest::keepGlDriversLoaded();
        editor = dynamic_cast<CQuorvelEditor*>(wrapper->getEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor->getFrame(), nullptr);
        window = dynamic_cast<Merra::CFrameWin32_OpenGL*>(editor->getFrame()->getPlatformFrame());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(loop.runUntil([&] { return window->getSwapCount() > 0 && display_.children(embed).size() == 1; }, 10000))
            << "the first paint";
        editorWindow = display_.children(embed)[0];
    }

    void close()
    {
        if (!view)
            return;
        view->removed();
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
        host.unload();
    }

    // Runs the loop until its timer has just fired, so that a whole interval lies ahead.
    void waitForTimerTick()
    {
        const int64_t before = loop.timerDispatches();
        ASSERT_TRUE(loop.runUntil([&] { return loop.timerDispatches() > before; }, 2000));
    }

    // The window's pixels of a frame rectangle (zoom 1).
    std::vector<uint8_t> pixelsOf(const Merra::CRect& rect)
    {
        XSync(display_.display(), False);
        std::vector<uint8_t> pixels;
        for (int y = int(rect.top); y < int(rect.bottom); y += 2)
            for (int x = int(rect.left); x < int(rect.right); x += 2) {
                const std::vector<uint8_t> rgb = display_.pixel(editorWindow, x, y);
                pixels.insert(pixels.end(), rgb.begin(), rgb.end());
            }
        return pixels;
    }

    // Runs the loop until half a second passes without a buffer swap (animations that ran at
    // opening or after a change have ended); false when that does not happen within the time.
    bool runUntilQuiet(int timeLimitMs)
    {
        for (int waited = 0; waited < timeLimitMs; waited += 500) {
            const int64_t swaps = window->getSwapCount();
            loop.runFor(500);
            if (window->getSwapCount() == swaps)
                return true;
        }
        return false;
    }

    Merra::CModableKnob* masterVolume(Ostra::IPluginParameter*& parameter)
    {
        parameter = editor->getCore()->getModuleParameter(kParamKindMixer, 0, 0);
        return parameter ? findRunLoopMasterVolume(editor->getFrame(), parameter) : nullptr;
    }

    displaytest::HostDisplay& display_;
    quorvelhost::Vst3Host host;
    quorvelhost::Vst3RunLoop loop;
    Ostra_VST3* wrapper = nullptr;
    vst3::IPlugView* view = nullptr;
    CQuorvelEditor* editor = nullptr;
    Merra::CFrameWin32_OpenGL* window = nullptr;
    Window topLevel = 0, embed = 0, editorWindow = 0;
};

// The dial's centre in frame coordinates.
Merra::CPoint dialCentreOf(Merra::CModableKnob* knob)
{
    const Merra::CRect& dial = knob->dial->getViewSize();
    Merra::CPoint centre((dial.left + dial.right) / 2, (dial.top + dial.bottom) / 2);
    knob->localToFrame(centre);
    return centre;
}

Merra::CRect dialRectOf(Merra::CModableKnob* knob)
{
    Merra::CRect dial = knob->dial->getViewSize();
    Merra::CPoint corner(dial.left, dial.top);
    knob->localToFrame(corner);
    return Merra::CRect(corner.x, corner.y, corner.x + dial.getWidth(), corner.y + dial.getHeight());
}

}  // namespace

TEST(Vst3RunLoopEditorDisplay, InputArrivesByTheDescriptorHandlerADragIsOneGestureAndRemovedLeavesNothing)
{
    displaytest::HostDisplay display;
    QV_REQUIRE_DISPLAY(display);
    testsupport::ScratchConfig config;
    const displaytest::InstalledFactoryLibrary library;
    Vst3RunLoopEditor run(display);
    run.open();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(run.loop.timerCount(), 1u);
    EXPECT_EQ(run.loop.eventHandlerCount(), 1u) << "the display connection";

    Ostra::IPluginParameter* volume = nullptr;
    Merra::CModableKnob* knob = run.masterVolume(volume);
    ASSERT_NE(knob, nullptr) << "the master volume knob is in the frame";
    const Merra::CPoint centre = dialCentreOf(knob);
    const quorvelhost::Vst3ComponentHandler& handler = run.host.componentHandler();
    display.movePointer(run.editorWindow, int(centre.x), int(centre.y));
    run.loop.runFor(100);

    // The press reaches the host through the descriptor handler, not at the next timer tick.
    const size_t editsBefore = handler.edits.size();
    const int32_t beginsBefore = handler.beginEdits, endsBefore = handler.endEdits;
    int deliveredBy = -1;  // 1: a descriptor's handler, 0: the timer
    run.loop.setDispatchObserver([&](bool descriptor) {
        if (deliveredBy < 0 && handler.beginEdits > beginsBefore)
            deliveredBy = descriptor ? 1 : 0;
    });
    run.waitForTimerTick();
    display.button(1, true);
    ASSERT_TRUE(run.loop.runUntil([&] { return handler.beginEdits > beginsBefore; }, 2000)) << "the press";
    run.loop.setDispatchObserver(nullptr);
    EXPECT_EQ(deliveredBy, 1) << "delivered by the descriptor handler before the next timer tick";

    const double before = volume->getNormalized();
    for (int step = 1; step <= 6; ++step) {
        display.movePointer(run.editorWindow, int(centre.x), int(centre.y) - 6 * step);
        run.loop.runFor(20);
    }
    display.button(1, false);
    ASSERT_TRUE(run.loop.runUntil([&] { return handler.endEdits > endsBefore; }, 2000)) << "the release";
    run.loop.runFor(50);
    EXPECT_EQ(handler.beginEdits - beginsBefore, 1);
    EXPECT_EQ(handler.endEdits - endsBefore, 1);
    ASSERT_GT(handler.edits.size(), editsBefore) << "performs between the begin and the end";
    for (size_t i = editsBefore; i < handler.edits.size(); ++i)
        EXPECT_EQ(handler.edits[i].id, vst3::ParamID(volume->hostIndex));
    EXPECT_GT(volume->getNormalized(), before) << "up turns it up";
    EXPECT_TRUE(handler.editsOutsideGestures.empty()) << "from start-up on, every perform inside a gesture";
    EXPECT_EQ(handler.openGestures(), 0);
    EXPECT_EQ(handler.unmatchedEnds, 0);

    // removed gives everything back before the window goes.
    ASSERT_EQ(run.view->removed(), vst3::kResultOk);
    XSync(display.display(), False);
    EXPECT_TRUE(display.children(run.embed).empty()) << "no window";
    EXPECT_EQ(run.loop.eventHandlerCount(), 0u) << "no descriptor handler";
    EXPECT_EQ(run.loop.timerCount(), 0u) << "no timer";
    run.view->setFrame(nullptr);
    EXPECT_EQ(run.loop.references(), 0u) << "no reference on the host's run loop";
    run.view->release();
    run.view = nullptr;
}

TEST(Vst3RunLoopEditorDisplay, NothingPaintsWhileNothingChangesAndHostAutomationShowsWithinTwoIdleIntervals)
{
    displaytest::HostDisplay display;
    QV_REQUIRE_DISPLAY(display);
    testsupport::ScratchConfig config;
    const displaytest::InstalledFactoryLibrary library;
    Vst3RunLoopEditor run(display);
    run.open();
    if (HasFatalFailure())
        return;
    Ostra::IPluginParameter* volume = nullptr;
    Merra::CModableKnob* knob = run.masterVolume(volume);
    ASSERT_NE(knob, nullptr);

    // Settled, with no input, no audio and no automation: a second without a paint or a swap.
    ASSERT_TRUE(run.runUntilQuiet(10000)) << "the opening's animations end";
    const int64_t swaps = run.window->getSwapCount(), draws = run.editor->getFrame()->getDrawCount();
    const int64_t ticks = run.loop.timerDispatches();
    run.loop.runFor(1000);
    EXPECT_GE(run.loop.timerDispatches() - ticks, 10) << "the idle pass kept running";
    EXPECT_EQ(run.window->getSwapCount(), swaps) << "no buffer swap";
    EXPECT_EQ(run.editor->getFrame()->getDrawCount(), draws) << "no paint";

    // One automation value through the processor: the knob shows it within two idle passes.
    const Merra::CRect dial = dialRectOf(knob);
    const std::vector<uint8_t> shown = run.pixelsOf(dial);
    run.waitForTimerTick();
    // Counted at the change: a paint of something else before it must not pass for the knob's.
    const int64_t swapsAtChange = run.window->getSwapCount();
    const int64_t atChange = run.loop.timerDispatches();
    const double target = volume->getNormalized() > 0.5 ? 0.1 : 0.9;
    run.host.setParameter(vst3::ParamID(volume->hostIndex), target);
    run.host.processBlock({}, 256);
    ASSERT_TRUE(run.loop.runUntil([&] { return run.window->getSwapCount() > swapsAtChange; }, 2000)) << "a paint";
    EXPECT_LE(run.loop.timerDispatches() - atChange, 2) << "within two idle intervals";
    EXPECT_NE(run.pixelsOf(dial), shown) << "the knob's pixels changed";
    EXPECT_NEAR(volume->getNormalized(), target, 0.01);

    // And quiet again once the meter's fall after the block has ended.
    EXPECT_TRUE(run.runUntilQuiet(10000));
}

TEST(Vst3RunLoopEditorDisplay, AZoomChangeAsksTheHostForTheNewSizeAndTheWindowFollows)
{
    displaytest::HostDisplay display;
    QV_REQUIRE_DISPLAY(display);
    testsupport::ScratchConfig config;
    const displaytest::InstalledFactoryLibrary library;
    Vst3RunLoopEditor run(display);
    run.open();
    if (HasFatalFailure())
        return;
    ASSERT_DOUBLE_EQ(run.editor->getZoomFactor(), 1.0);

    run.editor->setZoomFactor(0.7);
    ASSERT_EQ(run.loop.resizeRequests().size(), 1u) << "one request of the host's frame";
    const vst3::ViewRect& asked = run.loop.resizeRequests()[0];
    EXPECT_EQ(asked.right - asked.left, 1220);
    EXPECT_EQ(asked.bottom - asked.top, 782);
    vst3::ViewRect viewSize{};
    run.view->getSize(&viewSize);
    EXPECT_EQ(viewSize.right, 1220) << "the size the host granted";
    EXPECT_EQ(viewSize.bottom, 782);

    const int64_t swaps = run.window->getSwapCount();
    ASSERT_TRUE(run.loop.runUntil([&] { return run.window->getSwapCount() > swaps; }, 2000)) << "painted again";
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display.display(), run.editorWindow, &attributes));
    EXPECT_EQ(attributes.width, 1220) << "the window follows";
    EXPECT_EQ(attributes.height, 782);
    const testsupport::RgbaImage picture = display.screenshot(run.editorWindow);
    ASSERT_EQ(picture.width, 1220);
    if (const char* folder = std::getenv("QUORVEL_TEST_PNG_DIR"))
        testsupport::writePng(std::string(folder) + "/vst3-zoom-70.png", picture);
    // The canvas at the new size is drawn whole: its bottom right corner is no longer empty.
    const uint8_t* corner = picture.at(1200, 770);
    EXPECT_FALSE(corner[0] == 0 && corner[1] == 0 && corner[2] == 0) << "drawn to the new edge";
}
