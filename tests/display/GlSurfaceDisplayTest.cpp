// The GL surface on a real display: a 300 x 200 child of a test top-level window (the host)
// presents the canvas so that the back buffer and the window equal it byte for byte; GLEW's
// failure is reported; the debug renderer's errors reach the log and standard output.
#include "platform/gui/gl/GlSurface.h"

#include <gtest/gtest.h>

// After GoogleTest, whose names X11's macros would hide; GLEW before any other GL header.
#include <GL/glew.h>
#include <GL/glx.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "DisplayTestSupport.h"
#include "platform/gui/gl/GlErrorLog.h"
#include "platform/gui/window/X11WindowSystem.h"
#include "support/CanvasScene.h"
#include "support/TestSupport.h"

using namespace gl;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 300, kHeight = 200;

// Differences in R, G and B between an image and the canvas; the first few are added as failures.
int rgbMismatches(const testsupport::RgbaImage& image, const nvg::NVGcanvas& canvas, const char* what)
{
    if (image.width != canvas.width || image.height != canvas.height) {
        ADD_FAILURE() << what << " is " << image.width << " x " << image.height;
        return -1;
    }
    int mismatches = 0;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const uint8_t* expected = canvas.pixels + size_t(y) * size_t(canvas.stride) + size_t(x) * 4;
            const uint8_t* got = image.at(x, y);
            if (std::memcmp(expected, got, 3) != 0 && ++mismatches <= 5)
                ADD_FAILURE() << what << " (" << x << ", " << y << "): " << int(got[0]) << " " << int(got[1]) << " "
                              << int(got[2]) << ", canvas " << int(expected[0]) << " " << int(expected[1]) << " "
                              << int(expected[2]);
        }
    return mismatches;
}

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A driver that offers only GLX 1.1.
struct FailingGlewStarter final : gl::IGlewStarter {
    unsigned start() override { return GLEW_ERROR_GLX_VERSION_11_ONLY; }
};

class GlSurfaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        QV_REQUIRE_DISPLAY(host);
        system = gui::X11WindowSystem::open();
        ASSERT_NE(system, nullptr);
        hostWindow = host.createTopLevel(40, 40, 400, 300);
        log = glErrorLogPath();
        fs::remove(log);
    }

    void TearDown() override { setGlewStarter(nullptr); }

    // A surface with GLEW and a debug GL2 canvas started, as the frame window starts them; the
    // context is current only during the start-up.
    void start()
    {
        surface = GlSurface::open(*system, hostWindow, kWidth, kHeight);
        ASSERT_NE(surface, nullptr);
        ASSERT_NE(surface->window(), nullptr);
        ASSERT_TRUE(surface->hasContext());
        ASSERT_TRUE(surface->failures().empty()) << surface->failures()[0].text;
        bool exposed = false;
        surface->window()->setEventHandler([&](const gui::GuiEvent& event) {
            exposed |= event.kind == gui::EventKind::kPaint;
        });
        ASSERT_TRUE(displaytest::pumpUntil(*system, [&] { return exposed; }));
        surface->window()->setEventHandler(nullptr);
        EXPECT_EQ(glXGetCurrentContext(), nullptr);
        ASSERT_TRUE(surface->makeCurrent());
        displaytest::keepGlDriversLoaded();
        ASSERT_TRUE(surface->initGlew()) << surface->lastFailure()->text;
        canvas = nvg::nvgCreateGL2(nvg::NVG_ANTIALIAS | nvg::NVG_DEBUG);
        ASSERT_NE(canvas, nullptr);
        ASSERT_TRUE(testsupport::prepareScene(canvas, assets));
        surface->doneCurrent();
        EXPECT_EQ(glXGetCurrentContext(), nullptr);
    }

    void stop()
    {
        if (canvas) {
            // Deleted with its context current, so that its texture goes too.
            EXPECT_TRUE(surface->makeCurrent());
            nvg::nvgDeleteGL2(canvas);
            surface->doneCurrent();
            canvas = nullptr;
        }
        surface.reset();
    }

    // One paint of the scene: the back buffer before the swap, the window after it. `before`
    // runs with the context current, just before the frame ends.
    void paint(int variant, const std::function<void()>& before = nullptr)
    {
        ASSERT_TRUE(surface->beginPaint(kWidth, kHeight));
        nvg::nvgBeginFrame(canvas, kWidth, kHeight, 1);
        testsupport::drawSceneContent(canvas, assets, kWidth, kHeight, variant);
        if (before)
            before();
        nvg::nvgEndFrame(canvas);
        backBuffer = displaytest::readBackBuffer(kWidth, kHeight);
        surface->endPaint();
        EXPECT_EQ(glXGetCurrentContext(), nullptr) << "current only while painting";
        XSync(static_cast<Display*>(system->display()), False);
        screen = host.screenshot(Window(surface->window()->handle()));
    }

    displaytest::HostDisplay host;
    std::unique_ptr<gui::X11WindowSystem> system;
    Window hostWindow = 0;
    std::unique_ptr<GlSurface> surface;
    nvg::NVGcontext* canvas = nullptr;
    testsupport::SceneAssets assets;
    testsupport::RgbaImage backBuffer, screen;
    fs::path log;
};

