// The editor as a Linux VST3 host runs it: the module's factory makes the instance, the editor
// view is attached to an X11 window with the test host's run loop (poll on the descriptors the
// view registers, timers when due), and input, host automation, paints and zoom changes are
// watched from the host's side and counted in the frame.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "DisplayTestSupport.h"
#include "framework/IPluginParameter.h"
#include "framework/IdleList.h"
#include "framework/vst3/Ostra_VST3.h"
#include "framework/vst3/Ostra_VST3Entry.h"
#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32_OpenGL.h"
#include "lib/Merra_CWin32Bitmap.h"
#include "lib/Merra_IFrame.h"
#include "platform/gui/vector/NanoVG.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CSaveButton.h"
#include "source/editor/CStatsDisplay.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/PlainWindow.h"
#include "support/PngFile.h"
#include "support/ScratchConfig.h"
#include "support/ScriptedFileDialog.h"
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
    ~Vst3RunLoopEditor()
    {
        close();
        if (software_)
            Merra::installPlatformFrameFactory(nullptr);
    }

    // Opens at the editor's own size and waits for the first paint.
    void open()
    {
        openOn(false);
        if (!testing::Test::HasFatalFailure())
            waitForFirstPaint([&] { return window->getSwapCount() > 0; });
    }

    // The same on the plain window, which shows the software paint's back buffer.
    void openPaintedInSoftware()
    {
        software_ = true;
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        openOn(true);
        if (testing::Test::HasFatalFailure())
            return;
        Merra::CFrame* frame = editor->getFrame();
        auto* backBuffer = new Merra::CWin32Bitmap;
        ASSERT_TRUE(backBuffer->create(uint32_t(width), uint32_t(height)));
        auto* renderer = new Merra::CAggRenderer;
        renderer->attach(static_cast<uint8_t*>(backBuffer->getPixels()), uint32_t(width), uint32_t(height),
                         -backBuffer->stride);
        frame->setSoftwareBuffers(renderer, backBuffer);
        frame->setDirty(true);
        waitForFirstPaint([&] { return frame->getDrawCount() > 0; });
    }

    // Opened, then zoomed to fit the screen.
    void openFittingTheScreen()
    {
        open();
        if (!testing::Test::HasFatalFailure())
            zoomToFitTheScreen();
    }

    // Zoomed so that the whole window fits the test display's screen, where it can be read back.
    void zoomToFitTheScreen()
    {
        const int64_t before = paints();
        editor->setZoomFactor(kFittingZoom);
        ASSERT_TRUE(loop.runUntil([&] { return paints() > before; }, 5000)) << "painted at the new size";
    }

    // What the paint leaves: the window's pixels for the OpenGL window, the back buffer (the
    // software paint's surface, at zoom 1) for the software-painted one.
    testsupport::RgbaImage screenshot()
    {
        if (!software_) {
            XSync(display_.display(), False);
            return display_.screenshot(editorWindow);
        }
        auto* buffer = static_cast<Merra::CWin32Bitmap*>(editor->getFrame()->getBackBuffer());
        testsupport::RgbaImage image;
        image.width = width;
        image.height = height;
        image.pixels.resize(size_t(width) * size_t(height) * 4);
        const auto* rows = static_cast<const uint8_t*>(buffer->getPixels());
        // Its rows run bottom up.
        for (int y = 0; y < height; ++y)
            std::memcpy(&image.pixels[size_t(y) * size_t(width) * 4],
                        rows + size_t(height - 1 - y) * size_t(buffer->stride), size_t(width) * 4);
        for (size_t i = 3; i < image.pixels.size(); i += 4)
            image.pixels[i] = 255;
        return image;
    }
    // The canvas the OpenGL window presents from, which its paints keep between them.
    testsupport::RgbaImage canvas()
    {
        testsupport::RgbaImage image;
        const nvg::NVGcanvas pixels = nvg::nvgCanvas(static_cast<nvg::NVGcontext*>(window->getNVGContext()));
        image.width = pixels.width;
        image.height = pixels.height;
        for (int y = 0; y < pixels.height; ++y)
            image.pixels.insert(image.pixels.end(), pixels.pixels + size_t(y) * size_t(pixels.stride),
                                pixels.pixels + size_t(y) * size_t(pixels.stride) + size_t(pixels.width) * 4);
        return image;
    }
    // Either window's picture at zoom 1, where paint areas lie on whole pixels: the OpenGL
    // window's canvas, the software back buffer.
    testsupport::RgbaImage picture() { return software_ ? screenshot() : canvas(); }
    // Screenshot pixels per frame unit.
    double screenshotScale() const { return software_ ? 1.0 : editor->getZoomFactor(); }

    static constexpr double kFittingZoom = 0.7;

