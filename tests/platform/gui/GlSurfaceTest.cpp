// Without a display: GL creation reports what failed (the window still exists), GLEW fails
// without a context, and the GL2 canvas draws the scene exactly as the CPU canvas does.
#include "platform/gui/gl/GlSurface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/gui/gl/GlErrorLog.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "support/CanvasScene.h"

using namespace gl;

TEST(GlSurface, WithoutADisplayTheFailuresAreReportedAndTheWindowStays)
{
    // Declared before the surface, so that it is destroyed after it, also when an ASSERT leaves
    // the test early.
    gui::FakeWindowSystem system;
    std::unique_ptr<GlSurface> surface = GlSurface::open(system, 0x42, 300, 200);
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->window(), nullptr) << "the editor stays open without GL";
    EXPECT_EQ(surface->window()->width(), 300);
    EXPECT_EQ(surface->window()->parentHandle(), 0x42u);
    EXPECT_FALSE(surface->hasContext());
    // Failures are kept in the order of the steps. A context needs a visual, so the first failure
    // brings the second with it, and both are recorded.
    ASSERT_EQ(surface->failures().size(), 2u);
    EXPECT_EQ(surface->failures()[0].step, GlStep::kVisual);
    EXPECT_EQ(surface->failures()[0].code, 3u) << "GLX's no-extension code";
    EXPECT_EQ(surface->failures()[1].step, GlStep::kContext);
    EXPECT_EQ(surface->failures()[1].code, 5u) << "GLX's bad-context code";
    EXPECT_FALSE(surface->makeCurrent());
    EXPECT_FALSE(surface->beginPaint(300, 200));
    // Called although beginPaint refused: there is nothing to expect from it but that it returns.
    surface->endPaint();
    // GLEW without a current context finds no GL version.
    EXPECT_FALSE(surface->initGlew());
    // The failed GLEW step becomes the last failure; 1 is GLEW's own code for a missing GL
    // version, and the text is GLEW's message for it.
    ASSERT_NE(surface->lastFailure(), nullptr);
    EXPECT_EQ(surface->lastFailure()->step, GlStep::kGlew);
    EXPECT_EQ(surface->lastFailure()->code, 1u);
    EXPECT_EQ(surface->lastFailure()->text, "Missing GL version");
    // Taken before the reset, as the window can no longer be asked for its handle afterwards.
    const uintptr_t handle = surface->window()->handle();
    surface.reset();
    EXPECT_EQ(system.window(handle), nullptr) << "the window goes with the surface";
}

TEST(GlSurface, WithoutAContextTheGl2CanvasDrawsAsTheCpuCanvas)
{
    nvg::NVGcontext* cpu = nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS);
    nvg::NVGcontext* gl2 = nvg::nvgCreateGL2(nvg::NVG_ANTIALIAS | nvg::NVG_DEBUG);
    ASSERT_NE(cpu, nullptr);
    ASSERT_NE(gl2, nullptr);
    EXPECT_TRUE(nvg::nvgIsGL2(gl2));
    // Each canvas gets assets of its own, because image and font ids belong to the context that
    // made them.
    testsupport::SceneAssets cpuAssets, glAssets;
    ASSERT_TRUE(testsupport::prepareScene(cpu, cpuAssets));
    ASSERT_TRUE(testsupport::prepareScene(gl2, glAssets));
    // Captures what the drawing prints, so that an error report on standard output can be detected
    // after both variants.
    testing::internal::CaptureStdout();
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        testsupport::drawScene(cpu, cpuAssets, 300, 200, variant);
        testsupport::drawScene(gl2, glAssets, 300, 200, variant);
        const nvg::NVGcanvas a = nvg::nvgCanvas(cpu), b = nvg::nvgCanvas(gl2);
        ASSERT_EQ(b.width, 300);
        ASSERT_EQ(b.height, 200);
        // Compares all rows by the stride of the first canvas, so both must lay their pixels out
        // alike.
        EXPECT_EQ(std::memcmp(a.pixels, b.pixels, size_t(a.stride) * size_t(a.height)), 0);
        // Compares pixel (0, 0) with pixel (150, 100), which lies 120600 bytes in. Without this,
        // two blank canvases would count as equal drawings.
        EXPECT_NE(std::memcmp(b.pixels, b.pixels + (100 * 300 + 150) * 4, 4), 0) << "the scene is not uniform";
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing was presented, so no GL errors";
    EXPECT_FALSE(std::filesystem::exists(glErrorLogPath()));
    // Each context goes back through the delete function that belongs to its create function.
    nvg::nvgDeleteGL2(gl2);
    nvg::nvgDeleteCPU(cpu);
}
