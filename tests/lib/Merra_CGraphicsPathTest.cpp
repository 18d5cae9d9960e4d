// The graphics path on both back ends: the vertices it writes to the software renderer, its
// bent curves and clipping of samples, gradients and closing, checked on the pixels of a
// bitmap's software context and of an OpenGL context on a CPU canvas.
#include "lib/Merra_CGraphicsPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext_GL.h"
#include "lib/Merra_CFontDesc.h"

using Merra::CBitmap;
using Merra::CColor;
using Merra::CGraphicsPath;
using Merra::CPoint;
using Merra::CRect;

namespace {

struct Vertex {
    double x, y;
};

// Copies the renderer's vertices in order and drops the move flag, so the vertex written by a
// leading move stays in the result at index 0 and counts in its size.
std::vector<Vertex> lineVertices(const Merra::CAggRenderer& renderer)
{
    std::vector<Vertex> out;
    for (size_t k = 0; k < renderer.pathVertexCount(); ++k) {
        double x = 0, y = 0;
        bool isMove = false;
        renderer.pathVertex(k, x, y, isMove);
        out.push_back({x, y});
    }
    return out;
}

// A drawing surface of each back end, 100 x 100, read back as R, G, B, A.
class Surface {
public:
    virtual ~Surface() = default;
    virtual Merra::CDrawContext* context() = 0;
    virtual void finish() {}
    // Points at the four bytes of one pixel, so index 0 is red and index 3 is alpha. Call finish()
    // before reading.
    virtual const uint8_t* at(int x, int y) = 0;
};

class SoftwareSurface : public Surface {
public:
    SoftwareSurface() { bitmap.setSize(100, 100); }
    Merra::CDrawContext* context() override { return &bitmap.ctx; }
    const uint8_t* at(int x, int y) override
    {
        // Rows are taken as tightly packed, 100 pixels of 4 bytes each: pixel (50, 5) starts at
        // byte (5 x 100 + 50) x 4 = 2200.
        return static_cast<const uint8_t*>(bitmap.getPixelBuffer()) + (size_t(y) * 100 + size_t(x)) * 4;
    }
    CBitmap bitmap;
};

class NanovgSurface : public Surface {
public:
    NanovgSurface()
    {
        nvg = nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS);
        gl = std::make_unique<Merra::CDrawContext_GL>(nullptr, nullptr, nullptr);
        // The frame is opened here and stays open until finish(), so a test can draw as soon as
        // the surface exists. The size matches the 100 x 100 surface, and the ratio of 1 keeps one
        // unit equal to one pixel.
        nvg::nvgBeginFrame(nvg, 100, 100, 1.0f);
        gl->attachNVGContext(nvg);
        gl->resetClipRect();
    }
    ~NanovgSurface() override
    {
        testing::internal::CaptureStdout();
        // The drawing context still holds the NanoVG context attached in the constructor, so it
        // has to go before that context is deleted. Output it prints on the way is captured and
        // dropped.
        gl.reset();
        testing::internal::GetCapturedStdout();
        nvg::nvgDeleteCPU(nvg);
        // The standard font is shared by the whole program, so its size is put back and a change
        // made during one test does not reach the next.
        Merra::standardFont.setSize(Merra::CFontDesc::kDefaultSize);
    }
    Merra::CDrawContext* context() override { return gl.get(); }
    // NanoVG collects the draw calls of a frame and renders them when the frame ends, so the
    // canvas holds the shapes only after this call.
    void finish() override { nvg::nvgEndFrame(nvg); }
    const uint8_t* at(int x, int y) override
    {
        const nvg::NVGcanvas canvas = nvg::nvgCanvas(nvg);
        // The row length comes from the canvas in bytes, so no packing of rows is assumed here,
        // unlike in the software surface.
        return canvas.pixels + size_t(y) * size_t(canvas.stride) + size_t(x) * 4;
    }
    nvg::NVGcontext* nvg = nullptr;
    std::unique_ptr<Merra::CDrawContext_GL> gl;
};

std::unique_ptr<Surface> makeSurface(bool nanovg)
{
    if (nanovg)
        return std::make_unique<NanovgSurface>();
    return std::make_unique<SoftwareSurface>();
}

}  // namespace

TEST(CGraphicsPath, EachContextGetsItsOwnBackEnd)
{
    CBitmap bitmap;
    bitmap.setSize(10, 10);
    CGraphicsPath software(&bitmap.ctx, true);
    // The path writes into the bitmap's own renderer, not a private one. The vertex tests below
    // depend on this when they read the path back through the bitmap.
    EXPECT_EQ(software.getRenderer(), bitmap.getRenderer());
    EXPECT_EQ(software.getNVGContext(), nullptr);
    NanovgSurface surface;
    CGraphicsPath vector(surface.context(), true);
    EXPECT_EQ(vector.getRenderer(), nullptr);
    EXPECT_EQ(vector.getNVGContext(), surface.nvg);
}

