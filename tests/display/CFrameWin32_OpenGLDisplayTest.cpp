// The OpenGL frame window end to end on a real display: the VST2 wrapper in-process opens an
// editor whose frame holds coloured containers, a PNG bitmap drawn 1:1 and stretched, and text;
// the window's pixels equal the same frame drawn through an OpenGL draw context into a CPU
// canvas at the same zoom. A frame of the primitive table shows in the window as the software
// context draws it, within one level. A forced GLEW failure is shown and nothing is painted. The
// test host writes the built module's editor as a PNG equal to its frame drawn into a CPU canvas.
#include "lib/Merra_CFrameWin32_OpenGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DisplayTestSupport.h"
#include "framework/PluginFactory.h"
#include "framework/vst2/OstraVSTEntry.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext_GL.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "platform/gui/gl/GlSurface.h"
#include "platform/gui/vector/NanoVG.h"
#include "platform/os/OsMessageBox.h"
#include "platform/os/OsWindow.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CMakroTextBox.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CUndoButton.h"
#include "source/editor/views/CMidiKeys.h"
#include "source/editor/KeyboardArea.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/ZoomControls.h"
#include "source/skin/SkinOpening.h"
#include "source/engine/CQuorvel.h"
#include "support/DisplayCanvas.h"
#include "support/PngEncoder.h"
#include "support/PrimitiveTable.h"
#include "support/RunProgram.h"
#include "support/EditorFixtures.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

#include <X11/Xlib.h>

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;

namespace {

// Opens editors in real OpenGL windows, takes screenshots and compares them pixel by pixel with
// the same frame drawn on the CPU. PaintEditor and PaintCore form a small plug-in with known
// colours and bitmaps, and makePaintCore passes each new core to the test through lastPaintCore.
// What the next editor shows and at which zoom is set beforehand in nextEditorShowsTable and
// nextZoom, which the tests put back at their end. The last test runs a separate host program
// instead and compares the picture it writes with an editor opened in this process.
constexpr int kEditorWidth = 600;
constexpr int kEditorHeight = 300;

std::string quadrantsPng()
{
    testsupport::PngLayout png;
    png.width = 20;
    png.height = 10;
    png.colourType = 2;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            // The two flags give each quadrant its own colour: (250, 200, 60) top left, (20, 200,
            // 230) top right, (250, 40, 230) bottom left and (20, 40, 60) bottom right. A flipped
            // or mirrored drawing would therefore show.
            const bool left = x < 10, top = y < 5;
            png.samples.push_back(uint16_t(left ? 250 : 20));
            png.samples.push_back(uint16_t(top ? 200 : 40));
            png.samples.push_back(uint16_t(left == top ? 60 : 230));
        }
    return testsupport::encodePng(png);
}

std::string whitePng()
{
    testsupport::PngLayout png;
    png.width = 8;
    png.height = 8;
    // Colour type 6 is RGBA, so the picture has four samples a pixel, all at 255: opaque white.
    png.colourType = 6;
    png.samples.assign(8 * 8 * 4, 255);
    return testsupport::encodePng(png);
}

// Draws its bitmaps 1:1 at its origin and stretched beside them, and a line of text below.
class PictureView : public Merra::CView {
public:
    // The bitmaps are borrowed. PaintEditor owns them and has to outlive the view.
    PictureView(const CRect& size, Merra::CBitmap* quadrants, Merra::CBitmap* white)
        : CView(size), quadrants_(quadrants), white_(white)
    {
    }
    void draw(Merra::CDrawContext* context) override
    {
        // Tests wait on this count to learn that a paint has really reached the view.
        ++draws;
        const CRect& r = getViewSize();
        quadrants_->draw(context, CRect(r.left, r.top, r.left + 20, r.top + 10));
        // The 20 x 10 source fills a 60 x 30 target, three times its size in both directions.
        quadrants_->drawStretched(context, CRect(0, 0, 20, 10), CRect(r.left + 30, r.top, r.left + 90, r.top + 30),
                                  255);
        white_->draw(context, CRect(r.left + 100, r.top, r.left + 108, r.top + 8));
        context->setFont(nullptr, 16.0, 0);
        context->setFontColor(CColor(255, 255, 255, 255));
        context->drawString("Quorvel 1.5", CRect(r.left, r.top + 40, r.left + 200, r.top + 70), true, Merra::kLeftText);
        setDirty(false);
    }
    CView* newCopy() const override { return new PictureView(*this); }
    int draws = 0;

private:
    Merra::CBitmap* quadrants_;
    Merra::CBitmap* white_;
};

