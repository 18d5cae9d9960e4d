// Partial paints leave what a whole repaint draws: after 200 random changes of dials and range
// bars, each followed by a paint of only the changed views' areas, the picture equals the same
// frame painted whole into a fresh surface within one level per channel, on the software and the
// OpenGL draw context. The views lie at fractional places and side by side on whole pixels, and
// their anti-aliased edges cross the areas' borders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CDrawContext_GL.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CView.h"
#include "platform/gui/vector/NanoVG.h"
#include "support/DisplayCanvas.h"

using displaytest::Backend;
using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;

namespace {

constexpr int kFrameWidth = 160;
constexpr int kFrameHeight = 120;

// A dial face with a pointer at its value and a range bar under it, all anti-aliased and
// reaching the view's edges.
class DialView : public Merra::CView {
public:
    DialView(const CRect& size, const CColor& face) : CView(size), face_(face) {}
    void draw(Merra::CDrawContext* context) override
    {
        const CRect& r = getViewSize();
        context->setFillColor(CColor(30, 32, 40, 255));
        context->drawRect(r, Merra::kDrawFilled);
        const double barTop = r.bottom - 5.5;
        CRect dial(r.left, r.top, r.right, barTop);
        context->setFillColor(face_);
        context->setFrameColor(CColor(230, 230, 240, 255));
        context->setLineWidth(1.5);
        context->drawEllipse(dial, Merra::kDrawFilledAndStroked);
        const double cx = (dial.left + dial.right) / 2, cy = (dial.top + dial.bottom) / 2;
        const double angle = (0.75 + 1.5 * value) * 3.14159265358979;
        context->setLineWidth(2.5);
        context->setFrameColor(CColor(255, 140, 40, 255));
        context->drawLine(cx, cy, cx + std::cos(angle) * dial.getWidth(), cy + std::sin(angle) * dial.getHeight());
        context->setFillColor(CColor(90, 190, 255, 255));
        const CRect bar(r.left + 0.5, barTop + 1, r.left + 0.5 + value * (r.getWidth() - 1), r.bottom - 0.5);
        context->drawRoundRect(bar, 2, Merra::kDrawFilled);
        context->setDrawMode(Merra::kAdditiveDrawMode);
        context->setFillColor(CColor(60, 30, 0, 255));
        context->drawEllipse(CRect(cx - 4.3, cy - 4.3, cx + 4.3, cy + 4.3), Merra::kDrawFilled);
        context->setDrawMode(Merra::kNormalDrawMode);
        setDirty(false);
    }
    float value = 0.5f;

private:
    CColor face_;
};

// The frame's views: a row side by side on whole pixels, a row at fractional places, and one
// lying over two others.
std::vector<DialView*> addDials(Merra::CFrame& frame)
{
    std::vector<DialView*> dials;
    const auto add = [&](const CRect& size, const CColor& face) {
        auto* dial = new DialView(size, face);
        frame.addView(dial);
        dials.push_back(dial);
    };
    for (int k = 0; k < 5; ++k)
        add(CRect(4 + 30 * k, 4, 34 + 30 * k, 44), CColor(uint8_t(60 + 30 * k), 70, 110, 255));
    for (int k = 0; k < 5; ++k)
        add(CRect(5.3 + 29.7 * k, 50.6, 33.9 + 29.7 * k, 86.2), CColor(70, uint8_t(60 + 30 * k), 90, 255));
    add(CRect(40.5, 30.25, 80.75, 100.5), CColor(120, 60, 140, 200));
    add(CRect(100, 88, 150.4, 117.7), CColor(40, 120, 70, 255));
    return dials;
}

// A surface the frame paints into, kept between paints.
class Surface {
public:
    virtual ~Surface() = default;
    virtual void paint(Merra::CFrame& frame) = 0;
    virtual CColor at(int x, int y) const = 0;
};

class SoftwareSurface : public Surface {
public:
    void paint(Merra::CFrame& frame) override { frame.draw(canvas_.context()); }
    CColor at(int x, int y) const override { return canvas_.at(x, y); }

private:
    displaytest::AggCanvas canvas_{kFrameWidth, kFrameHeight};
};

// One nanovg frame per paint, as the OpenGL window paints; the canvas keeps its pixels.
class OpenGLSurface : public Surface {
public:
    explicit OpenGLSurface(Merra::CFrame& frame) : nvg_(nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS))
    {
        context_ = std::make_unique<Merra::CDrawContext_GL>(&frame, nullptr, nullptr);
        context_->attachNVGContext(nvg_);
        context_->setSurfaceSize(kFrameWidth, kFrameHeight);
    }
    ~OpenGLSurface() override
    {
        testing::internal::CaptureStdout();
        context_.reset();
        testing::internal::GetCapturedStdout();
        nvg::nvgDeleteCPU(nvg_);
    }
    void paint(Merra::CFrame& frame) override
    {
        nvg::nvgBeginFrame(nvg_, float(kFrameWidth), float(kFrameHeight), 1.0f);
        context_->beginFrame();
        frame.draw(context_.get());
        nvg::nvgEndFrame(nvg_);
    }
    CColor at(int x, int y) const override
    {
        const nvg::NVGcanvas canvas = nvg::nvgCanvas(nvg_);
        const uint8_t* p = canvas.pixels + size_t(y) * size_t(canvas.stride) + size_t(x) * 4;
        return CColor(p[0], p[1], p[2], p[3]);
    }

private:
    nvg::NVGcontext* nvg_;
    std::unique_ptr<Merra::CDrawContext_GL> context_;
};