TEST(CGraphicsPath, CurvesSampleEveryStepFromTheLeftPoint)
{
    CBitmap bitmap;
    bitmap.setSize(100, 100);
    // With step 3 the samples fall at x = 0, 3, 6 and 9, and the end point is added although it is
    // only 1 further on. In the bent row x = 5 is half way, where the curve gives 1/3, so y = 30 /
    // 3 = 10.
    const struct {
        const char* name;
        CPoint start, end;
        float bend;
        int32_t step;
        std::vector<Vertex> expected;  // after the move to the start
    } rows[] = {
        {"step 3", {0, 0}, {10, 10}, 0.0f, 3, {{0, 0}, {3, 3}, {6, 6}, {9, 9}, {10, 10}}},
        {"step 10: one line", {0, 0}, {10, 10}, 0.0f, 10, {{10, 10}}},
        {"step 1 counts as 1", {0, 0}, {3, 6}, 0.0f, 1, {{0, 0}, {1, 2}, {2, 4}, {3, 6}}},
        // The samples always run left to right: the end lies left, so it comes first.
        {"leftwards", {10, 0}, {0, 10}, 0.0f, 5, {{0, 10}, {5, 5}, {10, 0}}},
        // bendCurve(0.5, 1) = 1 - 2 x 0.5 / 1.5 = 1/3.
        {"bent", {0, 0}, {10, 30}, 1.0f, 5, {{0, 0}, {5, 10}, {10, 30}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The context's offset is added to each vertex, so the expected values below are shifted
        // by 2 and 1. The rows share one renderer, and the exact vertex count also shows that a
        // new path starts without vertices of the row before.
        bitmap.ctx.offset = CPoint(2, 1);
        CGraphicsPath path(&bitmap.ctx, true);
        path.moveToPoint(row.start);
        path.curveTo(row.end, row.bend, row.step);
        const std::vector<Vertex> got = lineVertices(*bitmap.getRenderer());
        // An assertion that stops the test, because the loop below indexes got by the expected
        // count. The extra vertex is the move.
        ASSERT_EQ(got.size(), row.expected.size() + 1);
        for (size_t k = 0; k < row.expected.size(); ++k) {
            EXPECT_NEAR(got[k + 1].x, row.expected[k].x + 2, 1e-4) << k;
            EXPECT_NEAR(got[k + 1].y, row.expected[k].y + 1, 1e-4) << k;
        }
    }
}

TEST(CGraphicsPath, SamplesMoreThanTenPixelsOutsideTheClipAreLeftOut)
{
    CBitmap bitmap;
    bitmap.setSize(100, 100);
    bitmap.ctx.setClipRect(CRect(0, 0, 20, 20));
    CGraphicsPath path(&bitmap.ctx, true);
    path.moveTo(0, 5);
    // The clip from 0 to 20 reaches -10 to 30 once grown, which keeps seven samples. The end point
    // at x = 100 is dropped too, so the path stops at 30.
    path.curveTo(CPoint(100, 5), 0.0f, 5);
    const std::vector<Vertex> got = lineVertices(*bitmap.getRenderer());
    // The move, then x = 0, 5, ..., 30: the clip grown by 10 includes its edge.
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got.back().x, 30.0);
}

class GraphicsPathBackEnds : public testing::TestWithParam<bool> {};

TEST_P(GraphicsPathBackEnds, AVerticalGradientFillsTheShape)
{
    std::unique_ptr<Surface> surface = makeSurface(GetParam());
    CGraphicsPath path(surface->context(), true);
    // The gradient runs down y only, from black at 0 to white at 100. Row 5 comes to about 13, row
    // 50 to about 128 and row 95 to about 242, which the limits below bracket with some room.
    path.fillGradientRect(CPoint(0, 0), CPoint(0, 100), CColor(0, 0, 0, 255), CColor(255, 255, 255, 255), 1.0f);
    path.moveTo(10, 0);
    path.lineTo(90, 0);
    path.lineTo(90, 100);
    path.lineTo(10, 100);
    path.drawPath(1, true, false);
    surface->finish();
    EXPECT_LT(surface->at(50, 5)[0], 30);
    EXPECT_GT(surface->at(50, 95)[0], 225);
    EXPECT_NEAR(surface->at(50, 50)[0], 128, 8);
    EXPECT_EQ(surface->at(20, 50)[0], surface->at(80, 50)[0]) << "constant across";
    EXPECT_EQ(surface->at(5, 50)[3], 0) << "only inside the shape";
}

TEST_P(GraphicsPathBackEnds, TheCloseFlagClosesTheOutline)
{
    // Each pass draws on a fresh surface, so no pixels of the open outline are left when the
    // closed one is checked.
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close);
        std::unique_ptr<Surface> surface = makeSurface(GetParam());
        Merra::CDrawContext* context = surface->context();
        context->setFrameColor(CColor(255, 0, 0, 255));
        CGraphicsPath path(context, true);
        path.setColor(CColor(255, 0, 0, 255));
        path.setLineWidth(2.0f);
        path.moveTo(10, 10);
        path.lineTo(90, 10);
        path.lineTo(90, 90);
        path.drawPath(0, close, false);
        surface->finish();
        EXPECT_GT(surface->at(50, 10)[3], 200) << "the drawn edges";
        // The closing edge runs from (90, 90) back to (10, 10), through (50, 50).
        if (close)
            EXPECT_GT(surface->at(50, 50)[3], 100);
        else
            EXPECT_EQ(surface->at(50, 50)[3], 0);
    }
}

// The name generator turns false into Software and true into Nanovg, so a failing test shows its
// back end in its name.
INSTANTIATE_TEST_SUITE_P(BothBackEnds, GraphicsPathBackEnds, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Nanovg" : "Software"; });
