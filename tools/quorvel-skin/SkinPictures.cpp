/*
 * Turns picture descriptions into pixels. drawPicture is the way in: it sizes the bitmap for a
 * vertical stack of equal frames, then hands the bitmap's context to one routine chosen by the
 * picture's kind, either from here or from a neighbouring picture header. readPalette supplies the
 * colours and has to run first, since nearly every routine draws from its result. Pen, fill and
 * font settings stay on the context between calls, so a routine sets what it needs before drawing,
 * and later shapes cover earlier ones.
 */
#include "SkinPictures.h"

#include "FXListPictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "MixerPictures.h"
#include "KeyboardPictures.h"
#include "OscPictures.h"
#include "PictureDrawing.h"
#include "SoundBrowserPictures.h"
#include "VoicingPictures.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "source/editor/EditorFonts.h"
#include "source/skin/CSkinReader.h"

namespace skintool {

namespace {

using Merra::CColor;
using Merra::CDrawContext;
using Merra::CPoint;
using Merra::CRect;

// A dial's sweep, in degrees clockwise from straight up.
constexpr double kDialStart = -135.0;
constexpr double kDialSweep = 270.0;

// Drops every quotation mark, inner ones too, not just an enclosing pair. The text arrives by
// value, so the caller's string stays as it was.
std::string unquoted(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    return text;
}

// ---- panels

void drawPanel(CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    ctx.clear(palette.panel);
    roundPanel(ctx, CRect(0, 0, picture.width, picture.frameHeight), 4.0, palette.panel, palette.frame);
    ctx.setFrameColor(palette.raised);
    ctx.drawLine(4, 1.5, picture.width - 4, 1.5);
    // The sunken tracks of the page's mini sliders.
    for (const CRect& track : picture.segments)
        roundPanel(ctx, track, 1.0, mix(palette.panel, CColor(0, 0, 0, 255), 0.35), palette.frame);
}

// The editor's whole face: the top bar, the centre tab page's panel and the logo strip.
void drawEditorBackground(CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    const double w = picture.width;
    const double h = picture.frameHeight;
    ctx.clear(palette.panel);
    // The top bar and the line near the bottom follow the picture's size, but the centre page's
    // 784 x 374 rectangle is fixed and has to be changed by hand when the page moves.
    roundPanel(ctx, CRect(8, 8, w - 8, 64), 4.0, palette.raised, palette.frame);
    roundPanel(ctx, CRect(480, 477, 1264, 851), 4.0, palette.raised, palette.frame);
    ctx.setFrameColor(palette.frame);
    ctx.setLineWidth(1.0);
    ctx.drawLine(8, h - 56.5, w - 8, h - 56.5);
}

// ---- buttons

CColor faceColour(const Picture& picture, const Palette& palette, int frame)
{
    // The lowest bit of the frame number is the on state and frames from 2 up are pressed: frame 1
    // is on, frame 2 is off and pressed, frame 3 is both.
    const bool on = frame % 2 == 1;
    const bool pressed = frame >= 2;
    // A button's own colour wins over the warm flag, and the accent is what is left when neither
    // is given.
    const CColor onColour = picture.lit.alpha ? picture.lit : picture.warm ? palette.warm : palette.accent;
    const CColor base = on ? onColour : palette.raised;
    return pressed ? mix(base, palette.text, 0.25) : base;
}

// The face's height sets the size, shrunk until the word fits inside the face's rounded ends.
double fittedTextSize(CDrawContext& ctx, const std::string& text, const CRect& face)
{
    constexpr double kSmallest = 7.0;
    constexpr double kEndMargin = 3.0;
    // A face 20 high starts at 11, one 30 high is held at 12, and one 10 high is raised from 5.5
    // to 7 and skips the loop. A word too long for every size tried is still drawn, at the size
    // where the loop ends.
    double size = std::clamp((face.bottom - face.top) * 0.55, kSmallest, 12.0);
    const double room = face.right - face.left - 2 * kEndMargin;
    for (; size > kSmallest; size -= 0.5) {
        // The width is measured with the context's current font, so each size has to be set before
        // it is measured. The last font tried stays set afterwards.
        ctx.setFont(&Merra::kFontOswald, size, kBold);
        if (ctx.getStringWidth(text.c_str()) <= room)
            break;
    }
    return size;
}

void drawGlyph(CDrawContext& ctx, const Picture& picture, const CRect& face, const CColor& ink)
{
    const double cx = (face.left + face.right) / 2;
    const double cy = (face.top + face.bottom) / 2;
    // The line and polygon symbols are built from the centre and this one length, so they scale
    // with the face: one 59 x 19 gives r = 5.7 and a pen of 1.71. Small faces keep a pen of at
    // least 1.
    const double r = std::min(face.right - face.left, face.bottom - face.top) * 0.3;
    ctx.setFrameColor(ink);
    ctx.setLineWidth(std::max(1.0, r * 0.3));
    switch (picture.glyph) {
    case Glyph::kNone:
        break;
    case Glyph::kText:
        drawText(ctx, picture.text, face, fittedTextSize(ctx, picture.text, face), ink);
        break;
    case Glyph::kUndo:
        strokeArc(ctx, cx, cy, r, -90.0, 240.0);
        fillPolygon(ctx, {CPoint(cx - r * 1.5, cy), CPoint(cx - r * 0.5, cy), CPoint(cx - r, cy + r * 0.8)}, ink);
        break;
    case Glyph::kMemory:
        for (int k = -1; k <= 1; ++k)
            ctx.drawLine(cx - r, cy + k * r * 0.7, cx + r, cy + k * r * 0.7);
        break;
    case Glyph::kPower:
        // Angles run clockwise from straight up. 290 degrees from 35 end at 325, which leaves a 70
        // degree gap centred on the top for the upright stroke to pass through.
        strokeArc(ctx, cx, cy, r, 35.0, 290.0);
        ctx.drawLine(cx, cy - r * 1.2, cx, cy - r * 0.2);
        break;
    case Glyph::kPlus:
        ctx.drawLine(cx - r, cy, cx + r, cy);
        ctx.drawLine(cx, cy - r, cx, cy + r);
        break;
    case Glyph::kInit:
        ctx.drawEllipse(CRect(cx - r, cy - r, cx + r, cy + r), Merra::kDrawStroked);
        ctx.drawLine(cx, cy - r * 0.5, cx, cy + r * 0.5);
        break;
    case Glyph::kCollapse:
        ctx.drawLine(cx - r, cy - r * 0.4, cx, cy + r * 0.5);
        ctx.drawLine(cx, cy + r * 0.5, cx + r, cy - r * 0.4);
        break;
    case Glyph::kArrowLeft:
        fillPolygon(ctx, {CPoint(cx + r * 0.6, cy - r), CPoint(cx + r * 0.6, cy + r), CPoint(cx - r * 0.8, cy)}, ink);
        break;
    case Glyph::kArrowRight:
        fillPolygon(ctx, {CPoint(cx - r * 0.6, cy - r), CPoint(cx - r * 0.6, cy + r), CPoint(cx + r * 0.8, cy)}, ink);
        break;
    case Glyph::kContext:
        for (int k = -1; k <= 1; ++k) {
            const double x = cx + k * r * 0.9;
            ctx.setFillColor(ink);
            ctx.drawEllipse(CRect(x - r * 0.3, cy - r * 0.3, x + r * 0.3, cy + r * 0.3), Merra::kDrawFilled);
        }
        break;
    case Glyph::kLock:
        drawLockLabel(ctx, picture.text, face, ink);
        break;
    }
}

// An on/off switch says which it is: its off faces read "OFF", not the "ON" of its name.
Picture offFace(const Picture& picture)
{
    // Works on a copy because the on frames still need the original word. Only the exact text ON
    // is swapped; other labels and symbols come back unchanged.
    Picture off = picture;
    if (picture.glyph == Glyph::kText && picture.text == "ON")
        off.text = "OFF";
    return off;
}

// Frames top down: off, on, then the same two pressed.
void drawButtonStack(CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    ctx.clearTransparent();
    for (int frame = 0; frame < picture.frames; ++frame) {
        const double top = double(frame) * picture.frameHeight;
        // Half a pixel in on each side puts a one pixel outline on the frame's outermost pixels
        // without touching the next frame: with a height of 20, frame 1 spans 20.5 to 39.5.
        const CRect face(0.5, top + 0.5, picture.width - 0.5, top + picture.frameHeight - 0.5);
        const CColor fill = faceColour(picture, palette, frame);
        roundPanel(ctx, face, 3.0, fill, frame % 2 ? mix(fill, palette.text, 0.4) : palette.frame);
        // The lighter pressed or hovered face of an off button takes the bright text.
        const CColor ink = frame % 2 ? palette.panel : frame >= 2 ? palette.text : palette.textDark;
        drawGlyph(ctx, frame % 2 ? picture : offFace(picture), face, ink);
    }
}

// A round light: the dark lamp in the upper frame, the lit lamp with its bright core below.
void drawLedStrip(CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    ctx.clearTransparent();
    // Draws two lamps whatever picture.frames says, while the bitmap's height comes from
    // picture.frames, so a light has to be described with two frames.
    for (int frame = 0; frame < 2; ++frame) {
        const double top = double(frame) * picture.frameHeight;
        const CRect lamp(1.0, top + 1.0, picture.width - 1.0, top + picture.frameHeight - 1.0);
        ctx.setFillColor(frame ? palette.accent : mix(palette.panel, palette.frame, 0.5));
        ctx.drawEllipse(lamp, Merra::kDrawFilled);
        ctx.setFrameColor(frame ? mix(palette.accent, palette.text, 0.4) : palette.frame);
        ctx.setLineWidth(1.0);
        ctx.drawEllipse(lamp, Merra::kDrawStroked);
        if (frame) {
            const double inset = picture.width / 3.5;
            ctx.setFillColor(mix(palette.accent, CColor(255, 255, 255, 255), 0.6));
            ctx.drawEllipse(CRect(lamp.left + inset, lamp.top + inset, lamp.right - inset, lamp.bottom - inset),
                            Merra::kDrawFilled);
        }
    }
}

// One frame per selection: every button of the bar, the selected one lit.
void drawButtonBar(CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    ctx.clearTransparent();
    for (int frame = 0; frame < picture.frames; ++frame) {
        const double top = double(frame) * picture.frameHeight;
        for (size_t i = 0; i < picture.segments.size(); ++i) {
            const CRect& r = picture.segments[i];
            const CRect face(r.left + 0.5, top + r.top + 0.5, r.right - 0.5, top + r.bottom - 0.5);
            // A bar with one image more than buttons starts with nothing lit.
            const int litButton = picture.frames > int(picture.segments.size()) ? frame - 1 : frame;
            // With three buttons and four frames, frame 0 gives -1, which matches no button, and
            // frame 1 lights button 0. With three frames, frame 0 already lights button 0.
            const bool lit = int(i) == litButton;
            const CColor fill = lit ? palette.accent : palette.raised;
            roundPanel(ctx, face, 3.0, fill, lit ? mix(fill, palette.text, 0.4) : palette.frame);
        }
    }
}

// ---- routing rows

// One stage of the routing list: a raised face with two clear pixels above and below, where the
// list's chain line joins the stages; the big row's slider gets a sunken track.
void drawRouteRow(CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    ctx.clearTransparent();
    const double w = picture.width;
    const double h = picture.frameHeight;
    roundPanel(ctx, CRect(1, 2, w - 1, h - 2), 3.0, palette.raised, palette.frame);
    for (const CRect& track : picture.segments)
        roundPanel(ctx, track, 2.0, mix(palette.panel, CColor(0, 0, 0, 255), 0.3), palette.frame);
}

// ---- dials

// One frame per step of the value: the track, the value arc in the accent, the cap and the
// pointer from -135 to +135 degrees.
void drawDialStrip(CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    ctx.clearTransparent();
    const double side = std::min(picture.width, picture.frameHeight);
    // The outer edge stays one pixel inside the shorter side. A 40 pixel frame gives a radius of
    // 19, a ring 3.04 wide and a cap radius of 13.3.
    const double radius = side / 2.0 - 1.0;
    const double ring = std::max(1.5, radius * 0.16);
    for (int frame = 0; frame < picture.frames; ++frame) {
        // Dividing by frames - 1 makes the last frame reach the full value: of 101 frames, number
        // 50 gives 0.5 and an angle of 0, straight up. A single frame is drawn at zero, which also
        // avoids dividing by zero.
        const double value = picture.frames > 1 ? double(frame) / (picture.frames - 1) : 0.0;
        const double angle = kDialStart + kDialSweep * value;
        const double cx = picture.width / 2.0;
        const double cy = double(frame) * picture.frameHeight + picture.frameHeight / 2.0;
        ctx.setLineWidth(ring);
        ctx.setFrameColor(palette.frame);
        strokeArc(ctx, cx, cy, radius - ring / 2, kDialStart, kDialSweep);
        if (value > 0.0) {
            ctx.setFrameColor(palette.accent);
            strokeArc(ctx, cx, cy, radius - ring / 2, kDialStart, kDialSweep * value);
        }
        const double cap = radius * 0.7;
        // The cap goes over the arcs and the pointer over the cap; in another order the cap would
        // hide the pointer.
        ctx.setFillColor(palette.raised);
        ctx.drawEllipse(CRect(cx - cap, cy - cap, cx + cap, cy + cap), Merra::kDrawFilled);
        ctx.setLineWidth(std::max(1.5, radius * 0.14));
        ctx.setFrameColor(palette.text);
        const CPoint inner = onCircle(cx, cy, cap * 0.2, angle);
        const CPoint outer = onCircle(cx, cy, cap * 0.9, angle);
        ctx.drawLine(inner.x, inner.y, outer.x, outer.y);
    }
}

// A soft dark ellipse below a dial: rings of faint ink that pile up towards the middle.
void drawDialShadow(CDrawContext& ctx, const Picture& picture)
{
    ctx.clearTransparent();
    const double w = picture.width;
    const double h = picture.frameHeight;
    constexpr int kRings = 16;
    for (int k = 0; k < kRings; ++k) {
        // The ellipses shrink from full size to about 0.16 of it. The edge gets one layer of ink
        // at alpha 14, about 5 percent; the middle gets all 16, which blend to about 59 percent
        // dark.
        const double shrink = 0.9 * k / kRings;
        const double rx = w / 2 * (1.0 - shrink);
        const double ry = h / 2 * 0.8 * (1.0 - shrink);
        ctx.setFillColor(CColor(0, 0, 0, 14));
        ctx.drawEllipse(CRect(w / 2 - rx, h * 0.55 - ry, w / 2 + rx, h * 0.55 + ry), Merra::kDrawFilled);
    }
}

// ---- shape icons

constexpr double kRandomSteps[] = {0.55, -0.35, 0.9, -0.8, 0.2, -0.5};

// Starts at 0 and rises like a sine: 1 at t = 0.25, 0 at 0.5, -1 at 0.75 and 0 again at 1.
double triangle(double t) { return t < 0.25 ? 4 * t : t < 0.75 ? 2 - 4 * t : 4 * t - 4; }

// Joins the six kRandomSteps values with five straight lines. At t = 0.5 the position is 2.5, so
// the result lies halfway between 0.9 and -0.8, at 0.05.
double randomTriangle(double t)
{
    constexpr int kCount = int(std::size(kRandomSteps));
    const double at = t * (kCount - 1);
    // At t = 1 the position is 5; holding k at 4 makes the fraction 1, which yields the last value
    // without reading past the table.
    const int k = std::min(kCount - 2, int(at));
    return kRandomSteps[k] + (kRandomSteps[k + 1] - kRandomSteps[k]) * (at - k);
}

void drawShapeIcon(CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    ctx.clearTransparent();
    const double margin = 2.0;
    const double w = picture.width - 2 * margin;
    const double h = picture.frameHeight - 2 * margin;
    std::vector<CPoint> points;
    // Two samples per pixel: a picture 20 wide leaves 16 inside the margins and gets 33 points.
    // The width has to be at least 5, or steps is 0 and t has no value.
    const int steps = int(w * 2);
    for (int k = 0; k <= steps; ++k) {
        const double t = double(k) / steps;
        double value = 0.0;
        // A name shapeValue does not know fails at the first sample, so nothing has been drawn yet
        // and the icon stays transparent.
        if (!shapeValue(picture.shape, t, value))
            return;
        points.emplace_back(margin + t * w, margin + (1.0 - value) / 2.0 * h);
    }
    ctx.setLineWidth(1.5);
    ctx.setFrameColor(palette.text);
    const int32_t count = int32_t(points.size());
    ctx.drawPolyline(points.data(), count);
}

// ---- logos and preview

void drawLogo(CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    ctx.clearTransparent();
    const double h = picture.frameHeight;
    drawText(ctx, picture.text, CRect(0, 0, picture.width, h - 6), h * 0.6, palette.text, &Merra::kFontMyriadProBold);
    ctx.setFillColor(palette.accent);
    ctx.drawRect(CRect(picture.width * 0.2, h - 4, picture.width * 0.8, h - 2), Merra::kDrawFilled);
}

// The skin selector's card: the skin's colours in a row over its name.
void drawPreview(CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    const double w = picture.width;
    const double h = picture.frameHeight;
    ctx.clear(palette.panel);
    roundPanel(ctx, CRect(0, 0, w, h), 4.0, palette.panel, palette.frame);
    const CColor swatches[] = {palette.raised, palette.frame, palette.accent, palette.warm, palette.text};
    // Each slot gets a fifth of the width between two 16 pixel margins, and the swatch leaves 4
    // pixels of it empty. A card 232 wide has slots of 40 and swatches of 36, the first from 16 to
    // 52.
    const double swatch = (w - 32) / double(std::size(swatches));
    for (size_t k = 0; k < std::size(swatches); ++k) {
        ctx.setFillColor(swatches[k]);
        ctx.drawRect(CRect(16 + k * swatch, 16, 16 + (k + 1) * swatch - 4, 64), Merra::kDrawFilled);
    }
    drawText(ctx, palette.name, CRect(0, 90, w, 130), 26.0, palette.text);
    drawText(ctx, palette.author, CRect(0, 140, w, 170), 14.0, palette.textDark, &Merra::kFontRoboto);
}

}  // namespace

// Looks each colour up by the key noted in Palette. The two description texts lose their quotation
// marks here because drawPreview prints them as they are.
Palette readPalette(Merra::CSkinReader& reader)
{
    Palette palette;
    palette.panel = reader.colorValue("kDisplayColor1");
    palette.raised = reader.colorValue("kDisplayColor2");
    palette.frame = reader.colorValue("kDisplayColor3");
    palette.accent = reader.colorValue("kDisplayColor4");
    palette.warm = reader.colorValue("kDisplayColor5");
    palette.text = reader.colorValue("kDisplayTextColor");
    palette.textDark = reader.colorValue("kDisplayTextColorDARK");
    palette.name = unquoted(reader.stringValue("description.name"));
    palette.author = unquoted(reader.stringValue("description.author"));
    return palette;
}

// Picks the formula by exact name. value is written only when the result is true; for an unknown
// name it keeps what the caller put in.
bool shapeValue(const std::string& shape, double t, double& value)
{
    const double s = std::sin(2 * kPi * t);
    // The bent ramps swap t for its square, which sags below the straight line (-0.5 at t = 0.5),
    // or its root, which bulges above it (about 0.41). The trapeze clips 2.5 times the triangle,
    // so its first top is flat from t = 0.1 to 0.4. The stepped random shape caps its index at 5,
    // since t = 1 would give 6.
    if (shape == "sine")
        value = s;
    else if (shape == "sine_double")
        value = std::sin(4 * kPi * t);
    else if (shape == "sine_abs_double")
        value = 2 * std::abs(s) - 1;
    else if (shape == "triangle")
        value = triangle(t);
    else if (shape == "ramp_up")
        value = 2 * t - 1;
    else if (shape == "ramp_up_bend_up")
        value = 2 * t * t - 1;
    else if (shape == "ramp_up_bend_down")
        value = 2 * std::sqrt(t) - 1;
    else if (shape == "ramp_down")
        value = 1 - 2 * t;
    else if (shape == "ramp_down_bend_up")
        value = 2 * (1 - t) * (1 - t) - 1;
    else if (shape == "ramp_down_bend_down")
        value = 2 * std::sqrt(1 - t) - 1;
    else if (shape == "square")
        value = t < 0.5 ? 1 : -1;
    else if (shape == "square_trapeze")
        value = std::clamp(2.5 * triangle(t), -1.0, 1.0);
    else if (shape == "square_rounded")
        value = std::tanh(6 * s);
    else if (shape == "peak")
        value = 2 * std::pow(1 - std::abs(2 * t - 1), 4) - 1;
    else if (shape == "peak_soft")
        value = 2 * std::exp(-std::pow((t - 0.5) / 0.15, 2)) - 1;
    else if (shape == "random_sqr")
        value = kRandomSteps[std::min(std::size(kRandomSteps) - 1, size_t(t * std::size(kRandomSteps)))];
    else if (shape == "random_tri")
        value = randomTriangle(t);
    else
        return false;
    return true;
}

// A tool on a transparent ground: the select tool's arrow, else a pencil pointing down left.
void drawToolIcon(CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    ctx.clearTransparent();
    const double w = picture.width, h = picture.frameHeight;
    if (picture.shape == "select") {
        fillPolygon(ctx,
                    {CPoint(w * 0.25, h * 0.1), CPoint(w * 0.25, h * 0.85), CPoint(w * 0.42, h * 0.68),
                     CPoint(w * 0.55, h * 0.95), CPoint(w * 0.68, h * 0.88), CPoint(w * 0.55, h * 0.62),
                     CPoint(w * 0.8, h * 0.62)},
                    palette.text);
        return;
    }
    fillPolygon(ctx,
                {CPoint(w * 0.06, h * 0.94), CPoint(w * 0.14, h * 0.64), CPoint(w * 0.7, h * 0.08),
                 CPoint(w * 0.92, h * 0.3), CPoint(w * 0.36, h * 0.86)},
                palette.text);
    // The tip shares the body's lowest corner and is drawn second, so the accent covers the point
    // of the pencil.
    fillPolygon(ctx, {CPoint(w * 0.06, h * 0.94), CPoint(w * 0.1, h * 0.78), CPoint(w * 0.22, h * 0.9)},
                palette.accent);
}

void drawPicture(const Picture& picture, const Palette& palette, Merra::CBitmap& bitmap)
{
    // The size has to be set before drawing, since the routines place frames down to the full
    // height. The product is taken in double, which keeps a tall strip from overflowing an int.
    bitmap.setSize(picture.width, double(picture.frameHeight) * picture.frames);
    CDrawContext& ctx = bitmap.ctx;
    // Each Kind has a case and there is no default, so compilers can warn when a new kind is left
    // out here. Such a kind would give a sized bitmap with nothing drawn on it.
    switch (picture.kind) {
    case Picture::Kind::kPanel:
        drawPanel(ctx, picture, palette);
        break;
    case Picture::Kind::kToolIcon:
        drawToolIcon(ctx, picture, palette);
        break;
    case Picture::Kind::kEditorBackground:
        drawEditorBackground(ctx, picture, palette);
        break;
    case Picture::Kind::kButtonStack:
        drawButtonStack(ctx, picture, palette);
        break;
    case Picture::Kind::kDialStrip:
        drawDialStrip(ctx, picture, palette);
        break;
    case Picture::Kind::kShapeIcon:
        drawShapeIcon(ctx, picture, palette);
        break;
    case Picture::Kind::kDialShadow:
        drawDialShadow(ctx, picture);
        break;
    case Picture::Kind::kLogo:
        drawLogo(ctx, picture, palette);
        break;
    case Picture::Kind::kPreview:
        drawPreview(ctx, picture, palette);
        break;
    case Picture::Kind::kButtonBar:
        drawButtonBar(ctx, picture, palette);
        break;
    case Picture::Kind::kRouteRow:
        drawRouteRow(ctx, picture, palette);
        break;
    case Picture::Kind::kMeter:
        drawMeterPicture(ctx, picture);
        break;
    case Picture::Kind::kFaderHandle:
        drawFaderHandle(ctx, picture, palette);
        break;
    case Picture::Kind::kMixerStrip:
        // drawPanel clears the whole picture, so it has to come before the wells.
        drawPanel(ctx, picture, palette);
        drawMixerStripWells(ctx, picture, palette);
        break;
    case Picture::Kind::kWheelStrip:
        drawWheelStrip(ctx, picture, palette);
        break;
    case Picture::Kind::kKeyStrip:
        drawKeyStrip(ctx, picture, palette);
        break;
    case Picture::Kind::kLed:
        drawLedStrip(ctx, picture, palette);
        break;
    case Picture::Kind::kOscPage:
        drawOscPage(ctx, picture, palette);
        break;
    case Picture::Kind::kOscLed:
        drawLed(ctx, picture, palette);
        break;
    case Picture::Kind::kShapeChoiceStrip:
        drawShapeChoiceStrip(ctx, picture, palette);
        break;
    case Picture::Kind::kVoicingPage:
        drawVoicingPage(ctx, picture, palette);
        break;
    case Picture::Kind::kFXSelectedRow:
        drawFXSelectedRow(ctx, picture, palette);
        break;
    case Picture::Kind::kSoundBrowserPanel:
        drawSoundBrowserPanel(ctx, picture, palette);
        break;
    case Picture::Kind::kSoundBrowserIcon:
        drawSoundBrowserIcon(ctx, picture, palette);
        break;
    case Picture::Kind::kSoundBrowserButton:
        drawSoundBrowserButton(ctx, picture, palette);
        break;
    }
}

}  // namespace skintool