private:
    void waitForFirstPaint(const std::function<bool()>& painted)
    {
        ASSERT_TRUE(loop.runUntil([&] { return painted() && display_.children(embed).size() == 1; }, 10000))
            << "the first paint";
        editorWindow = display_.children(embed)[0];
    }

    void openOn(bool software)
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
        width = int(rect.right - rect.left);
        height = int(rect.bottom - rect.top);
        window = dynamic_cast<Merra::CFrameWin32_OpenGL*>(editor->getFrame()->getPlatformFrame());
        if (!software) {
            ASSERT_NE(window, nullptr);
        }
    }

public:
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
    // It looks often, so that the half second counts from the last swap.
    bool runUntilQuiet(int timeLimitMs)
    {
        constexpr int kQuietMs = 500;
        constexpr int kLookMs = 20;
        int64_t seen = paints();
        int quietMs = 0;
        for (int waited = 0; waited < timeLimitMs; waited += kLookMs) {
            loop.runFor(kLookMs);
            const int64_t now = paints();
            quietMs = now == seen ? quietMs + kLookMs : 0;
            seen = now;
            if (quietMs >= kQuietMs)
                return true;
        }
        return false;
    }

    // Buffer swaps of the OpenGL window, draws of the software-painted one.
    int64_t paints() const { return window ? window->getSwapCount() : editor->getFrame()->getDrawCount(); }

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
    Merra::CFrameWin32_OpenGL* window = nullptr;  // null when painted in software
    Window topLevel = 0, embed = 0, editorWindow = 0;
    int width = 0, height = 0;

private:
    bool software_ = false;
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
    EXPECT_EQ(run.loop.eventHandlerCount(), 2u) << "the display connection and the wake-up";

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

namespace {

// A view's rectangle in frame coordinates.
Merra::CRect frameRectOf(Merra::CView* view)
{
    Merra::CRect size = view->getViewSize();
    Merra::CPoint corner(size.left, size.top);
    // The rectangle is in the parent's coordinates.
    if (Merra::CView* parent = view->getParentView())
        parent->localToFrame(corner);
    return Merra::CRect(corner.x, corner.y, corner.x + size.getWidth(), corner.y + size.getHeight());
}

// The smallest rectangle around the pixels whose colours differ, outside the ignored
// rectangles; empty when none do.
Merra::CRect differingArea(const testsupport::RgbaImage& a, const testsupport::RgbaImage& b,
                           const std::vector<Merra::CRect>& ignored = {})
{
    const auto isIgnored = [&](int x, int y) {
        return std::any_of(ignored.begin(), ignored.end(), [&](const Merra::CRect& r) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        });
    };
    int left = a.width, top = a.height, right = 0, bottom = 0;
    for (int y = 0; y < std::min(a.height, b.height); ++y)
        for (int x = 0; x < std::min(a.width, b.width); ++x)
            if (std::memcmp(a.at(x, y), b.at(x, y), 3) != 0 && !isIgnored(x, y)) {
                left = std::min(left, x), top = std::min(top, y);
                right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
            }
    return right > left ? Merra::CRect(left, top, right, bottom) : Merra::CRect();
}

bool inside(const Merra::CRect& inner, const Merra::CRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

quorvelhost::BlockMidiEvent noteEvent(uint8_t status, uint8_t note, uint8_t velocity)
{
    quorvelhost::BlockMidiEvent event;
    event.bytes[0] = status;
    event.bytes[1] = note;
    event.bytes[2] = velocity;
    return event;
}

}  // namespace

// Both draw contexts: the OpenGL window (false) and the software-painted plain window (true).
class Vst3RunLoopEditorPaints : public testing::TestWithParam<bool> {
protected:
    void open(Vst3RunLoopEditor& run)
    {
        if (GetParam())
            run.openPaintedInSoftware();
        else
            run.open();
    }
};

inline std::string contextName(const testing::TestParamInfo<bool>& info) { return info.param ? "Software" : "OpenGL"; }