TEST_F(GlSurfaces, TheSurfaceIsALegacyDoubleBufferedContextWithTheWantedBuffers)
{
    start();
    ASSERT_TRUE(surface->makeCurrent());
    struct Query {
        GLenum name;
        GLint expected;
    };
    const Query queries[] = {{GL_RED_BITS, 8},   {GL_GREEN_BITS, 8},   {GL_BLUE_BITS, 8},
                             {GL_DEPTH_BITS, 24}, {GL_STENCIL_BITS, 8}, {GL_DOUBLEBUFFER, GL_TRUE}};
    for (const Query& query : queries) {
        GLint value = -1;
        glGetIntegerv(query.name, &value);
        EXPECT_EQ(value, query.expected) << std::hex << query.name;
    }
    // A legacy context is a compatibility one: the fixed-function calls of the paint work.
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    if (glGetError() == GL_NO_ERROR) {
        EXPECT_NE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, 0);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    surface->doneCurrent();
    EXPECT_EQ(host.children(hostWindow).size(), 1u);
    stop();
}

TEST_F(GlSurfaces, PresentsEqualTheCanvasBeforeAndAfterTheSwap)
{
    start();
    nvg::NVGcontext* cpu = nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS);
    testsupport::SceneAssets cpuAssets;
    ASSERT_TRUE(testsupport::prepareScene(cpu, cpuAssets));
    const fs::path folder = testsupport::makeTemporaryFolder("gl-present");
    testing::internal::CaptureStdout();
    testsupport::RgbaImage first;
    // Two paints of one scene (the paint's projection is multiplied again each time), then a
    // changed scene.
    for (int variant : {0, 0, 1}) {
        SCOPED_TRACE(testing::Message() << "variant " << variant);
        paint(variant);
        const nvg::NVGcanvas shown = nvg::nvgCanvas(canvas);
        EXPECT_EQ(rgbMismatches(backBuffer, shown, "back buffer"), 0);
        EXPECT_EQ(rgbMismatches(screen, shown, "window"), 0);
        // The GL2 canvas rasterises as the CPU one does.
        testsupport::drawScene(cpu, cpuAssets, kWidth, kHeight, variant);
        const nvg::NVGcanvas reference = nvg::nvgCanvas(cpu);
        EXPECT_EQ(std::memcmp(reference.pixels, shown.pixels, size_t(shown.stride) * size_t(shown.height)), 0);
        if (first.pixels.empty())
            first = screen;
    }
    EXPECT_NE(first.pixels, screen.pixels) << "the changed scene shows new pixels";
    const std::string path = (folder / "window.png").string();
    ASSERT_TRUE(testsupport::writePng(path, screen));
    testsupport::RgbaImage read;
    ASSERT_TRUE(testsupport::readPng(path, read));
    EXPECT_EQ(read.width, kWidth);
    EXPECT_EQ(read.height, kHeight);
    EXPECT_TRUE(read.pixels == screen.pixels);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the debug renderer found no GL error";
    EXPECT_FALSE(fs::exists(log));
    nvg::nvgDeleteCPU(cpu);
    fs::remove_all(folder);
    stop();
}