std::unique_ptr<Surface> makeSurface(Backend backend, Merra::CFrame& frame)
{
    if (backend == Backend::kSoftware)
        return std::make_unique<SoftwareSurface>();
    return std::make_unique<OpenGLSurface>(frame);
}

class PartialPaints : public testing::TestWithParam<Backend> {};

TEST_P(PartialPaints, AfterTwoHundredRandomChangesThePictureEqualsAWholeRepaint)
{
    Merra::CFrame frame(CRect(0, 0, kFrameWidth, kFrameHeight));
    frame.setBackgroundColor(CColor(12, 14, 20, 255));
    const std::vector<DialView*> dials = addDials(frame);
    const std::unique_ptr<Surface> painted = makeSurface(GetParam(), frame);
    painted->paint(frame);

    std::mt19937 random(254);
    std::uniform_int_distribution<size_t> pick(0, dials.size() - 1);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::uniform_int_distribution<int> changesPerPaint(1, 3);
    int changes = 0;
    while (changes < 200) {
        for (int k = changesPerPaint(random); k > 0 && changes < 200; --k, ++changes) {
            DialView* dial = dials[pick(random)];
            dial->value = value(random);
            frame.addDirtyRect(dial->getViewSize());
        }
        painted->paint(frame);
    }

    frame.setDirty(true);
    const std::unique_ptr<Surface> whole = makeSurface(GetParam(), frame);
    whole->paint(frame);
    int differing = 0;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            const CColor a = painted->at(x, y), b = whole->at(x, y);
            const int worst = std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue),
                                        std::abs(a.alpha - b.alpha)});
            if (worst > 1 && ++differing <= 6)
                ADD_FAILURE() << "(" << x << ", " << y << ") after partial paints " << int(a.red) << " " << int(a.green)
                              << " " << int(a.blue) << ", whole " << int(b.red) << " " << int(b.green) << " "
                              << int(b.blue);
        }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Contexts, PartialPaints, testing::Values(Backend::kSoftware, Backend::kOpenGL),
                         [](const testing::TestParamInfo<Backend>& info) {
                             return std::string(info.param == Backend::kSoftware ? "Software" : "OpenGL");
                         });

}  // namespace