TEST_P(Vst3RunLoopEditorPaints, AKnobChangeRepaintsOnlyTheKnobsRectangle)
{
    displaytest::HostDisplay display;
    QV_REQUIRE_DISPLAY(display);
    testsupport::ScratchConfig config;
    const displaytest::InstalledFactoryLibrary library;
    Vst3RunLoopEditor run(display);
    open(run);
    if (HasFatalFailure())
        return;
    Ostra::IPluginParameter* volume = nullptr;
    Merra::CModableKnob* knob = run.masterVolume(volume);
    ASSERT_NE(knob, nullptr);
    // A first block shows what processing shows (the host's tempo) before the picture is kept.
    run.host.processBlock({}, 256);
    ASSERT_TRUE(run.runUntilQuiet(10000)) << "the opening's animations end";
    const testsupport::RgbaImage before = run.picture();

    const int64_t paints = run.paints();
    run.host.setParameter(vst3::ParamID(volume->hostIndex), volume->getNormalized() > 0.5 ? 0.1 : 0.9);
    run.host.processBlock({}, 256);
    ASSERT_TRUE(run.loop.runUntil([&] { return run.paints() > paints; }, 2000)) << "a paint";
    run.runUntilQuiet(5000);
    const testsupport::RgbaImage after = run.picture();

    // Rectangles in the picture's pixels, rounded outwards.
    const double scale = 1.0;
    const auto pictureRect = [scale](const Merra::CRect& r) {
        return Merra::CRect(std::floor(r.left * scale), std::floor(r.top * scale), std::ceil(r.right * scale),
                            std::ceil(r.bottom * scale));
    };
    const Merra::CRect knobFrame = frameRectOf(knob);
    const Merra::CRect knobArea = pictureRect(knobFrame);
    // The block that carries the value also moves the status line's processor load.
    ASSERT_NE(run.editor->pages.statusLine, nullptr);
    const Merra::CRect changed =
        differingArea(before, after, {pictureRect(frameRectOf(run.editor->pages.statusLine))});
    ASSERT_FALSE(changed.isEmpty()) << "the knob shows its new value";
    EXPECT_TRUE(inside(changed, knobArea)) << "pixels changed at " << changed.left << "," << changed.top << " - "
                                           << changed.right << "," << changed.bottom << ", the knob is at "
                                           << knobArea.left << "," << knobArea.top << " - " << knobArea.right << ","
                                           << knobArea.bottom;
    // The last paint drew the knob's area only, a small part of the editor.
    for (const Merra::CRect& area : run.editor->getFrame()->getPaintedAreas())
        EXPECT_LT(area.getWidth() * area.getHeight(),
                  0.05 * double(CQuorvelEditor::kEditorWidth) * double(CQuorvelEditor::kEditorHeight));
}

INSTANTIATE_TEST_SUITE_P(BothDrawContexts, Vst3RunLoopEditorPaints, testing::Values(false, true), contextName);

TEST(Vst3RunLoopEditorDisplay, WorkPostedFromAWorkerRunsAtOnceByTheWakeUpDescriptor)
{
    displaytest::HostDisplay display;
    QV_REQUIRE_DISPLAY(display);
    testsupport::ScratchConfig config;
    const displaytest::InstalledFactoryLibrary library;
    Vst3RunLoopEditor run(display);
    run.open();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(run.loop.eventHandlerCount(), 2u) << "the display connection and the wake-up";
    run.waitForTimerTick();
    const int64_t ticks = run.loop.timerDispatches();
    std::atomic<bool> ran{false};
    std::thread worker([&] { gui::activeWindowSystem().post([&] { ran = true; }); });
    worker.join();
    ASSERT_TRUE(run.loop.runUntil([&] { return ran.load(); }, 2000)) << "the posted work";
    EXPECT_EQ(run.loop.timerDispatches(), ticks) << "ran before the next timer tick";
}