// The primitive table, one primitive a cell, five cells a row, each cell at its own offset.
class PrimitiveTableView : public Merra::CView {
public:
    static constexpr int kColumns = 5;
    explicit PrimitiveTableView(const CRect& size) : CView(size), bitmap_(drawtest::patternBitmap()) {}
    void draw(Merra::CDrawContext* context) override
    {
        ++draws;
        // The loop moves the offset and narrows the clip for each cell, so both are remembered
        // here and put back afterwards for whatever is drawn next.
        const CPoint base = context->offset;
        const CRect clip = context->getClipRectLocal();
        const std::vector<drawtest::Primitive>& table = drawtest::primitives();
        for (size_t i = 0; i < table.size(); ++i) {
            // The index gives column and row: primitive 7 goes to column 2 of row 1, two cell
            // widths right and one cell height down from the base.
            context->offset = CPoint(base.x + double(i % kColumns) * drawtest::kCellWidth,
                                     base.y + double(i / kColumns) * drawtest::kCellHeight);
            const CRect cell(0, 0, drawtest::kCellWidth, drawtest::kCellHeight);
            // Set after the offset has moved, so the clip belongs to this cell and a primitive
            // cannot spill into its neighbours.
            context->setClipRect(cell);
            context->setFillColor(drawtest::kCellBackground);
            context->drawRect(cell, Merra::kDrawFilled);
            table[i].draw(*context, *bitmap_);
            // Draw mode, opacity and fill colour go back to fixed values, so a primitive does not
            // inherit what the one before it left behind.
            context->setDrawMode(Merra::kNormalDrawMode);
            context->setGlobalAlpha(1.0f);
            context->setFillColor(CColor(0, 0, 0, 255));
        }
        context->offset = base;
        context->setClipRect(clip);
        setDirty(false);
    }
    CView* newCopy() const override { return nullptr; }
    int draws = 0;

private:
    std::unique_ptr<Merra::CBitmap> bitmap_;
};

// Read when an editor creates its frame, so it has to be set before effEditOpen.
bool nextEditorShowsTable = false;

class PaintEditor : public Merra::CMerrabelEditor {
public:
    explicit PaintEditor(Ostra::IPluginBase* plugin) : CMerrabelEditor(plugin, nullptr)
    {
        setEditorSize(kEditorWidth, kEditorHeight);
        // Named strings keep the encoded bytes alive while the two bitmaps are built from pointers
        // into them.
        const std::string q = quadrantsPng(), w = whitePng();
        quadrants = std::make_unique<Merra::CBitmap>(static_cast<const void*>(q.data()), q.size());
        white = std::make_unique<Merra::CBitmap>(static_cast<const void*>(w.data()), w.size());
    }
    void onFrameCreated(Merra::CFrame* frame) override
    {
        frame->setBackgroundColor(CColor(30, 30, 40, 255));
        // In this mode the frame holds the table alone, and red, green and picture stay null. In
        // the other mode table stays null.
        if (nextEditorShowsTable) {
            table = new PrimitiveTableView(CRect(0, 0, kEditorWidth, kEditorHeight));
            frame->addView(table);
            return;
        }
        red = new Merra::CViewContainer(CRect(10, 10, 200, 100));
        red->setBackgroundColor(CColor(220, 30, 30, 255));
        green = new Merra::CViewContainer(CRect(210, 10, 400, 100));
        green->setBackgroundColor(CColor(30, 200, 60, 255));
        auto* blue = new Merra::CViewContainer(CRect(20, 20, 90, 60));
        blue->setBackgroundColor(CColor(40, 60, 230, 255));
        // Nesting blue inside green makes the comparison cover a container within a container.
        green->addView(blue);
        frame->addView(red);
        frame->addView(green);
        picture = new PictureView(CRect(20, 120, 400, 200), quadrants.get(), white.get());
        frame->addView(picture);
    }
    std::unique_ptr<Merra::CBitmap> quadrants, white;
    Merra::CViewContainer* red = nullptr;
    Merra::CViewContainer* green = nullptr;
    PictureView* picture = nullptr;
    PrimitiveTableView* table = nullptr;
};

class PaintCore : public Ostra::IPluginBase {
public:
    // Neither parameters nor stored state are needed here, so the core's other methods are empty
    // or answer zero or null.
    PaintCore() : editor(this) {}
    void process(Ostra::IProcessContext*) override {}
    void parameterChanged(Ostra::IPluginParameter*) override {}
    int32_t getNumParameters() override { return 0; }
    Ostra::IPluginParameter* getParameter(int32_t) override { return nullptr; }
    void setSampleRate(double) override {}
    void setBlockSize(int32_t) override {}
    int32_t getChunk(void** data) override
    {
        *data = nullptr;
        return 0;
    }
    void setChunk(const void*, int32_t) override {}
    void beginSetChunk() override {}
    void endSetChunk() override {}
    void setBypass(bool) override {}
    void reset() override {}
    Ostra::IPluginEditor* getEditor() override { return &editor; }
    int32_t getLatency() override { return 0; }
    int32_t reserved15() override { return 0; }
    void processMidi(Ostra::MidiList&) override {}
    int32_t reserved17() override { return 0; }
    bool getOutputName(int32_t, Core::IString*) override { return false; }

