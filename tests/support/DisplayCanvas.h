#pragma once

// The two draw contexts on CPU pixels, for drawing the displays through both: the software
// context on a buffer of its own, the OpenGL one on a vector canvas inside one frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CDrawContext_GL.h"
#include "lib/Merra_CFontDesc.h"
#include "platform/gui/vector/NanoVG.h"

namespace displaytest {

class Canvas {
public:
    virtual ~Canvas()
    {
        // Drawing selects sizes and faces on the shared standard font.
        Merra::standardFont.setSize(Merra::CFontDesc::kDefaultSize);
        Merra::standardFont.faceSelector = 0;
    }
    virtual Merra::CDrawContext* context() = 0;
    // Ends the drawing; pixels are read afterwards.
    virtual void finish() {}
    virtual Merra::CColor at(int x, int y) const = 0;
    // Fills the whole canvas in one colour, as the starting state.
    void paint(const Merra::CColor& colour)
    {
        context()->setFillColor(colour);
        context()->drawRect(Merra::CRect(0, 0, width, height), Merra::kDrawFilled);
    }
    int width = 80;
    int height = 40;
};

class AggCanvas : public Canvas {
public:
    AggCanvas(int w = 80, int h = 40)
    {
        width = w;
        height = h;
        pixels.assign(size_t(width) * size_t(height) * 4, 0);
        renderer.attach(pixels.data(), uint32_t(width), uint32_t(height), width * 4);
        ctx.setRenderer(&renderer);
        ctx.resetClipRect();
    }
    Merra::CDrawContext* context() override { return &ctx; }
    Merra::CColor at(int x, int y) const override
    {
        const uint8_t* p = renderer.pixel(x, y);
        return Merra::CColor(p[0], p[1], p[2], p[3]);
    }

private:
    std::vector<uint8_t> pixels;
    Merra::CAggRenderer renderer;
    Merra::CDrawContext_AGG ctx{nullptr, nullptr, nullptr};
};

class GlCanvas : public Canvas {
public:
    GlCanvas(int w = 80, int h = 40) : nvg(nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS))
    {
        width = w;
        height = h;
        ctx = std::make_unique<Merra::CDrawContext_GL>(nullptr, nullptr, nullptr);
        nvg::nvgBeginFrame(nvg, width, height, 1.0f);
        ctx->attachNVGContext(nvg);
        ctx->setSurfaceSize(width, height);
        ctx->resetClipRect();
    }
    ~GlCanvas() override
    {
        if (!finished)
            nvg::nvgEndFrame(nvg);
        ctx.reset();
        nvg::nvgDeleteCPU(nvg);
    }
    Merra::CDrawContext* context() override { return ctx.get(); }
    void finish() override
    {
        nvg::nvgEndFrame(nvg);
        finished = true;
    }
    Merra::CColor at(int x, int y) const override
    {
        const nvg::NVGcanvas canvas = nvg::nvgCanvas(nvg);
        const uint8_t* p = canvas.pixels + size_t(y) * size_t(canvas.stride) + size_t(x) * 4;
        return Merra::CColor(p[0], p[1], p[2], p[3]);
    }

private:
    nvg::NVGcontext* nvg;
    std::unique_ptr<Merra::CDrawContext_GL> ctx;
    bool finished = false;
};

enum class Backend { kSoftware, kOpenGL };

inline std::unique_ptr<Canvas> makeCanvas(Backend backend, int width = 80, int height = 40)
{
    if (backend == Backend::kSoftware)
        return std::make_unique<AggCanvas>(width, height);
    return std::make_unique<GlCanvas>(width, height);
}

}  // namespace displaytest
