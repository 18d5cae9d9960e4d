/*
 * Supplies a table of named drawing cases, each a function that paints one cell through the
 * CDrawContext it receives, and a small bitmap for the cases that paint pictures. Between them the
 * cases cover shapes, clips, offsets, draw modes, alpha, bitmaps, text and gradients, often at
 * fractional coordinates. They set context state freely: some put the draw mode, alpha, offset or
 * font back, while others leave a clip, colour or line width behind. A context carried from one
 * case to the next therefore starts with what the last one left.
 */
#include "support/PrimitiveTable.h"

#include <cstdint>

#include "lib/Merra_CFontDesc.h"
#include "source/editor/EditorFonts.h"

using Merra::CColor;
using Merra::CDrawContext;
using Merra::CPoint;
using Merra::CRect;

namespace drawtest {

// Makes a 24 by 16 picture whose four quarters differ in colour, inside a dark one-pixel edge, so
// a shifted, mirrored or wrongly cut copy can be told from a right one.
std::unique_ptr<Merra::CBitmap> patternBitmap()
{
    auto bitmap = std::make_unique<Merra::CBitmap>();
    bitmap->setSize(24, 16);
    // The buffer is fetched after setSize, since its size depends on that call.
    auto* pixels = static_cast<uint8_t*>(bitmap->getPixelBuffer());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            uint8_t* p = pixels + (size_t(y) * 24 + size_t(x)) * 4;
            const bool left = x < 12, top = y < 8, edge = x == 0 || y == 0 || x == 23 || y == 15;
            // One column, in the right half, is half transparent.
            const int alpha = x == 17 ? 128 : 255;
            // Inside the edge the quarters are (240, 190, 50) and (30, 190, 220) above, (240, 60,
            // 220) and (30, 60, 50) below.
            const int r = edge ? 20 : left ? 240 : 30, g = edge ? 20 : top ? 190 : 60;
            const int b = edge ? 20 : left == top ? 50 : 220;
            // Colours are stored multiplied by alpha. In column 17 the upper right colour (30,
            // 190, 220) becomes (15, 95, 110) at alpha 128.
            p[0] = uint8_t(r * alpha / 255), p[1] = uint8_t(g * alpha / 255), p[2] = uint8_t(b * alpha / 255);
            p[3] = uint8_t(alpha);
        }
    bitmap->pixelsChanged = true;
    return bitmap;
}