TEST_F(GlSurfaces, TranslucentCanvasPixelsReplaceWhatTheBufferHeldWhateverTheBlendState)
{
    start();
    // White in the buffer and blending left on by someone else: neither shows through.
    paint(2, [] {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    });
    const nvg::NVGcanvas shown = nvg::nvgCanvas(canvas);
    EXPECT_LT(shown.pixels[3], 255) << "the canvas is translucent at the top left";
    EXPECT_EQ(rgbMismatches(backBuffer, shown, "back buffer"), 0);
    EXPECT_EQ(rgbMismatches(screen, shown, "window"), 0);
    stop();
}

TEST_F(GlSurfaces, AFailedGlewStartUpReportsGlewsCodeAndText)
{
    surface = GlSurface::open(*system, hostWindow, kWidth, kHeight);
    ASSERT_TRUE(surface->hasContext());
    FailingGlewStarter failing;
    setGlewStarter(&failing);
    ASSERT_TRUE(surface->makeCurrent());
    displaytest::keepGlDriversLoaded();
    EXPECT_FALSE(surface->initGlew());
    surface->doneCurrent();
    ASSERT_NE(surface->lastFailure(), nullptr);
    EXPECT_EQ(surface->lastFailure()->step, GlStep::kGlew);
    EXPECT_EQ(surface->lastFailure()->code, unsigned(GLEW_ERROR_GLX_VERSION_11_ONLY));
    EXPECT_EQ(surface->lastFailure()->text, "GLX 1.2 and up are not supported");
    // Without a nanovg canvas a paint still swaps an undrawn buffer.
    EXPECT_TRUE(surface->beginPaint(kWidth, kHeight));
    surface->endPaint();
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    stop();
}

TEST_F(GlSurfaces, ErrorsFoundAfterTheUploadGoToTheLogAndStandardOutput)
{
    start();
    paint(0);  // makes the texture; later paints only upload and draw
    ASSERT_FALSE(fs::exists(log));

    // An unpack buffer too small for the canvas, left bound by someone else: the upload fails.
    GLuint buffer = 0;
    const auto smallUnpackBuffer = [&] {
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_UNPACK_BUFFER, 16, nullptr, GL_STREAM_DRAW);
    };
    testing::internal::CaptureStdout();
    paint(0, smallUnpackBuffer);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error 00000502 after upload\n");
    EXPECT_EQ(contents(log), "Error 00000502 after upload\n");
    ASSERT_TRUE(surface->makeCurrent());
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    surface->doneCurrent();

    // An error left pending is found after the next step, the upload: the log holds only it.
    const auto badLineWidth = [] { glLineWidth(-1.0f); };
    testing::internal::CaptureStdout();
    paint(1, badLineWidth);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error 00000501 after upload\n");
    EXPECT_EQ(contents(log), "Error 00000501 after upload\n");
    EXPECT_EQ(rgbMismatches(screen, nvg::nvgCanvas(canvas), "window"), 0) << "the present itself went on";

    // A link at the log's path is not followed.
    const fs::path target = log.parent_path() / "target.txt";
    std::ofstream(target) << "keep";
    fs::remove(log);
    fs::create_symlink(target, log);
    testing::internal::CaptureStdout();
    paint(1, badLineWidth);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error 00000501 after upload\n");
    EXPECT_EQ(contents(target), "keep");
    EXPECT_TRUE(fs::is_symlink(log));
    fs::remove(log);
    fs::remove(target);
    stop();
}

TEST_F(GlSurfaces, CreatingPresentingAndDestroyingTwiceLeavesNothingBehind)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        start();
        paint(round);
        EXPECT_EQ(rgbMismatches(screen, nvg::nvgCanvas(canvas), "window"), 0);
        stop();
        XSync(host.display(), False);
        EXPECT_TRUE(host.children(hostWindow).empty()) << "the window goes with the surface";
        EXPECT_EQ(glXGetCurrentContext(), nullptr);
    }
    // The leak checks at the end of this process cover the rest.
}

}  // namespace