    PaintEditor editor;
};

PaintCore* lastPaintCore = nullptr;
double nextZoom = 1.0;

Ostra::IPluginBase* makePaintCore(Ostra::OstraCallback*, uint32_t)
{
    lastPaintCore = new PaintCore;
    // The zoom is set before the core is handed back, so it is in force when the editor is opened.
    lastPaintCore->editor.setZoomFactor(nextZoom);
    return lastPaintCore;
}

intptr_t quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    // The version is the only question answered. Everything else gets 0.
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// The frame drawn as the window draws it, but into a CPU canvas.
std::vector<uint8_t> drawOnCanvas(Merra::CFrame* frame, int width, int height, double scale)
{
    nvg::NVGcontext* nvg = nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS | nvg::NVG_DEBUG);
    std::vector<uint8_t> bytes;
    {
        // Text printed while drawing is collected and dropped, which keeps it out of the test's
        // output. The capture ends only after the inner block, so it covers the destruction of the
        // draw context too.
        testing::internal::CaptureStdout();
        Merra::CDrawContext_GL context(frame, nullptr, nullptr);
        context.attachNVGContext(nvg);
        // The size is in pixels with a pixel ratio of 1, and the zoom enters only through the
        // scale below. A 600 x 300 editor at 1.5 thus fills a 900 x 450 canvas.
        nvg::nvgBeginFrame(nvg, float(width), float(height), 1.0f);
        nvg::nvgScale(nvg, float(scale), float(scale));
        // As the window's paint does: a new nanovg frame forgets the context's state.
        context.beginFrame();
        // Marks the whole frame, so that this drawing covers all of it and not only what changed
        // since the last paint.
        frame->setDirty(true);
        frame->draw(&context);
        nvg::nvgEndFrame(nvg);
        const nvg::NVGcanvas canvas = nvg::nvgCanvas(nvg);
        // The pixels are copied because the canvas belongs to the nanovg context deleted below.
        // The copy includes the full stride, so callers check the size before they index it as
        // width times 4.
        bytes.assign(canvas.pixels, canvas.pixels + size_t(canvas.stride) * size_t(canvas.height));
    }
    testing::internal::GetCapturedStdout();
    nvg::nvgDeleteCPU(nvg);
    return bytes;
}

class OpenGLWindowDisplay : public testing::TestWithParam<double> {};

