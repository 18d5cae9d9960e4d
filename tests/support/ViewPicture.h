#pragma once

// One view drawn alone on the CPU vector canvas: its own rectangle at the picture's origin,
// scaled by the zoom, over a background filled first.

#include <cstddef>
#include <cstdint>

#include "lib/Merra_CDrawContext_GL.h"
#include "lib/Merra_CView.h"
#include "platform/gui/vector/NanoVG.h"
#include "support/PngFile.h"

namespace testsupport {

inline RgbaImage drawViewAlone(Merra::CView& view, float zoom, const Merra::CColor& background)
{
    const Merra::CRect size = view.getViewSize();
    const int w = int(size.getWidth() * zoom + 0.5), h = int(size.getHeight() * zoom + 0.5);
    nvg::NVGcontext* vg = nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS);
    RgbaImage picture;
    {
        Merra::CDrawContext_GL context(nullptr, nullptr, nullptr);
        nvg::nvgBeginFrame(vg, w, h, 1.0f);
        nvg::nvgScale(vg, zoom, zoom);
        context.attachNVGContext(vg);
        context.setSurfaceSize(int(size.getWidth()), int(size.getHeight()));
        context.resetClipRect();
        context.offset = Merra::CPoint(-size.left, -size.top);
        context.setFillColor(background);
        context.drawRect(size, Merra::kDrawFilled);
        view.draw(&context);
        nvg::nvgEndFrame(vg);
        const nvg::NVGcanvas canvas = nvg::nvgCanvas(vg);
        picture.width = w;
        picture.height = h;
        picture.pixels.resize(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    picture.pixels[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] =
                        canvas.pixels[size_t(y) * size_t(canvas.stride) + size_t(x) * 4 + size_t(c)];
    }
    nvg::nvgDeleteCPU(vg);
    return picture;
}

// The colour of the picture's pixel at (x, y).
inline Merra::CColor pixelOf(const RgbaImage& picture, double x, double y)
{
    const uint8_t* p = picture.at(int(x), int(y));
    return Merra::CColor(p[0], p[1], p[2], p[3]);
}

}  // namespace testsupport