const std::vector<Primitive>& primitives()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The functions capture nothing and can be run repeatedly.
    static const std::vector<Primitive> table = {
        {"filled rectangles at fractional places",
         [](CDrawContext& c, Merra::CBitmap&) {
             c.setFillColor(CColor(230, 80, 40, 255));
             c.drawRect(CRect(4, 4, 30, 20), Merra::kDrawFilled);
             // The edges cut through pixels: the rectangle covers half of column 34, three
             // quarters of row 4, three quarters of column 60 and half of row 20.
             c.drawRect(CRect(34.5, 4.25, 60.75, 20.5), Merra::kDrawFilled);
             c.setFillColor(CColor(90, 200, 255, 140));
             // Translucent, and laid over parts of both rectangles above, so blending is exercised
             // together with fractional edges.
             c.drawRect(CRect(20.3, 10.6, 70.1, 40.9), Merra::kDrawFilled);
         }},
        {"stroked rectangles and both styles",
         [](CDrawContext& c, Merra::CBitmap&) {
             c.setFrameColor(CColor(255, 255, 255, 255));
             c.setLineWidth(1);
             c.drawRect(CRect(4, 4, 30, 20), Merra::kDrawStroked);
             // A line of width 1 centred on 34.5 fills column 34 alone, whereas one centred on 4
             // straddles columns 3 and 4.
             c.drawRect(CRect(34.5, 4.5, 60.5, 20.5), Merra::kDrawStroked);
             c.setLineWidth(2.5);
             c.setFillColor(CColor(40, 160, 90, 255));
             c.setFrameColor(CColor(250, 220, 60, 200));
             c.drawRect(CRect(10, 28, 80, 56), Merra::kDrawFilledAndStroked);
         }},
        {"clip at whole pixels",
         [](CDrawContext& c, Merra::CBitmap&) {
             // Both shapes below span the whole cell, so any paint outside this 30 by 20 area got
             // past the clip.
             c.setClipRect(CRect(10, 10, 40, 30));
             c.setFillColor(CColor(255, 255, 255, 255));
             c.drawRect(CRect(0, 0, kCellWidth, kCellHeight), Merra::kDrawFilled);
             c.setFrameColor(CColor(255, 0, 0, 255));
             c.setLineWidth(3);
             c.drawLine(0, 0, kCellWidth, kCellHeight);
         }},
        {"clip at fractional edges",
         [](CDrawContext& c, Merra::CBitmap&) {
             // Column 10 and column 40 lie half inside this clip, row 10 and row 30 three
             // quarters.
             c.setClipRect(CRect(10.5, 10.25, 40.5, 30.75));
             c.setFillColor(CColor(255, 255, 255, 255));
             c.drawRect(CRect(0, 0, kCellWidth, kCellHeight), Merra::kDrawFilled);
         }},
        {"clip over the surface's edges",
         [](CDrawContext& c, Merra::CBitmap&) {
             c.setFillColor(CColor(200, 120, 255, 255));
             // Starts at negative coordinates; only its last 12 by 9 units lie inside the cell.
             c.setClipRect(CRect(-20, -10, 12, 9));
             c.drawRect(CRect(-50, -50, 200, 200), Merra::kDrawFilled);
             // Reaches 30 units past the cell's far corner, and the ellipse too runs past it.
             c.setClipRect(CRect(80, 50, kCellWidth + 30, kCellHeight + 30));
             c.drawEllipse(CRect(70, 40, kCellWidth + 10, kCellHeight + 10), Merra::kDrawFilled);
             // An empty clip lets nothing through.
             c.setClipRect(CRect(40, 20, 40, 40));
             c.drawRect(CRect(0, 0, kCellWidth, kCellHeight), Merra::kDrawFilled);
         }},
        {"clip under a container's offset, and reset",
         [](CDrawContext& c, Merra::CBitmap&) {
             const CPoint base = c.offset;
             // Added to the offset found, not put in its place, so the case stays in its cell
             // wherever the caller has put that.
             c.offset = CPoint(base.x + 20, base.y + 12);
             const CRect previous = c.getClipRect(CRect(0, 0, 30, 20));
             c.setFillColor(CColor(255, 200, 0, 255));
             c.drawRect(CRect(-5, -5, 50, 50), Merra::kDrawFilled);
             // The earlier clip is put back while the shifted offset still holds, the same one
             // under which it was obtained.
             c.setClipRect(previous);
             c.offset = base;
             c.resetClipRect();
             c.setFillColor(CColor(0, 200, 255, 255));
             // Centred on the cell's far corner, so a quarter of this 12 by 12 square lies inside
             // the cell.
             c.drawRect(CRect(kCellWidth - 6, kCellHeight - 6, kCellWidth + 6, kCellHeight + 6), Merra::kDrawFilled);
         }},
        {"rounded corners, each its own",
         [](CDrawContext& c, Merra::CBitmap&) {
             c.setFillColor(CColor(250, 250, 250, 255));
             // Four different radii, one of them 0, so that swapped corners show.
             c.drawRoundRectCorners(CRect(4, 4, 44, 36), 12, 2, 6, 0, Merra::kDrawFilled);
             c.setLineWidth(1.5);
             c.setFrameColor(CColor(255, 90, 90, 255));
             c.drawRoundRectCorners(CRect(50.5, 4.5, 90.5, 36.5), 0, 10, 0, 4, Merra::kDrawStroked);
             c.setFillColor(CColor(60, 140, 255, 255));
             // The outline still has the width of 1.5 and the red set for the shape before.
             c.drawRoundRect(CRect(8, 40, 88, 60), 6, Merra::kDrawFilledAndStroked);
         }},
        {"draw modes over overlapping colours",
         [](CDrawContext& c, Merra::CBitmap&) {
             const Merra::CDrawMode modes[] = {Merra::kNormalDrawMode, Merra::kAdditiveDrawMode, Merra::CDrawMode(0)};
             for (const Merra::CDrawMode mode : modes) {
                 // Each mode gets its own column, 28 wide: 2 to 30, 33 to 61 and 64 to 92.
                 const double x = mode == Merra::kNormalDrawMode ? 2 : mode == Merra::kAdditiveDrawMode ? 33 : 64;
                 c.setDrawMode(mode);
                 c.setFillColor(CColor(100, 40, 20, 255));
                 c.drawRect(CRect(x, 4, x + 28, 40), Merra::kDrawFilled);
                 c.setFillColor(CColor(90, 190, 255, 160));
                 // The ellipse covers y from 20 to 58 and the rectangle ends at 40, so it blends
                 // with the rectangle above that and with the background below.
                 c.drawEllipse(CRect(x + 4, 20, x + 26, 58), Merra::kDrawFilled);
                 c.setFrameColor(CColor(255, 0, 0, 255));
                 c.setLineWidth(2);
                 c.drawLine(x, 60, x + 28, 10);
             }
             // Without this, later drawing on the context would keep the last mode of the loop.
             c.setDrawMode(Merra::kNormalDrawMode);
         }},
        {"lines, polylines and polygons",
         [](CDrawContext& c, Merra::CBitmap&) {
             c.setFrameColor(CColor(255, 255, 255, 255));
             c.setLineWidth(1);
             c.drawLine(2, 2.5, 90, 2.5);
             c.drawLine(3, 8, 60, 30);
             c.setLineWidth(3);
             // Draws from a current point, while the drawLine after it names both ends; the two
             // lines run parallel, 8 units apart.
             c.moveTo(CPoint(10, 58));
             c.lineTo(CPoint(40, 48));
             c.drawLine(10, 50, 40, 40);
             const CPoint zigzag[] = {{50, 40}, {60, 58}, {70, 40}, {80, 58}, {90, 40}};
             const int32_t five = 5;
             c.setLineWidth(1.5);
             c.setFrameColor(CColor(120, 255, 120, 255));
             // The count is passed apart from the array and must not exceed its length.
             c.drawPolyline(zigzag, five);
             const CPoint triangle[] = {{62, 6}, {92, 10}, {70, 30}};
             const int32_t three = 3;
             c.setFillColor(CColor(255, 120, 40, 200));
             // Outlined with the green and the width of 1.5 set for the zigzag.
             c.drawPolygon(triangle, three, Merra::kDrawFilledAndStroked, true, false);
         }},
        {"lines thinner than a pixel",
         [](CDrawContext& c, Merra::CBitmap&) {
             c.setFrameColor(CColor(255, 255, 255, 255));
             for (int k = 0; k < 5; ++k) {
                 // Widths run from 0.2 to 1.0, so the last line is a full unit wide and serves as
                 // a measure for the four thinner ones.
                 c.setLineWidth(0.2 + 0.2 * k);
                 c.drawLine(4, 6 + 11.3 * k, 92, 2 + 12 * k);
             }
         }},
        {"ellipses and arcs",
         [](CDrawContext& c, Merra::CBitmap&) {
             c.setFillColor(CColor(240, 200, 80, 255));
             c.drawEllipse(CRect(4, 4, 40, 30), Merra::kDrawFilled);
             c.setFrameColor(CColor(90, 255, 200, 255));
             c.setLineWidth(2);
             c.drawEllipse(CRect(44.5, 4.25, 90, 30.5), Merra::kDrawStroked);
             // Both arcs have square boxes, 30 and 28 units a side, so they are parts of circles;
             // the second starts from a negative angle.
             c.drawArc(CRect(10, 32, 40, 62), 135.0f, 270.0f, Merra::kDrawStroked);
             c.setLineWidth(1);
             c.drawArc(CRect(56, 34, 84, 62), -90.0f, 120.0f, Merra::kDrawStroked);
         }},
        {"global alpha",
         [](CDrawContext& c, Merra::CBitmap&) {
             c.setGlobalAlpha(0.5f);
             c.setFillColor(CColor(255, 255, 255, 255));
             c.drawRect(CRect(4, 4, 50, 40), Merra::kDrawFilled);
             // This colour has an alpha of its own, so here the two alphas meet; the white
             // rectangle has only the global one.
             c.setFillColor(CColor(255, 60, 60, 200));
             c.drawEllipse(CRect(30, 20, 90, 60), Merra::kDrawFilled);
             c.setGlobalAlpha(1.0f);
         }},
        {"bitmap paints with source offsets",
         [](CDrawContext& c, Merra::CBitmap& bitmap) {
             // Sets the bitmap as paint, which the shape drawn next then shows. The area is 24 by
             // 16, the picture's own size.
             c.drawBitmap(CRect(2, 2, 26, 18), &bitmap, CPoint(), 255);
             c.drawRect(CRect(2, 2, 26, 18), Merra::kDrawFilled);
             // From (6, 4) on, the rest of the picture at its own size.
             c.drawBitmap(CRect(30, 2, 48, 14), &bitmap, CPoint(6, 4), 255);
             c.drawRect(CRect(30, 2, 48, 14), Merra::kDrawFilled);
             // Stretched twice as large, half transparent, the shape a rounded part of it.
             c.drawBitmap(CRect(50, 2, 86, 26), &bitmap, CPoint(6, 4), 128);
             c.drawRoundRect(CRect(50, 2, 86, 26), 6, Merra::kDrawFilled);
             // The paint stays for later fills until the fill colour is set.
             c.drawBitmap(CRect(4, 28, 52, 60), &bitmap, CPoint(), 255);
             c.drawEllipse(CRect(4, 28, 52, 60), Merra::kDrawFilled);
             // Ends the bitmap paint, so the last rectangle must come out plain white.
             c.setFillColor(CColor(255, 255, 255, 255));
             c.drawRect(CRect(60, 40, 90, 60), Merra::kDrawFilled);
         }},
        {"bitmaps drawn from source offsets",
         [](CDrawContext& c, Merra::CBitmap& bitmap) {
             bitmap.draw(&c, CRect(2, 2, 26, 18));
             // Takes columns 8 to 21 and rows 5 to 14, which leaves out the picture's dark edge
             // altogether.
             bitmap.draw(&c, CRect(30, 2, 44, 12), CPoint(8, 5));
             bitmap.drawAlphaBlend(&c, CRect(50, 2, 70, 14), CPoint(4, 2), 128);
             // The whole 24 by 16 picture goes onto 48 by 32, twice its size.
             bitmap.drawStretched(&c, CRect(0, 0, 24, 16), CRect(4, 24, 52, 56), 255);
             // Cuts the first 4 columns and rows off the copy below, leaving 20 by 12 of it.
             c.setClipRect(CRect(60, 30, 80, 50));
             bitmap.draw(&c, CRect(56, 26, 80, 42));
         }},
        {"text left and centred, regular and bold",
         [](CDrawContext& c, Merra::CBitmap&) {
             c.setFont(nullptr, 12.0, 0);
             c.setFontColor(CColor(255, 255, 255, 255));
             c.drawString("Quorvel 1.5", CRect(2, 2, 94, 20), true, Merra::kLeftText);
             c.setFont(nullptr, 16.0, 1);
             c.setFontColor(CColor(255, 200, 80, 255));
             c.drawString("CUTOFF", CRect(2.5, 22.25, 94, 42), true, Merra::kCenterText);
             c.setFont(nullptr, 9.0, 0);
             c.setFontColor(CColor(120, 220, 255, 180));
             c.drawString("-12.5 dB", CRect(3.3, 44, 60, 62), true, Merra::kLeftText);
             // Goes back to the size and style the case began with.
             c.setFont(nullptr, 12.0, 0);
         }},
        {"text in the editor's fonts",
         [](CDrawContext& c, Merra::CBitmap&) {
             c.setFontColor(CColor(240, 240, 240, 255));
             c.setFont(&Merra::kFontOswald, 14.0, 1);
             c.drawString("SYNC KILL FB", CRect(0, 0, kCellWidth, 20), true, Merra::kCenterText);
             c.setFont(&Merra::kFontOswald, 11.0, 0);
             c.drawString("YV VINTAGE CHORUS", CRect(2, 20, 94, 36), true, Merra::kLeftText);
             c.setFont(&Merra::kFontRoboto, 10.0, 0);
             c.drawString("Factory / Pads", CRect(2, 36, 94, 50), true, Merra::kLeftText);
             c.setFont(&Merra::kFontMyriadProBold, 10.0, 0);
             c.drawString("BS", CRect(2, 50, 40, 64), true, Merra::kCenterText);
             // These font objects are shared beyond this table; resetting them keeps a size used
             // here from reaching other users.
             for (Merra::CFontDesc* font : {&Merra::kFontOswald, &Merra::kFontRoboto, &Merra::kFontMyriadProBold})
                 font->setSize(Merra::CFontDesc::kDefaultSize);
         }},
        {"text clipped, under an offset, on several lines, additive",
         [](CDrawContext& c, Merra::CBitmap&) {
             c.setFont(nullptr, 14.0, 1);
             c.setFontColor(CColor(255, 255, 255, 255));
             c.setClipRect(CRect(10, 0, 50.5, 30));
             c.drawString("WIDTH SHIFT", CRect(4, 2, 94, 22), true, Merra::kLeftText);
             // Must come before the next text: its box starts at 50 + 6.5 = 56.5, wholly outside a
             // clip that ends at 50.5.
             c.resetClipRect();
             const CPoint base = c.offset;
             c.offset = CPoint(base.x + 6.5, base.y + 3.25);
             c.setFont(nullptr, 10.0, 0);
             c.setFontColor(CColor(255, 120, 120, 255));
             c.drawStringMultiLine("MIX\nMODE", CRect(50, 0, 90, 30), true, Merra::kCenterText);
             c.offset = base;
             c.setDrawMode(Merra::kAdditiveDrawMode);
             c.setFontColor(CColor(60, 120, 200, 255));
             c.drawString("glow", CRect(4, 34, 60, 62), true, Merra::kLeftText);
             // One unit off the first copy. Where the two overlap their light adds up, 60 + 60 =
             // 120 in red and 120 + 120 = 240 in green.
             c.drawString("glow", CRect(5, 35, 61, 63), true, Merra::kLeftText);
             c.setDrawMode(Merra::kNormalDrawMode);
             c.setFont(nullptr, 12.0, 0);
         }},
        {"gradient paint",
         [](CDrawContext& c, Merra::CBitmap&) {
             c.fillRectLinearGradient(CRect(4, 4, 92, 60), CColor(255, 40, 40, 255), CColor(40, 40, 255, 255), 1.0);
             c.drawRect(CRect(4, 4, 92, 60), Merra::kDrawFilled);
             // Leaves a plain colour for whatever is filled next.
             c.setFillColor(CColor(0, 0, 0, 255));
         }},
    };
    return table;
}

}  // namespace drawtest