TEST_P(OpenGLWindowDisplay, TheWindowShowsTheFrameAsTheCpuCanvasDrawsIt)
{
    displaytest::HostDisplay host;
    QV_REQUIRE_DISPLAY(host);
    const double zoom = GetParam();
    // Stored before VSTPluginMain, which makes the core, because the factory reads the zoom at
    // that moment.
    nextZoom = zoom;
    Ostra::installPluginInstanceFactory(makePaintCore);
    AEffect* effect = VSTPluginMain(quietHost);
    ASSERT_NE(effect, nullptr);
    const auto dispatch = [effect](int32_t opcode, intptr_t value = 0, void* ptr = nullptr) {
        return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
    };
    // Large enough for the editor at both zooms, whose larger size is 900 x 450.
    const Window hostWindow = host.createTopLevel(0, 0, 960, 480);
    ASSERT_EQ(dispatch(effEditOpen, 0, reinterpret_cast<void*>(hostWindow)), 1);
    PaintEditor& editor = lastPaintCore->editor;
    ASSERT_NE(editor.getFrame(), nullptr);
    auto* window = dynamic_cast<Merra::CFrameWin32_OpenGL*>(editor.getFrame()->getPlatformFrame());
    ASSERT_NE(window, nullptr) << "the default platform window paints with OpenGL";
    ASSERT_TRUE(window->hasGlContext());
    displaytest::keepGlDriversLoaded();
    ASSERT_NE(window->getNVGContext(), nullptr);
    ASSERT_NE(window->getDrawContext(), nullptr);
    os::WindowInfo info;
    ASSERT_TRUE(os::getWindowInfo(window->getWindowHandle(), info));
    const Window frameWindow = Window(info.nativeId);
    const int width = int(kEditorWidth * zoom), height = int(kEditorHeight * zoom);

    gui::WindowSystem& system = gui::activeWindowSystem();
    // The window paints from the event loop, so the test goes on idling until the picture view has
    // been drawn once.
    ASSERT_TRUE(displaytest::pumpUntil(system, [&] {
        dispatch(effEditIdle);
        return editor.picture->draws > 0;
    })) << "the first paint";
    // Whatever paints are still queued are done; the last one painted everything.
    for (int k = 0; k < 5; ++k)
        dispatch(effEditIdle);
    const testsupport::RgbaImage shot = host.screenshot(frameWindow);
    ASSERT_EQ(shot.width, width);
    ASSERT_EQ(shot.height, height);

    const auto mismatchesWithCanvas = [&](const testsupport::RgbaImage& picture) {
        // The canvas is drawn anew on every call, so it reflects the colours the editor has at
        // that moment.
        const std::vector<uint8_t> expected = drawOnCanvas(editor.getFrame(), width, height, zoom);
        EXPECT_EQ(expected.size(), size_t(width) * size_t(height) * 4);
        int mismatches = 0;
        // The size is tested again in the loop condition because the expectation above does not
        // stop the function. With a wrong size no pixel is read.
        for (int y = 0; y < height && expected.size() == size_t(width) * size_t(height) * 4; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* want = expected.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
                // Compares red, green and blue and leaves alpha out. All differences are counted,
                // but only the first five are printed.
                if (std::memcmp(want, picture.at(x, y), 3) != 0 && ++mismatches <= 5)
                    ADD_FAILURE() << "(" << x << ", " << y << "): " << int(picture.at(x, y)[0]) << " "
                                  << int(picture.at(x, y)[1]) << " " << int(picture.at(x, y)[2]) << ", canvas "
                                  << int(want[0]) << " " << int(want[1]) << " " << int(want[2]);
            }
        return mismatches;
    };
    EXPECT_EQ(mismatchesWithCanvas(shot), 0);

    // A whole repaint in which only a part changes, then a repaint of one view: the window
    // follows the canvas each time, the unchanged rest included.
    const auto paintedAfter = [&](const std::function<void()>& change) {
        // Taken before the change, so that a paint set off by the change itself is counted as
        // well.
        const int64_t swaps = window->getSwapCount();
        change();
        EXPECT_TRUE(displaytest::pumpUntil(system, [&] {
            dispatch(effEditIdle);
            return window->getSwapCount() > swaps;
        })) << "a paint after the change";
        // A few more idle calls let paints that are still queued finish before the screenshot.
        for (int k = 0; k < 3; ++k)
            dispatch(effEditIdle);
        return host.screenshot(frameWindow);
    };
    // Green gets a new colour and the frame is marked as a whole, so the views that did not change
    // are drawn again too.
    const testsupport::RgbaImage wholeRepaint = paintedAfter([&] {
        editor.green->setBackgroundColor(CColor(90, 120, 200, 255));
        editor.getFrame()->setDirty(true);
    });
    EXPECT_EQ(mismatchesWithCanvas(wholeRepaint), 0) << "after a whole repaint";
    // The point (300, 90) lies in green's area. Without this check, a window and a canvas that
    // both kept the old colour would still agree.
    EXPECT_NE(std::memcmp(wholeRepaint.at(int(300 * zoom), int(90 * zoom)), shot.at(int(300 * zoom), int(90 * zoom)), 3), 0)
        << "the changed part shows";
    // Here only red is marked. The comparison still covers the full window, so it would reveal
    // damage to the parts that were not repainted.
    const testsupport::RgbaImage oneView = paintedAfter([&] {
        editor.red->setBackgroundColor(CColor(200, 180, 40, 255));
        editor.red->setDirty(true);
    });
    EXPECT_EQ(mismatchesWithCanvas(oneView), 0) << "after one view's repaint";

    // The picture is where the zoom puts it: the white PNG (255 stored as 254) and the red
    // container's left edge at 10 GUI units.
    const auto px = [&](double guiX, double guiY) { return shot.at(int(guiX * zoom), int(guiY * zoom)); };
    // The white bitmap starts 100 right of the view's origin (20, 120) and covers (120, 120) to
    // (128, 128), so (124, 124) is its middle.
    EXPECT_EQ(px(124, 124)[0], 254);
    EXPECT_EQ(px(124, 124)[1], 254);
    EXPECT_EQ(px(124, 124)[2], 254);
    // Red begins at x = 10: two units inside shows its 220, two units outside shows the frame's
    // background, 30.
    EXPECT_EQ(px(12, 50)[0], 220);
    EXPECT_EQ(px(8, 50)[0], 30);
    EXPECT_EQ(px(25, 122)[0], 249) << "the PNG's top-left quadrant, premultiplied";
    // The stretched picture covers (50, 120) to (110, 150), so (60, 145) lies in its left and
    // lower half, whose blue of 230 is stored as 229.
    EXPECT_EQ(px(60, 145)[2], 229) << "the stretched PNG's bottom-left quadrant";

    dispatch(effEditClose);
    dispatch(effClose);
    // The factory and the zoom are shared by the tests in this process, so both are put back for
    // the next one.
    Ostra::installPluginInstanceFactory(nullptr);
    nextZoom = 1.0;
}