namespace {

template <class View>
View* findView(Merra::CView* view)
{
    if (auto* found = dynamic_cast<View*>(view))
        return found;
    if (auto* container = dynamic_cast<Merra::CViewContainer*>(view))
        for (int32_t i = 0; i < container->getNbViews(); ++i)
            if (View* found = findView<View>(container->getView(i)))
                return found;
    return nullptr;
}

// The share of a row's pixels that are near black.
double nearBlackShare(const testsupport::RgbaImage& image, const Merra::CRect& row)
{
    int black = 0, all = 0;
    for (int y = int(row.top); y < int(row.bottom); ++y)
        for (int x = int(row.left); x < int(row.right); ++x, ++all) {
            const uint8_t* p = image.at(x, y);
            black += p[0] < 40 && p[1] < 40 && p[2] < 40 ? 1 : 0;
        }
    return all > 0 ? double(black) / all : 1.0;
}

// Pixels of a row clearly darker than the grey around them: the entry's text.
int textPixels(const testsupport::RgbaImage& image, const Merra::CRect& row)
{
    int text = 0;
    for (int y = int(row.top); y < int(row.bottom); ++y)
        for (int x = int(row.left); x < int(row.right); ++x)
            text += image.at(x, y)[1] < 110 ? 1 : 0;
    return text;
}

}  // namespace

TEST(Vst3RunLoopEditorDisplay, TheMainMenuShowsEveryEntryWholeWhileNotesPlayAfterPagesWereVisited)
{
    displaytest::HostDisplay display;
    QV_REQUIRE_DISPLAY(display);
    testsupport::ScratchConfig config;
    const displaytest::InstalledFactoryLibrary library;
    Vst3RunLoopEditor run(display);
    run.openFittingTheScreen();
    if (HasFatalFailure())
        return;
    const double zoom = run.screenshotScale();
    CDynamicTabView* tabs = run.editor->pages.centerTabs;
    ASSERT_NE(tabs, nullptr);
    for (int32_t position : {3, 6, 1, 0}) {
        {
            Merra::CFrameLock lock(run.editor->getFrame());
            tabs->selectTab(position);
        }
        run.loop.runFor(150);
    }
    auto* button = findView<CSaveButton>(run.editor->getFrame());
    ASSERT_NE(button, nullptr) << "the top bar's menu button";
    const Merra::CRect buttonArea = frameRectOf(button);
    display.movePointer(run.editorWindow, int(zoom * (buttonArea.left + buttonArea.getWidth() / 2)),
                        int(zoom * (buttonArea.top + buttonArea.getHeight() / 2)));
    run.loop.runFor(100);
    display.button(1, true);
    run.loop.runFor(50);
    display.button(1, false);

    // A chord sounds while the menu is open: keys, meters and counts repaint around it.
    const std::vector<quorvelhost::BlockMidiEvent> chord = {noteEvent(0x90, 60, 100), noteEvent(0x90, 64, 100),
                                                            noteEvent(0x90, 67, 100)};
    run.host.processBlock(chord, 256);
    for (int block = 0; block < 60; ++block) {
        run.host.processBlock({}, 256);
        run.loop.runFor(15);
    }
    Merra::CView* modal = run.editor->getFrame()->getModalView();
    auto* container = dynamic_cast<Merra::CViewContainer*>(modal);
    ASSERT_NE(container, nullptr) << "the menu is open";
    ASSERT_EQ(container->getNbViews(), 1);
    const Merra::CRect menu = frameRectOf(container->getView(0));
    const testsupport::RgbaImage shot = run.screenshot();
    if (const char* folder = std::getenv("QUORVEL_TEST_PNG_DIR"))
        testsupport::writePng(std::string(folder) + "/main-menu.png", shot);

    // "Load preset...", "Save", "Save as...", a separator, "Initialize": rows of 23 and 5 pixels.
    const double kRows[][2] = {{0, 23}, {23, 46}, {46, 69}, {74, 97}};
    for (const auto& rows : kRows) {
        const Merra::CRect row(std::ceil(zoom * (menu.left + 21)), std::ceil(zoom * (menu.top + rows[0] + 2)),
                               std::floor(zoom * (menu.right - 8)), std::floor(zoom * (menu.top + rows[1] - 2)));
        // The black text covers a small part of its row; a band covers most of it.
        EXPECT_LT(nearBlackShare(shot, row), 0.4) << "a dark band over the row at " << rows[0];
        EXPECT_GT(textPixels(shot, row), 20) << "the text of the row at " << rows[0];
    }
}

namespace {

// Every parameter of the sound, normalised.
std::vector<double> soundOf(CQuorvel& core)
{
    std::vector<double> values;
    for (int32_t i = 0; i < core.getNumCreatedParameters(); ++i)
        values.push_back(core.getCreatedParameter(i)->getNormalized());
    return values;
}

}  // namespace

