/*
 * Keeps the page's one shared layout record and the lag pictures derived from it. A skin load
 * refills the record through readModMatrixSkinLayout; ensureModMatrixLagStrips later compares
 * colour and box size with those of the last render and redraws the strips only if they differ.
 * The strips therefore follow a new skin without the loader having to touch them.
 */
#include "source/editor/modmatrix/ModMatrixSkinLayout.h"

#include <algorithm>
#include <cmath>

#include "lib/Merra_CDrawContext.h"
#include "source/editor/modmatrix/CLFOContainer.h"
#include "source/skin/CSkinReader.h"

namespace {

const Merra::CColor kOpaqueWhite(255, 255, 255, 255);

Merra::CSkinFile::font_item_t startFont()
{
    return {kOpaqueWhite, 12.0f, 0};
}

// Sets just the colours and the font; the remaining fields keep what the shape type's own default
// construction gives them.
Merra::CSkinFile::shapeinfo_item_t startShape()
{
    Merra::CSkinFile::shapeinfo_item_t shape;
    for (Merra::CColor* c : {&shape.fill, &shape.on, &shape.frame, &shape.frame_on, &shape.frame_off, &shape.off, &shape.value_color})
        *c = kOpaqueWhite;
    shape.font = startFont();
    return shape;
}

}  // namespace

mmx_layout_t::mmx_layout_t()
    : source_font(startFont()),
      source_background(startShape()),
      source_enable_color_on(kOpaqueWhite),
      source_enable_color_off(kOpaqueWhite),
      source_collapse(startShape()),
      source_add(startShape()),
      target_background(startShape()),
      target_enable_color_on(kOpaqueWhite),
      target_enable_color_off(kOpaqueWhite),
      target_select(startShape()),
      target_mode(startShape()),
      target_strength_bg(startShape()),
      target_strength_value(startShape()),
      target_strength_value_modulated(startShape()),
      target_lag(startShape()),
      target_shape(startShape()),
      lagKeyColor(0, 255, 255, 255)
{
    container.tab_selected = startShape();
    container.tab_normal = startShape();
}

// The record is built on the first call and lives until the program ends, so references to it stay
// valid across skin loads while the values behind them change.
mmx_layout_t& getModMatrixLayout()
{
    static mmx_layout_t layout;
    return layout;
}

void readModMatrixSkinLayout(Merra::CSkinFile& skin)
{
    Merra::CSkinReader* reader = skin.getActiveReader();
    // Without an active reader the record keeps its present values, and the LFO layout at the end
    // is not read either.
    if (!reader)
        return;
    mmx_layout_t& l = getModMatrixLayout();
    reader->readTabsItem("modmatrix.container", l.container);
    l.target_offset = reader->intValue("modmatrix.display.target_offset");
    l.row_height = reader->intValue("modmatrix.display.row_height");
    l.pos = reader->rectValue("modmatrix.display.pos");
    reader->readFont("modmatrix.display.source.font", l.source_font);
    l.source_icon_size = reader->intValue("modmatrix.display.source.icon_size");
    reader->readShapeInfo("modmatrix.display.source.background", l.source_background);
    l.source_enable_pos = reader->rectValue("modmatrix.display.source.enable.pos");
    l.source_enable_color_on = reader->colorValue("modmatrix.display.source.enable.color_on");
    l.source_enable_color_off = reader->colorValue("modmatrix.display.source.enable.color_off");
    reader->readShapeInfo("modmatrix.display.source.collapse", l.source_collapse);
    reader->readShapeInfo("modmatrix.display.source.add", l.source_add);
    reader->readShapeInfo("modmatrix.display.target.background", l.target_background);
    l.target_enable_pos = reader->rectValue("modmatrix.display.target.enable.pos");
    l.target_enable_color_on = reader->colorValue("modmatrix.display.target.enable.color_on");
    l.target_enable_color_off = reader->colorValue("modmatrix.display.target.enable.color_off");
    reader->readShapeInfo("modmatrix.display.target.select", l.target_select);
    reader->readShapeInfo("modmatrix.display.target.mode", l.target_mode);
    reader->readShapeInfo("modmatrix.display.target.strength_bg", l.target_strength_bg);
    reader->readShapeInfo("modmatrix.display.target.strength_value", l.target_strength_value);
    reader->readShapeInfo("modmatrix.display.target.strength_value_modulated", l.target_strength_value_modulated);
    reader->readShapeInfo("modmatrix.display.target.lag", l.target_lag);
    reader->readShapeInfo("modmatrix.display.target.shape", l.target_shape);
    Merra::readLFOSkinLayout(skin);
}

