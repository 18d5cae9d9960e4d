/*
 * Describes the sound browser's pictures from the skin's settings and draws them.
 * addSoundBrowserPictures runs first and stores one Picture per file path in the map; drawPicture
 * later sends each one to a drawing routine here by its kind. The two halves meet in plain data:
 * the shape string from the tables selects the drawing branch, wells and segments carry the search
 * box and the lists, and the frame count decides how button states are shown. Colours come from
 * the palette at drawing time, so the descriptions hold none.
 */
#include "SoundBrowserPictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "PictureDrawing.h"
#include "lib/Merra_CDrawContext.h"
#include "source/skin/CSkinReader.h"

namespace skintool {

namespace {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;

// The clear margin round the panel: clicks there reach the views beneath.
constexpr double kPanelMargin = 2.0;
constexpr int kIconSize = 32;
constexpr double kCaptionTop = 34.0;

// The skin keys for one placement of the browser: the file to draw, the rectangle that gives its
// size, and the area the lists start from.
struct PlaceKeys {
    const char* picture;
    const char* rect;
    const char* listArea;
};
constexpr PlaceKeys kPlaceKeys[] = {
    {"osc.soundbrowser.bitmap_path", "osc.soundbrowser.pos", "osc.soundbrowser.display.pos"},
    {"osc.soundbrowser.bitmap_path_bottom", "osc.soundbrowser.pos_bottom", "osc.soundbrowser.display.pos_bottom"},
    {"osc.soundbrowser.bitmap_path_big", "osc.soundbrowser.pos_big", "osc.soundbrowser.display.pos_big"},
};
constexpr const char* kListWidthKeys[] = {"osc.soundbrowser.display.width1", "osc.soundbrowser.display.width2",
                                          "osc.soundbrowser.display.width3"};
// Matched by position with kListWidthKeys, so both tables have to keep the same order.
constexpr const char* kListCaptions[] = {"CATEGORY", "GROUP", "SOUND"};

// The path serves as map key and as the picture's own path. The shape has to match a branch of
// drawSoundBrowserIcon, otherwise the icon stays transparent.
struct IconPath {
    const char* path;
    const char* shape;
};
constexpr IconPath kIconPaths[] = {
    {"editor/osc/osc.icon.va.png", "va"},
    {"editor/osc/osc.icon.freeform.png", "freeform"},
    {"editor/osc/osc.icon.wavetable.png", "wavetable"},
    {"editor/osc/osc.icon.resample.png", "resample"},
    {"editor/osc/osc.icon.sample.png", "sample"},
    {"editor/osc/osc.icon.specialsample.png", "specialsample"},
    {"editor/osc/osc.icon.granular.png", "granular"},
};

// A button without "num_bitmaps" holds its off face above its on face.
struct ButtonKey {
    // A prefix, not a whole key: .bitmap_path, .pos, .num_bitmaps and .height_of_one are added to
    // it.
    const char* key;
    const char* shape;
};
constexpr ButtonKey kButtonKeys[] = {
    {"osc.soundbrowser.button.close", "close"},
    {"osc.soundbrowser.button.reset_search", "reset"},
    {"osc.soundbrowser.button.autoplay", "autoplay"},
    {"osc.soundbrowser.button.fontsize", "fontsize"},
    {"osc.soundbrowser.button.expand", "expand"},
};
constexpr int kOffOnFrames = 2;

// Strips the quotation marks so that the path can serve as a map key and a quoted blank counts as
// empty for the callers' checks.
std::string pathOf(Merra::CSkinReader& reader, const char* key)
{
    std::string path = reader.stringValue(key);
    path.erase(std::remove(path.begin(), path.end(), '"'), path.end());
    return path;
}

void strokePolyline(Merra::CDrawContext& ctx, const std::vector<CPoint>& points)
{
    const int32_t count = int32_t(points.size());
    ctx.drawPolyline(points.data(), count);
}

// A cross in the face's middle.
void drawCross(Merra::CDrawContext& ctx, const CRect& face, double r)
{
    const double cx = (face.left + face.right) / 2, cy = (face.top + face.bottom) / 2;
    ctx.drawLine(cx - r, cy - r, cx + r, cy + r);
    ctx.drawLine(cx - r, cy + r, cx + r, cy - r);
}

// A speaker with a sound wave.
void drawSpeaker(Merra::CDrawContext& ctx, const CRect& face, const CColor& ink, bool sounding)
{
    // Shifted 3 pixels left to make room for the waves: with them the drawing reaches from 8 left
    // to 7 right of the face's middle.
    const double cx = (face.left + face.right) / 2 - 3, cy = (face.top + face.bottom) / 2;
    fillPolygon(ctx,
                {CPoint(cx - 5, cy - 2.5), CPoint(cx - 2, cy - 2.5), CPoint(cx + 2, cy - 6), CPoint(cx + 2, cy + 6),
                 CPoint(cx - 2, cy + 2.5), CPoint(cx - 5, cy + 2.5)},
                ink);
    ctx.setFrameColor(ink);
    ctx.setLineWidth(1.4);
    if (sounding) {
        strokeArc(ctx, cx + 2, cy, 4.5, 45.0, 90.0);
        strokeArc(ctx, cx + 2, cy, 8.0, 45.0, 90.0);
    } else {
        drawCross(ctx, CRect(cx + 4, cy - 3, cx + 10, cy + 3), 2.5);
    }
}

// One of the three places as a small window outline, the browser's part of it filled.
void drawPlaceSymbol(Merra::CDrawContext& ctx, const CRect& cell, int place, const CColor& ink)
{
    const double cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
    const CRect outline(cx - 7, cy - 6, cx + 7, cy + 6);
    ctx.setFrameColor(ink);
    ctx.setLineWidth(1.0);
    ctx.drawRect(CRect(outline.left + 0.5, outline.top + 0.5, outline.right - 0.5, outline.bottom - 0.5),
                 Merra::kDrawStroked);
    // Place 0 fills the upper half, place 1 the lower, and any other value the whole window. After
    // the 2 pixel inset the halves are 10 x 2 and the whole is 10 x 8.
    CRect part = outline;
    if (place == 0)
        part.bottom = cy;
    else if (place == 1)
        part.top = cy;
    ctx.setFillColor(ink);
    ctx.drawRect(CRect(part.left + 2, part.top + 2, part.right - 2, part.bottom - 2), Merra::kDrawFilled);
}

}  // namespace

// Adds the pictures, or replaces entries already stored under the same path. It therefore has to
// run after the plain button stacks have been put in the map.
void addSoundBrowserPictures(Merra::CSkinReader& reader, std::map<std::string, Picture>& byPath)
{
    std::vector<int> widths;
    for (const char* key : kListWidthKeys)
        widths.push_back(reader.intValue(key));
    const CRect search = reader.rectValue("osc.soundbrowser.textbox.pos");
    for (const PlaceKeys& place : kPlaceKeys) {
        const std::string path = pathOf(reader, place.picture);
        const CRect rect = reader.rectValue(place.rect);
        // A placement without a file or without a real size is left out, so no bitmap of zero size
        // is described.
        if (path.empty() || rect.getWidth() <= 0 || rect.getHeight() <= 0)
            continue;
        Picture picture;
        picture.path = path;
        picture.kind = Picture::Kind::kSoundBrowserPanel;
        picture.width = int(rect.getWidth());
        picture.frameHeight = int(rect.getHeight());
        picture.wells.push_back(search);
        const CRect area = reader.rectValue(place.listArea);
        // The lists stand side by side from the area's left edge; its right edge is not used. With
        // a left of 10 and widths of 100 and 120, the first two run from 10 to 110 and from 110 to
        // 230.
        double left = area.left;
        for (int width : widths) {
            picture.segments.push_back(CRect(left, area.top, left + width, area.bottom));
            left += width;
        }
        byPath.insert_or_assign(path, picture);
    }
    for (const IconPath& icon : kIconPaths)
        byPath.insert_or_assign(icon.path, Picture{icon.path, Picture::Kind::kSoundBrowserIcon, kIconSize, kIconSize, 1,
                                                   Glyph::kNone, "", icon.shape, false});
    // The browser draws these faces itself from its own frame rules: its strips replace the
    // plain button stacks the item keys alone would give.
    for (const ButtonKey& button : kButtonKeys) {
        const std::string path = pathOf(reader, (std::string(button.key) + ".bitmap_path").c_str());
        const CRect pos = reader.rectValue((std::string(button.key) + ".pos").c_str());
        if (path.empty() || pos.getWidth() <= 0 || pos.getHeight() <= 0)
            continue;
        const int stated = reader.intValue((std::string(button.key) + ".num_bitmaps").c_str());
        const int frames = stated > 0 ? stated : kOffOnFrames;
        const int height = reader.intValue((std::string(button.key) + ".height_of_one").c_str());
        // The values are given in the order of Picture's fields, so that order matters here;
        // fields after warm keep their defaults. A stated frame height wins, and without one the
        // button's own height is used.
        byPath.insert_or_assign(path, Picture{path, Picture::Kind::kSoundBrowserButton, int(pos.getWidth()),
                                              height > 0 ? height : int(pos.getHeight()), frames, Glyph::kNone, "",
                                              button.shape, false});
    }
}

void drawSoundBrowserPanel(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    ctx.clearTransparent();
    const CRect outer(kPanelMargin, kPanelMargin, picture.width - kPanelMargin, picture.frameHeight - kPanelMargin);
    roundPanel(ctx, outer, 5.0, palette.panel, palette.accent);
    // The header band under the search box and the buttons.
    ctx.setFrameColor(palette.frame);
    ctx.setLineWidth(1.0);
    ctx.drawLine(outer.left + 6, 37.5 - 1, outer.right - 6, 37.5 - 1);
    const CColor well = mix(palette.panel, CColor(0, 0, 0, 255), 0.35);
    for (const CRect& r : picture.wells)
        roundPanel(ctx, CRect(r.left - 4, r.top - 1, r.right + 2, r.bottom + 1), 3.0, well, palette.frame);
    // Each list gives up a pixel at both sides, so neighbouring wells stand 2 apart. A list beyond
    // the third still gets its well but no caption.
    for (size_t k = 0; k < picture.segments.size(); ++k) {
        const CRect& list = picture.segments[k];
        roundPanel(ctx, CRect(list.left + 1, list.top, list.right - 1, list.bottom), 3.0, well, palette.frame);
        ctx.setFont(&Merra::kFontOswald, 10.0, kBold);
        ctx.setFontColor(palette.textDark);
        if (k < std::size(kListCaptions))
            ctx.drawString(kListCaptions[k], CRect(list.left + 6, kCaptionTop, list.right - 6, list.top - 2), true,
                           Merra::kLeftText);
    }
}

void drawSoundBrowserIcon(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    ctx.clearTransparent();
    const double s = picture.width;
    const double m = s * 0.18;  // margin
    // The icon is taken to be square: s comes from the width alone and cy also stands in for the
    // horizontal middle. At 32 pixels the margin is 5.76, so the inner area runs from 5.76 to
    // 26.24.
    const double l = m, r = s - m, t = m, b = s - m, cy = s / 2;
    ctx.setFrameColor(palette.accent);
    ctx.setLineWidth(std::max(1.5, s / 14));
    const std::string& shape = picture.shape;
    if (shape == "va") {
        strokePolyline(ctx, {CPoint(l, cy), CPoint((l + cy) / 2 + 2, t), CPoint((l + cy) / 2 + 2, b),
                             CPoint(r - 4, t + 2), CPoint(r - 4, cy), CPoint(r, cy)});
    } else if (shape == "freeform") {
        std::vector<CPoint> points;
        // One slow sine cycle plus a weaker one of two and a half cycles. The sum is at most 1.45,
        // and after 0.38 / 1.3 it stays within 0.43 of the inner height, so the curve does not
        // leave the margins.
        for (int k = 0; k <= 24; ++k) {
            const double u = double(k) / 24;
            points.push_back(CPoint(l + u * (r - l), cy - (b - t) * 0.38 * (std::sin(u * 2 * kPi) + 0.45 * std::sin(u * 5 * kPi))
                                                               / 1.3));
        }
        strokePolyline(ctx, points);
        ctx.setFillColor(palette.text);
        ctx.drawEllipse(CRect(l + (r - l) * 0.25 - 2.5, t + 1, l + (r - l) * 0.25 + 2.5, t + 6), Merra::kDrawFilled);
    } else if (shape == "wavetable") {
        // Drawn from the back so the front curve ends up on top. Each step back moves 3 right and
        // 4 up and fades towards the panel colour; the 6 taken off the width makes room for the
        // furthest one.
        for (int k = 2; k >= 0; --k) {
            std::vector<CPoint> points;
            const double dx = k * 3.0, dy = -k * 4.0;
            for (int i = 0; i <= 16; ++i) {
                const double u = double(i) / 16;
                points.push_back(CPoint(l + dx + u * (r - l - 6), cy + 4 + dy - (b - t) * 0.25 * std::sin(u * 2 * kPi)));
            }
            ctx.setFrameColor(k == 0 ? palette.accent : mix(palette.accent, palette.panel, 0.3 * k));
            strokePolyline(ctx, points);
        }
    } else if (shape == "resample") {
        strokeArc(ctx, s / 2, cy, (r - l) / 2, 40.0, 280.0);
        fillPolygon(ctx, {onCircle(s / 2, cy, (r - l) / 2 + 4, 40.0), onCircle(s / 2, cy, (r - l) / 2 - 4, 40.0),
                          onCircle(s / 2, cy, (r - l) / 2, 70.0)},
                    palette.accent);
        ctx.setLineWidth(1.5);
        strokePolyline(ctx, {CPoint(s / 2 - 6, cy), CPoint(s / 2 - 3, cy - 5), CPoint(s / 2, cy + 5),
                             CPoint(s / 2 + 3, cy - 3), CPoint(s / 2 + 6, cy)});
    } else if (shape == "sample") {
        constexpr double kHeights[] = {0.3, 0.7, 1.0, 0.8, 0.55, 0.4, 0.3, 0.2, 0.12};
        const double step = (r - l) / (std::size(kHeights) - 1);
        for (size_t k = 0; k < std::size(kHeights); ++k) {
            const double x = l + k * step, h = (b - t) / 2 * kHeights[k];
            ctx.drawLine(x, cy - h, x, cy + h);
        }
    } else if (shape == "specialsample") {
        // Ten corners 36 degrees apart, starting straight up, alternate between the outer and
        // inner radius and make a star with five points.
        std::vector<CPoint> star;
        for (int k = 0; k < 10; ++k)
            star.push_back(onCircle(s / 2, cy, k % 2 ? (r - l) * 0.22 : (r - l) * 0.5, k * 36.0));
        fillPolygon(ctx, star, palette.accent);
    } else if (shape == "granular") {
        constexpr double kSizes[] = {2.0, 3.2, 1.6, 2.6, 3.6, 2.0, 1.4, 2.8, 2.2};
        ctx.setFillColor(palette.accent);
        // A 3 x 3 grid, column from k % 3 and row from k / 3. The term (k * 7) % 5 - 2 moves the
        // dots sideways by -2 to 2 pixels: it looks irregular but is the same on each run, which
        // keeps the picture reproducible.
        for (int k = 0; k < 9; ++k) {
            const double x = l + (k % 3 + 0.5) * (r - l) / 3 + ((k * 7) % 5 - 2), y = t + (k / 3 + 0.5) * (b - t) / 3;
            const double d = kSizes[k];
            ctx.drawEllipse(CRect(x - d, y - d, x + d, y + d), Merra::kDrawFilled);
        }
    }
}

void drawSoundBrowserButton(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    ctx.clearTransparent();
    const std::string& shape = picture.shape;
    for (int frame = 0; frame < picture.frames; ++frame) {
        const double top = double(frame) * picture.frameHeight;
        const CRect face(0.5, top + 0.5, picture.width - 0.5, top + picture.frameHeight - 0.5);
        // Two-frame strips are off above on; the others show one state per frame.
        const bool lit = picture.frames == 2 && frame == 1;
        // Only the second face of a two-frame strip is lit. Strips with another frame count keep
        // the plain face and show their state through the symbol.
        const CColor fill = lit ? mix(palette.raised, palette.accent, 0.35) : palette.raised;
        roundPanel(ctx, face, 3.0, fill, lit ? palette.accent : palette.frame);
        const CColor ink = lit ? palette.text : mix(palette.textDark, palette.text, 0.35);
        // Set before the branches because drawCross uses the pen as it finds it.
        ctx.setFrameColor(ink);
        ctx.setLineWidth(1.5);
        if (shape == "close") {
            drawCross(ctx, face, 4.5);
        } else if (shape == "reset") {
            drawCross(ctx, face, 3.5);
        } else if (shape == "autoplay") {
            drawSpeaker(ctx, face, lit ? palette.accent : ink, lit);
        } else if (shape == "fontsize") {
            // 18, 20, 22, 24: the letters grow with the frame, the size written small beside them.
            static constexpr const char* kSizes[] = {"18", "20", "22", "24"};
            // Sizes 9, 11, 13 and 15 for the four frames. A fifth frame would still get its letter
            // but no number.
            drawText(ctx, "A", CRect(face.left + 2, face.top, face.left + 16, face.bottom), 9.0 + 2.0 * frame, palette.text);
            if (frame < int(std::size(kSizes)))
                drawText(ctx, kSizes[frame], CRect(face.left + 14, face.top + 2, face.right - 1, face.bottom), 8.0,
                         palette.textDark);
        } else if (shape == "expand") {
            const double third = picture.width / 3.0;
            for (int place = 0; place < 3; ++place) {
                const CRect cell(place * third, face.top, (place + 1) * third, face.bottom);
                // Frame n marks place n. The highlight goes down first so that the symbol stays
                // visible on it.
                if (place == frame) {
                    ctx.setFillColor(mix(palette.raised, palette.accent, 0.45));
                    ctx.drawRoundRect(CRect(cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2), 2.0f,
                                      Merra::kDrawFilled);
                }
                drawPlaceSymbol(ctx, cell, place, place == frame ? palette.text : palette.textDark);
                if (place > 0) {
                    ctx.setFrameColor(palette.frame);
                    ctx.setLineWidth(1.0);
                    // Rounding the cell's edge down and adding a half puts the line on one pixel
                    // column: an edge at 20.67 gives 20.5.
                    ctx.drawLine(std::floor(cell.left) + 0.5, cell.top + 3, std::floor(cell.left) + 0.5, cell.bottom - 3);
                }
            }
        }
    }
}

}  // namespace skintool