INSTANTIATE_TEST_SUITE_P(Zooms, OpenGLWindowDisplay, testing::Values(1.0, 1.5),
                         [](const testing::TestParamInfo<double>& info) { return info.param == 1.0 ? "One" : "OneAndAHalf"; });

TEST(PrimitiveTableDisplay, TheOpenGLWindowShowsTheTableAsTheSoftwareContextDrawsItWithinOneLevel)
{
    displaytest::HostDisplay host;
    QV_REQUIRE_DISPLAY(host);
    nextZoom = 1.0;
    // Has to be set before the editor is opened below, which is when the frame is filled.
    nextEditorShowsTable = true;
    Ostra::installPluginInstanceFactory(makePaintCore);
    AEffect* effect = VSTPluginMain(quietHost);
    ASSERT_NE(effect, nullptr);
    const auto dispatch = [effect](int32_t opcode, intptr_t value = 0, void* ptr = nullptr) {
        return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
    };
    const Window hostWindow = host.createTopLevel(0, 0, 700, 400);
    ASSERT_EQ(dispatch(effEditOpen, 0, reinterpret_cast<void*>(hostWindow)), 1);
    PaintEditor& editor = lastPaintCore->editor;
    // Also shows that the flag was read in time, because table is only set in that mode.
    ASSERT_NE(editor.table, nullptr);
    displaytest::keepGlDriversLoaded();
    auto* window = dynamic_cast<Merra::CFrameWin32_OpenGL*>(editor.getFrame()->getPlatformFrame());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->hasGlContext());
    os::WindowInfo info;
    ASSERT_TRUE(os::getWindowInfo(window->getWindowHandle(), info));
    gui::WindowSystem& system = gui::activeWindowSystem();
    ASSERT_TRUE(displaytest::pumpUntil(system, [&] {
        dispatch(effEditIdle);
        return editor.table->draws > 0;
    })) << "the first paint";
    for (int k = 0; k < 5; ++k)
        dispatch(effEditIdle);
    const testsupport::RgbaImage shot = host.screenshot(Window(info.nativeId));
    ASSERT_EQ(shot.width, kEditorWidth);
    ASSERT_EQ(shot.height, kEditorHeight);

    displaytest::AggCanvas software(kEditorWidth, kEditorHeight);
    // The window's paints have cleared the views' dirty flags, so the frame is marked again before
    // the software context draws it.
    editor.getFrame()->setDirty(true);
    editor.getFrame()->draw(software.context());
    // Rounds up, so a last row that is only partly filled is compared as well: 12 primitives in 5
    // columns give (12 + 4) / 5 = 3 rows.
    const int rows = int(drawtest::primitives().size() + PrimitiveTableView::kColumns - 1) / PrimitiveTableView::kColumns;
    int differing = 0;
    for (int y = 0; y < rows * drawtest::kCellHeight; ++y)
        for (int x = 0; x < PrimitiveTableView::kColumns * drawtest::kCellWidth; ++x) {
            const uint8_t* g = shot.at(x, y);
            const CColor s = software.at(x, y);
            // The channel that differs most decides. A difference of 1 is accepted, 2 is not.
            const int worst = std::max({std::abs(g[0] - s.red), std::abs(g[1] - s.green), std::abs(g[2] - s.blue)});
            if (worst > 1 && ++differing <= 6)
                ADD_FAILURE() << "(" << x << ", " << y << ") window " << int(g[0]) << " " << int(g[1]) << " "
                              << int(g[2]) << ", software " << int(s.red) << " " << int(s.green) << " " << int(s.blue);
        }
    EXPECT_EQ(differing, 0);
    // The screenshot is saved only when this variable names a folder, and the result does not
    // depend on it.
    if (const char* folder = std::getenv("QUORVEL_TEST_PNG_DIR"))
        testsupport::writePng(std::string(folder) + "/primitive-table-window.png", shot);

    dispatch(effEditClose);
    dispatch(effClose);
    Ostra::installPluginInstanceFactory(nullptr);
    nextEditorShowsTable = false;
}