// The small addition before truncation absorbs floating-point error in the box size: a width of
// 33.99 becomes 34 rather than 33, while an exact 34 stays 34.
void ensureModMatrixLagStrips(mmx_layout_t& l)
{
    renderModMatrixLagStrips(l, l.target_lag.value_color, int32_t(l.target_lag.inset),
                             int32_t(l.target_shape.pos.getWidth() + 0.02),
                             int32_t(l.target_shape.pos.getHeight() + 0.02));
}

void renderModMatrixLagStrips(mmx_layout_t& l, const Merra::CColor& c, int32_t n, int32_t W, int32_t H)
{
    const Merra::CColor& k = l.lagKeyColor;
    const bool sameColour = c.red == k.red && c.green == k.green && c.blue == k.blue && c.alpha == k.alpha;
    // The test for an existing strip makes the first call render even if the colour and size
    // happen to equal the key's start values.
    if (l.lagStrip && sameColour && W == l.lagKeyWidth && H == l.lagKeyHeight)
        return;
    // Made with the first render: their drawing contexts load the editor's fonts.
    if (!l.lagStrip)
        l.lagStrip = new Merra::CBitmap();
    if (!l.lagStripHighlight)
        l.lagStripHighlight = new Merra::CBitmap();
    ++l.lagRenders;
    const Merra::CColor white(255, 255, 255, 255);
    for (Merra::CBitmap* strip : {l.lagStrip, l.lagStripHighlight}) {
        // One frame is W x H and the 100 frames lie below each other, so a 40 x 20 box gives a
        // strip of 40 x 2000. Negative sizes are clamped to zero.
        strip->setSize(std::max(W, 0), std::max(H, 0) * 100);
        strip->ctx.clearTransparent();
        strip->ctx.setLineWidth(1);
        strip->ctx.setFrameColor(strip == l.lagStrip ? c : white);
        strip->pixelsChanged = true;
    }
    // The columns left between the two insets: W = 40 and n = 2 give m = 36 and half = 18. The
    // input is 1 for columns 0 to 18 and 0 for the remaining 17.
    const int32_t m = int32_t(std::floor(double(W) - 2.0 * n + 0.02));
    const int32_t half = m / 2;
    // An empty box skips the drawing but still reaches the key update below, so the same empty
    // size is not rendered again.
    for (int32_t i = 0; i < 100 && W > 0 && H > 0; ++i) {
        const double bottom = double(i + 1) * H;
        // The share of the remaining distance covered per column. Frame 0 has a = 1 and jumps at
        // once; frame 99 has 0.505 cubed, about 0.129, and bends slowly.
        const double a = std::pow(1.0 - 0.5 * i / 100.0, 3.0);
        double v = 0.0;
        for (int32_t j = 0; j < m; ++j) {
            v += ((j <= half ? 1.0 : 0.0) - v) * a;
            // With H = 20 and n = 2, frame 0 has its bottom at 20: v = 0 gives y = 19 and v = 1
            // gives y = 1. Each line runs from there to the frame's bottom, which fills the area
            // under the curve.
            const double y = (bottom - 1) - (H - n) * v;
            for (Merra::CBitmap* strip : {l.lagStrip, l.lagStripHighlight})
                strip->ctx.drawLine(n + j + 0.5, y, n + j + 0.5, bottom);
        }
    }
    l.lagKeyColor = c;
    l.lagKeyWidth = W;
    l.lagKeyHeight = H;
}