TEST(Vst3RunLoopEditorDisplay, SaveAsOnAnEditedInitSoundWritesAPresetThatLoadsBackEqual)
{
    displaytest::HostDisplay display;
    QV_REQUIRE_DISPLAY(display);
    testsupport::ScratchConfig config;
    const displaytest::InstalledFactoryLibrary library;
    testsupport::ScriptedFileDialog dialog;
    Vst3RunLoopEditor run(display);
    run.openFittingTheScreen();
    if (HasFatalFailure())
        return;
    const double zoom = run.screenshotScale();
    CQuorvel& core = *run.editor->getCore();
    CQuorvelPreset& presets = *core.getPresetHolder();
    ASSERT_STREQ(presets.presetName, "Init Preset") << "the editor opens on the init sound";
    auto pointAt = [&](const Merra::CPoint& where) {
        display.movePointer(run.editorWindow, int(zoom * where.x), int(zoom * where.y));
        run.loop.runFor(100);
    };
    auto click = [&](const Merra::CPoint& where) {
        pointAt(where);
        display.button(1, true);
        run.loop.runFor(50);
        display.button(1, false);
        run.loop.runFor(150);
    };

    // The master volume turned up by a drag: the host hears one gesture of its edits.
    Ostra::IPluginParameter* volume = nullptr;
    Merra::CModableKnob* knob = run.masterVolume(volume);
    ASSERT_NE(knob, nullptr);
    const quorvelhost::Vst3ComponentHandler& handler = run.host.componentHandler();
    const size_t editsBefore = handler.edits.size();
    const double initVolume = volume->getNormalized();
    const Merra::CPoint centre = dialCentreOf(knob);
    pointAt(centre);
    display.button(1, true);
    run.loop.runFor(50);
    for (int step = 1; step <= 6; ++step) {
        display.movePointer(run.editorWindow, int(zoom * centre.x), int(zoom * (centre.y - 8 * step)));
        run.loop.runFor(20);
    }
    display.button(1, false);
    run.loop.runFor(100);
    const double editedVolume = volume->getNormalized();
    ASSERT_GT(editedVolume, initVolume + 0.01) << "the drag turned it up";
    ASSERT_GT(handler.edits.size(), editsBefore);
    EXPECT_EQ(handler.edits.back().id, vst3::ParamID(volume->hostIndex));
    EXPECT_NEAR(handler.edits.back().value, editedVolume, 1e-4) << "the host has the value the sound has";

    // The menu button, then its "Save as..." row, the third of 23-pixel rows.
    auto* button = findView<CSaveButton>(run.editor->getFrame());
    ASSERT_NE(button, nullptr);
    const Merra::CRect buttonArea = frameRectOf(button);
    click(Merra::CPoint(buttonArea.left + buttonArea.getWidth() / 2, buttonArea.top + buttonArea.getHeight() / 2));
    auto* menu = dynamic_cast<Merra::CViewContainer*>(run.editor->getFrame()->getModalView());
    ASSERT_NE(menu, nullptr) << "the menu is open";
    ASSERT_EQ(menu->getNbViews(), 1);
    const Merra::CRect rows = frameRectOf(menu->getView(0));
    const std::filesystem::path file = config.root() / "Night.qrvl";
    dialog.answer = (config.root() / "Night").string();
    click(Merra::CPoint(rows.left + rows.getWidth() / 2, rows.top + 46 + 23 / 2));

    EXPECT_EQ(run.editor->getFrame()->getModalView(), nullptr) << "the menu closed";
    ASSERT_EQ(dialog.requests.size(), 1u) << "the save dialog was asked";
    EXPECT_EQ(dialog.requests[0].title, "Save Preset as...");
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_STREQ(presets.presetName, "Night");
    const std::vector<double> saved = soundOf(core);

    // Another edit, then the file: the sound it saved, volume and all, comes back.
    volume->setNormalized(initVolume, 1);
    ASSERT_TRUE(presets.loadPresetFile(file.string().c_str()));
    presets.waitForPendingLoad();
    run.loop.runFor(100);
    EXPECT_NEAR(volume->getNormalized(), editedVolume, 1e-6);
    EXPECT_TRUE(soundOf(core) == saved) << "every parameter as it was saved";
    EXPECT_STREQ(presets.presetName, "Night");
}