// GLEW's code for a context of OpenGL 1.0 only.
struct FailingGlewStarter final : gl::IGlewStarter {
    unsigned start() override { return 2; }
} failingGlew;

TEST(OpenGLWindowDisplayFailure, AFailedGlewShowsItsCodeAndTheVersionAndNothingIsPainted)
{
    displaytest::HostDisplay host;
    QV_REQUIRE_DISPLAY(host);
    std::vector<os::MessageBoxRequest> boxes;
    // Collects the requests and answers OK at once, so no message box waits for a user.
    os::installMessageBoxResponder([&](const os::MessageBoxRequest& request) {
        boxes.push_back(request);
        return int32_t(os::kAnswerOk);
    });
    // In place before the editor is opened and removed right after, because the OpenGL start-up
    // runs during effEditOpen.
    gl::setGlewStarter(&failingGlew);
    nextZoom = 1.0;
    Ostra::installPluginInstanceFactory(makePaintCore);
    AEffect* effect = VSTPluginMain(quietHost);
    ASSERT_NE(effect, nullptr);
    const auto dispatch = [effect](int32_t opcode, intptr_t value = 0, void* ptr = nullptr) {
        return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
    };
    const Window hostWindow = host.createTopLevel(0, 0, 700, 400);
    ASSERT_EQ(dispatch(effEditOpen, 0, reinterpret_cast<void*>(hostWindow)), 1);
    gl::setGlewStarter(nullptr);
    displaytest::keepGlDriversLoaded();
    auto* window = dynamic_cast<Merra::CFrameWin32_OpenGL*>(lastPaintCore->editor.getFrame()->getPlatformFrame());
    ASSERT_NE(window, nullptr);
    // One box reports the GLEW code, the other the nanovg context that could not be made, in that
    // order.
    ASSERT_EQ(boxes.size(), 2u);
    const std::u16string prefix = u"Error during GL init. Errorcode: 2";
    // Only the beginning is compared, because the text after it depends on the installed GLEW.
    EXPECT_EQ(boxes[0].text.substr(0, prefix.size()), prefix);
    EXPECT_GT(boxes[0].text.size(), prefix.size()) << "GLEW's own text follows the code";
    EXPECT_EQ(boxes[0].caption, u"Error");
    EXPECT_EQ(boxes[0].style, uint32_t(os::kMessageBoxOk));
    EXPECT_EQ(boxes[0].owner, nullptr);
    const std::u16string version = u"Error creating nvg context(GL3)found GL Version: ";
    // Stops the test unless some version text follows the fixed words. The version itself depends
    // on the driver and is not compared.
    ASSERT_GT(boxes[1].text.size(), version.size());
    EXPECT_EQ(boxes[1].text.substr(0, version.size()), version);
    EXPECT_EQ(window->getNVGContext(), nullptr);
    EXPECT_EQ(window->getDrawContext(), nullptr);
    // The start counts as done although it failed, so later paints do not try again and show no
    // further boxes.
    EXPECT_TRUE(window->isGlStarted());

    for (int k = 0; k < 10; ++k) {
        dispatch(effEditIdle);
        // Paints directly as well as through the idle call, so the check does not depend on a
        // paint event arriving.
        window->paint(window->getWindowHandle());
    }
    // The view exists in the frame, so a count of 0 means that no paint got as far as drawing.
    EXPECT_EQ(lastPaintCore->editor.picture->draws, 0);
    EXPECT_EQ(boxes.size(), 2u) << "the start-up runs once";

    dispatch(effEditClose);
    dispatch(effClose);
    Ostra::installPluginInstanceFactory(nullptr);
    // The responder refers to the local list of boxes, so it has to be removed before the list
    // goes out of scope.
    os::installMessageBoxResponder(nullptr);
}

// The editor does not fit the test screen at full size: it opens at the stored zoom of 70 %.
TEST(QuorvelHostEditorScreenshot, TheBuiltModulesEditorShowsItsFrameAsTheCpuCanvasDrawsItAndClosesWithoutATrace)
{
    displaytest::HostDisplay host;
    QV_REQUIRE_DISPLAY(host);
    const char* buildDir = std::getenv("QUORVEL_TEST_BUILD_DIR");
    ASSERT_NE(buildDir, nullptr);
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("screenshot");
    const std::string path = (folder / "editor.png").string();
    // The host inherits this process's registry root.
    CQuorvel::writeRegistryString("EditorScale", "70");
    // And its content location, where the factory library is installed for both editors.
    const displaytest::InstalledFactoryLibrary library;
    // The editor runs in a process of its own, so the picture file, the printed lines and the exit
    // status are all the test gets back.
    const testsupport::ProgramRun run =
        testsupport::runProgram({std::string(buildDir) + "/quorvel-host", "--editor-screenshot", path});
    // Written before the status is checked, because a failed assertion leaves the test and would
    // keep 70 % in force for later tests.
    CQuorvel::writeRegistryString("EditorScale", "100");
    ASSERT_EQ(run.status, 0) << run.errors;
    const int width = int(CQuorvelEditor::kEditorWidth * 0.7f), height = int(CQuorvelEditor::kEditorHeight * 0.7f);
    EXPECT_EQ(width, 1220);
    EXPECT_EQ(height, 782);
    EXPECT_NE(run.output.find("The editor's window: 1220 x 782\n"), std::string::npos) << run.output;
    // The first and the last occurrence are the same, so the line was printed once. The check
    // above has already shown that it is there.
    EXPECT_EQ(run.output.find("The editor's window:"), run.output.rfind("The editor's window:")) << "one child";
    EXPECT_NE(run.output.find("Wrote the editor's picture to"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Closing the editor left no window"), std::string::npos) << run.output;
    testsupport::RgbaImage image;
    ASSERT_TRUE(testsupport::readPng(path, image));
    // The picture is in memory by now, so the folder can go before the comparisons.
    std::filesystem::remove_all(folder);
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);

    // The same editor in this process, its frame drawn into a CPU canvas at the module's zoom;
    // the rectangles of its views, and those of the areas a musician looks for first.
    std::vector<uint8_t> expected;
    std::vector<Merra::CRect> viewRects;
    struct Area {
        const char* name;
        Merra::CRect rect;
    };
    std::vector<Area> areas;
    {
        enginetest::EngineTestHarness engine;
        CQuorvelEditor& editor = *engine.core().getQuorvelEditor();
        // Divides in single precision, which gives the same value as the 0.7f used for the width
        // and height above.
        const double zoom = float(70) / 100.0f;
        editor.setZoomFactor(zoom);
        const Window hostWindow = host.createTopLevel(0, 0, width, height);
        editor.open(reinterpret_cast<void*>(hostWindow));
        ASSERT_NE(editor.getFrame(), nullptr);
        displaytest::keepGlDriversLoaded();
        // Drawn while the editor is open. The result is a copy, so it can still be compared after
        // the editor is closed.
        expected = drawOnCanvas(editor.getFrame(), width, height, zoom);
        Merra::CFrame* frame = editor.getFrame();
        // Hidden views are left out, since the background may show where they lie.
        for (int32_t i = 0; i < frame->getNbViews(); ++i)
            if (frame->getView(i)->isVisible())
                viewRects.push_back(frame->getView(i)->getViewSize());
        const CQuorvelEditor::PageViews& pages = editor.pages;
        for (int32_t i = 0; i < frame->getNbViews(); ++i) {
            auto* area = dynamic_cast<Merra::CViewContainer*>(frame->getView(i));
            // The macro area is recognised by its first child, a macro text box. The count is
            // tested first, so an empty container is never asked for a child.
            if (area && area->getNbViews() > 0 && dynamic_cast<CMakroTextBox*>(area->getView(0)))
                areas.push_back({"macro area", area->getViewSize()});
            if (dynamic_cast<Merra::CUndoButton*>(frame->getView(i)))
                areas.push_back({"undo button", frame->getView(i)->getViewSize()});
        }
        // Rectangles are copied instead of keeping view pointers, because the views are not used
        // after the editor closes.
        areas.push_back({"keyboard", pages.keyboard->getViewSize()});
        areas.push_back({"pitch wheel", pages.pitchWheel->getViewSize()});
        areas.push_back({"modulation wheel", pages.modWheel->getViewSize()});
        areas.push_back({"centre tabs", pages.centerTabs->getViewSize()});
        areas.push_back({"zoom menu", pages.zoomMenu->getViewSize()});
        editor.close();
    }
    // Where the factory skin places them.
    ASSERT_EQ(areas.size(), 7u) << "the macro area and the undo button are in the frame";
    const auto rectOf = [&areas](const std::string& name) {
        for (const Area& area : areas)
            if (name == area.name)
                return editortest::text(area.rect);
        // An unknown name gives an empty text, which makes the comparison fail with a readable
        // message.
        return std::string();
    };
    EXPECT_EQ(rectOf("undo button"), "(565, 8, 651, 50)");
    EXPECT_EQ(rectOf("centre tabs"), "(481, 478, 1263, 850)");
    // The loop below indexes rows of width times 4 bytes, so a canvas of another size has to stop
    // the test here.
    ASSERT_EQ(expected.size(), size_t(width) * size_t(height) * 4);
    int mismatches = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* want = expected.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            const uint8_t* shot = image.at(x, y);
            // One unit at an anti-aliased edge varies between runs of the same picture (not
            // diagnosed: seen only at the master dial's edge beside the meter); more is a fault.
            const bool differs = std::abs(int(want[0]) - int(shot[0])) > 1 ||
                                 std::abs(int(want[1]) - int(shot[1])) > 1 ||
                                 std::abs(int(want[2]) - int(shot[2])) > 1;
            if (differs && ++mismatches <= 5)
                ADD_FAILURE() << "(" << x << ", " << y << "): " << int(shot[0]) << " " << int(shot[1]) << " "
                              << int(shot[2]) << ", canvas " << int(want[0]) << " " << int(want[1]) << " "
                              << int(want[2]);
        }
    EXPECT_EQ(mismatches, 0);

    // Where no view lies, the picture is the factory background scaled to 0.7; the scaling
    // blends only along the background's own edges, which a few grid points may meet. Each area
    // shows more than the background.
    skinmodeltest::InstalledModel model("");
    Merra::ISkinFileContainer* factory = Merra::openSkinContainer("internal@skins/factory.zip", true, true);
    model.model.loadSkin(factory);
    // The test's own reference to the container is given back as soon as the skin has been loaded.
    factory->release();
    Merra::CBitmap* background = model.model.getElementBitmap(0);
    ASSERT_NE(background, nullptr);
    // The lookup below uses the editor's width as the length of a background row, which is only
    // right when the bitmap is exactly that wide.
    ASSERT_EQ(int(background->getWidth()), CQuorvelEditor::kEditorWidth);
    const auto* pixels = static_cast<const uint8_t*>(background->getPixelBuffer());
    ASSERT_NE(pixels, nullptr);
    int points = 0, matching = 0;
    // Maps a picture pixel back to the unscaled background, rounding down: pixel (100, 200) reads
    // background pixel (142, 285).
    const auto backgroundAt = [&](int x, int y) {
        return pixels + (size_t(int(y / 0.7)) * size_t(CQuorvelEditor::kEditorWidth) + size_t(int(x / 0.7))) * 4;
    };
    for (const Area& area : areas) {
        SCOPED_TRACE(area.name);
        int differing = 0;
        // Areas are in GUI units and are scaled to pixels here. The undo button, from 565 to 651,
        // covers columns 395 to 454.
        for (int y = int(area.rect.top * 0.7); y < int(area.rect.bottom * 0.7); ++y)
            for (int x = int(area.rect.left * 0.7); x < int(area.rect.right * 0.7); ++x) {
                const uint8_t* shot = image.at(x, y);
                const uint8_t* drawn = backgroundAt(x, y);
                // A channel has to be more than 8 away to count, so slight blending from the
                // scaling is not taken for something drawn on top.
                differing += std::abs(shot[0] - drawn[0]) > 8 || std::abs(shot[1] - drawn[1]) > 8 ||
                                     std::abs(shot[2] - drawn[2]) > 8
                                 ? 1
                                 : 0;
            }
        EXPECT_GT(differing, 20) << "drawn over the background";
    }
    const auto underAView = [&](int x, int y) {
        // Goes back from pixels to GUI units, because the view rectangles were collected unscaled.
        const double fx = x / 0.7, fy = y / 0.7;
        for (const Merra::CRect& r : viewRects)
            // A few pixels more: halos and antialiased edges.
            if (fx >= r.left - 6 && fx < r.right + 6 && fy >= r.top - 6 && fy < r.bottom + 6)
                return true;
        return false;
    };
    // A fine grid: the pages leave only narrow gaps of background between them.
    for (int y = 60; y < image.height - 60; y += 11)
        for (int x = 10; x < image.width - 10; x += 13) {
            // The grid has 61 rows and 93 columns in a picture of 1220 x 782, or 5673 points, and
            // only those clear of every visible view are counted.
            if (underAView(x, y))
                continue;
            const uint8_t* shot = image.at(x, y);
            const uint8_t* drawn = backgroundAt(x, y);
            ++points;
            // All three channels must be within 3 of the background for a point to match.
            matching += std::abs(shot[0] - drawn[0]) <= 3 && std::abs(shot[1] - drawn[1]) <= 3 &&
                                std::abs(shot[2] - drawn[2]) <= 3
                            ? 1
                            : 0;
        }
    // A minimum number of points gives the share below some weight. It would mean little if the
    // views covered nearly the whole grid.
    EXPECT_GT(points, 100) << "the pages leave the background visible in places";
    // More than 95 % must match, in whole numbers: of 200 points at least 191. The remainder
    // allows for points on the background's blended edges.
    EXPECT_GT(matching, points * 95 / 100) << matching << " of " << points;
}

}  // namespace
