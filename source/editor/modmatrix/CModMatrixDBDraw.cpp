// The slot list's geometry and drawing: element rectangles of both row kinds (the mouse handling
// uses them too), the rows with their live modulated strength, the response-shape miniature, the
// lag strips, the flash of new rows, the marquee of long target names and the tree lines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CORE/VectorOps.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_DrawingHelpers.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/IconGlyph.h"
#include "source/editor/modmatrix/CModMatrixDB.h"
#include "source/editor/modmatrix/CModMatrixShapeEditor.h"
#include "source/editor/modmatrix/ModMatrixSkinLayout.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/CModMatrixShapeEnv.h"
#include "source/modmatrix/ModRecords.h"
#include "source/modmatrix/ModRelaxed.h"
#include "source/modmatrix/ModRouteTable.h"

namespace ModMatrix {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using Shape = Merra::CSkinFile::shapeinfo_item_t;

namespace {

constexpr uint32_t kAddGlyph = 0x2795;
constexpr uint32_t kEditorOpenGlyph = 0xE746;
const CColor kModeBoxFill(161, 163, 193, 60);
const CColor kStrengthBoxFill(26, 27, 32, 40);
const CColor kTreeColour(161, 163, 193, 120);
const CColor kFlashWhite(255, 255, 255, 200);
const CColor kRowFlashWhite(255, 255, 255, 20);
const CColor kDropMark(255, 255, 255, 100);
constexpr float kInactiveAlpha = 0.4f;

CRect movedBy(const CRect& r, double x, double y) { return CRect(r.left + x, r.top + y, r.right + x, r.bottom + y); }

bool containsPoint(const CRect& r, const CPoint& p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Fill, frame colour and line width of a skin item; the frame only where it has a width.
void drawItemBox(Merra::CDrawContext* context, const Shape& item, const CRect& r, float radius, const CColor& fill,
                 bool framed = true)
{
    context->setFillColor(fill);
    context->drawRoundRect(r, radius, Merra::kDrawFilled);
    if (framed && item.width > 0.0f) {
        context->setLineWidth(item.width);
        context->setFrameColor(item.frame);
        context->drawRoundRect(r, radius, Merra::kDrawStroked);
    }
}

// A bar of the strength box: from the centre to the value, rounded at its outer end; exactly 0
// is a 2-pixel mark at the centre.
CRect strengthBar(const CRect& inner, float value, double top, double bottom)
{
    // The value is expected in -1..1, where the ends meet the edges of the box. With inner running
    // from 0 to 100 the centre is 50: a value of 0.5 gives a bar from 50 to 75 and -0.5 one from
    // 25 to 50, so left stays below right for both signs.
    const double c = (inner.left + inner.right) / 2;
    if (value == 0.0f)
        return CRect(c - 1, top, c + 1, bottom);
    if (value > 0.0f)
        return CRect(c, top, c + value * (inner.right - c), bottom);
    return CRect(c + value * (c - inner.left), top, c, bottom);
}

void drawStrengthBar(Merra::CDrawContext* context, const Shape& item, const CRect& bar, float value)
{
    const float right = value >= 0.0f ? 1.0f : 0.0f, left = 1.0f - right;
    context->setFillColor(item.fill);
    context->drawRoundRectCorners(bar, left, right, right, left, Merra::kDrawFilled);
    if (item.width > 0.0f) {
        context->setLineWidth(item.width);
        context->setFrameColor(item.frame);
        context->drawRoundRectCorners(bar, left, right, right, left, Merra::kDrawStroked);
    }
}

float largestVoiceValue(const float* voices)
{
    // The voices are copied with relaxed loads before the search, so that the vector routine runs
    // over a private array instead of memory that may change meanwhile. The result is a magnitude:
    // a voice at -0.8 beats one at 0.5 and yields 0.8.
    float copy[kModNumVoices];
    loadRelaxed(voices, copy, kModNumVoices);
    float largest = 0.0f;
    Core::vec_max_abs_float(copy, kModNumVoices, &largest);
    return largest;
}

}  // namespace

// ---- Sizes ----------------------------------------------------------------------------------

bool CModMatrixDB::dbGetColumnDescription(int32_t, double& minWidth, double& maxWidth, Merra::CDataBrowser* browser)
{
    minWidth = maxWidth = dbGetCurrentColumnWidth(0, browser);
    return true;
}

double CModMatrixDB::dbGetCurrentColumnWidth(int32_t, Merra::CDataBrowser* browser)
{
    if (!browser)
        return 0;
    // The scrollbar is subtracted in whole pixels, and a view narrower than its scrollbar gives 0
    // instead of a negative width. A view of 300 pixels with a bar of 12.5 leaves 288.
    double width = browser->getViewSize().getWidth();
    if (Merra::CScrollViewScrollbar* bar = browser->getVerticalScrollbar())
        width -= std::trunc(bar->getViewSize().getWidth());
    return std::max(0.0, width);
}

double CModMatrixDB::dbGetDefaultRowHeight(Merra::CDataBrowser*)
{
    const int32_t h = getModMatrixLayout().row_height;
    return h > 0 ? h : 24;
}

double CModMatrixDB::dbGetRowHeight(Merra::CDataBrowser* browser, int32_t row)
{
    // The row whose shape editor is open takes the full height of the view, which gives the editor
    // room below the normal slot controls. The test for row >= 0 keeps a shapeEditorRow of -1 from
    // matching a negative row.
    if (browser && row >= 0 && row == shapeEditorRow)
        return browser->getViewSize().getHeight();
    return dbGetDefaultRowHeight(browser);
}

bool CModMatrixDB::dbGetLineWidthAndColor(double& width, CColor& colour, Merra::CDataBrowser*)
{
    width = 2.0;
    colour = CColor(255, 255, 255, 250);
    return true;
}

// ---- Rectangles -----------------------------------------------------------------------------

mmx_source_row_rects_t CModMatrixDB::getSourceRowRects(const CRect& row) const
{
    const mmx_layout_t& l = getModMatrixLayout();
    mmx_source_row_rects_t r;
    r.power = movedBy(l.source_enable_pos, row.left, row.top);
    r.triangle = movedBy(l.source_collapse.pos, row.left, row.top);
    r.add = movedBy(l.source_add.pos, row.left, row.top);
    const double a = r.add.right, centre = (row.left + row.right) / 2;
    const double height = std::trunc(row.getHeight());
    if (centre > a)
        r.name = CRect(a + 20, row.top + 2, l.target_shape.pos.left - 15, row.top - 1 + height);
    else
        r.name = CRect(centre - 125, row.top + 2, centre - 125 + 230, row.top + 2 + height - 2);
    // The captions are shifted by target_offset like the boxes of the slot rows, which puts them
    // in line with the shape and lag columns they name.
    const double x = row.left + l.target_offset, y = row.top + 1;
    r.shapeCaption = movedBy(l.target_shape.pos, x, y);
    r.lagCaption = movedBy(l.target_lag.pos, x, y);
    return r;
}

mmx_slot_row_rects_t CModMatrixDB::getSlotRowRects(const CRect& row) const
{
    // The row's height plays no part here, so a row stretched by the open shape editor keeps its
    // controls at the top.
    const mmx_layout_t& l = getModMatrixLayout();
    const double x = row.left + l.target_offset, y = row.top;
    // The braces fill the fields by position, so this order has to follow the declaration of
    // mmx_slot_row_rects_t.
    return {movedBy(l.target_enable_pos, x, y),        movedBy(l.target_select.pos, x, y),
            movedBy(l.target_mode.pos, x, y),          movedBy(l.target_strength_bg.pos, x, y),
            movedBy(l.target_lag.pos, x, y),           movedBy(l.target_shape.pos, x, y)};
}

// ---- Drawing --------------------------------------------------------------------------------

uint64_t CModMatrixDB::displayStamp() const
{
    // Folds what the slot rows show into one number, so that displayChanged can compare two
    // moments without keeping a copy of the list. Each step xors a value in and multiplies, which
    // makes the result depend on the order too. Different content gives a different stamp with
    // very high probability, not with certainty.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    auto bitsOf = [](float f) {
        // Takes the raw bits through memcpy, which is legal where a pointer cast would break the
        // aliasing rules.
        uint32_t u = 0;
        std::memcpy(&u, &f, sizeof(u));
        return uint64_t(u);
    };
    mix(uint64_t(rowModel.rows.size()));
    for (size_t i = 0; i < rowModel.rows.size(); ++i)
        if (const mod_slot_t* slot = rowSlot(int32_t(i))) {
            mix(bitsOf(loadRelaxed(slot->strength)));
            mix(bitsOf(slot->inertia));
            mix(uint64_t(slot->state) << 8 | uint64_t(slot->mode));
            mix(uint64_t(reinterpret_cast<uintptr_t>(slot->target)));
            // The live modulation bar, to a fraction of a pixel.
            mix(uint64_t(uint32_t(int32_t(500.0f * largestVoiceValue(slot->strengthModulation)))) << 32 |
                uint64_t(uint32_t(int32_t(500.0f * largestVoiceValue(slot->strengthOffset)))));
        }
    mix(bitsOf(float(hoverPoint.x)) << 32 | bitsOf(float(hoverPoint.y)));
    // Both rows go through uint32_t first: a -1 would otherwise be sign-extended over all 64 bits
    // and wipe out the value it is packed with.
    mix(uint64_t(uint32_t(dropRow)) << 32 | uint64_t(uint32_t(shapeEditorRow)));
    return h;
}

void CModMatrixDB::dbWillDrawColumn(Merra::CDrawContext*, Merra::CDataBrowser*)
{
    // The flag is cleared before the cells are drawn, and drawSlotRow sets it again for a flash or
    // a gliding name. Clearing it afterwards would stop such an animation after one frame. The
    // stamp is taken this early as well, so a value that changes during the drawing differs from
    // it later and leads to another draw.
    animatedLastDraw_ = false;
    drawnStamp_ = displayStamp();
}

// An animation needs its next frame even when no data has changed, which is why the flag counts
// beside the stamp.
bool CModMatrixDB::displayChanged() { return animatedLastDraw_ || displayStamp() != drawnStamp_; }

// Records the content that a queued redraw is going to show, so that the same change is not
// reported twice. A running animation goes on being reported, as animatedLastDraw_ is left alone.
void CModMatrixDB::noteDisplayQueued() { drawnStamp_ = displayStamp(); }

void CModMatrixDB::dbDrawCell(Merra::CDrawContext* context, const CRect& rect, int32_t row, int32_t, int32_t,
                              Merra::CDataBrowser*)
{
    // The two row painters rely on these checks: they use modHandler without testing it and index
    // by row.
    if (!context || !modHandler || row < 0 || row >= int32_t(rowModel.rows.size()))
        return;

    const mmx_row_t& r = rowModel.rows[row];
    if (r.kind == kMMXSourceRow)
        drawSourceRow(context, rect, row, r);
    else
        drawSlotRow(context, rect, row, r);
}

float CModMatrixDB::flashAmount(int32_t rowIndex)
{
    if (rowIndex != highlightRow || highlightRow < 0)
        return 0.0f;
    const float progress = highlightTimer.getProgress();
    if (highlightTimer.isFinished())
        return 0.0f;
    // Three pulses over the run of the timer, each half a sine wave from 0 up to 1 and back. At
    // progress 0.5 the phase is 1.5, its fraction 0.5 and the result sin(pi/2) = 1; at 1/3 the
    // fraction is back at 0. The clamp catches rounding that leaves the sine slightly outside
    // 0..1.
    const float phase = 3.0f * progress;
    return std::clamp(std::sin(float(M_PI) * (phase - std::floor(phase))), 0.0f, 1.0f);
}

void CModMatrixDB::drawSourceRow(Merra::CDrawContext* context, const CRect& rect, int32_t rowIndex, const mmx_row_t& row)
{
    if (!row.source)
        return;
    const mmx_layout_t& l = getModMatrixLayout();
    const mmx_source_row_rects_t r = getSourceRowRects(rect);
    const bool on = modHandler->isSourceEnabled(row.source);
    if (!on)
        context->setGlobalAlpha(kInactiveAlpha);

    drawItemBox(context, l.source_background, rect, 1.0f, l.source_background.fill);

    context->setLineWidth(2);
    Merra::drawPowerSymbol(r.power, context, on ? l.source_enable_color_on : l.source_enable_color_off);

    // The group decides which way the triangle points and how many slots are counted. Without a
    // matching group the row is drawn as collapsed, with "#0".
    const mmx_source_group_t* group = nullptr;
    for (const mmx_source_group_t& g : rowModel.groups)
        if (g.source == row.source)
            group = &g;
    // Corner pairs of x and y as fractions of the triangle's box, with y running downwards: kUp
    // has its tip at (0.5, 0) for an expanded group, kDown at (0.5, 1) for a collapsed one.
    static const double kUp[] = {0.5, 0, 0, 1, 1, 1};
    static const double kDown[] = {0.5, 1, 1, 0, 0, 0};
    context->setFrameColor(l.source_collapse.frame);
    context->setLineWidth(l.source_collapse.width);
    context->setFillColor(l.source_collapse.fill);
    context->drawPolygonInRect(group && group->expanded ? kUp : kDown, 3, true, r.triangle,
                               l.source_collapse.width > 0.0f ? Merra::kDrawFilledAndStroked : Merra::kDrawFilled,
                               false);

    const char* name = row.source->displayName;
    context->setFontColor(l.source_font.color);
    context->setFont(&Merra::kFontRoboto, l.source_font.size, l.source_font.face);
    context->drawString(name, r.name, true, Merra::kCenterText);

    // The grip stands 20 pixels left of the centred name.
    const double w = std::trunc(context->getStringWidth(name));
    // For a name box from 100 to 300 and a text 80 wide, the text starts at 160 and the grip at
    // 140.
    const double handleLeft = r.name.left - 20 + (r.name.getWidth() - w) / 2;
    const CRect handle(std::round(handleLeft), std::round(r.name.top), std::round(r.name.right),
                       std::round(r.name.bottom));
    Merra::drawIconGlyph(context, handle, float(l.source_icon_size), Merra::kGripGlyph, true);
    // Rows may have been added since the last draw, so the table is grown before the write. It is
    // not shrunk here and can hold more entries than there are rows.
    if (sourceHandleRects.size() < rowModel.rows.size())
        sourceHandleRects.resize(rowModel.rows.size());
    // Kept relative to the row, so that a scroll between drawing and pressing does not matter.
    sourceHandleRects[size_t(rowIndex)] = CRect(handleLeft - rect.left, r.name.top - rect.top,
                                                handleLeft - rect.left + kSourceHandleWidth, r.name.bottom - rect.top);

    char text[32];
    std::snprintf(text, sizeof(text), "#%d", group ? int(group->slots.size()) : 0);
    context->setFont(&Merra::kFontRoboto, l.source_font.size, l.source_font.face);
    context->drawString(text, CRect(rect.left + 20, rect.top + 2, rect.left + 50, rect.bottom - 1), true,
                        Merra::kCenterText);

    drawItemBox(context, l.source_add, r.add, 1.0f, l.source_add.fill);
    context->setFontColor(l.source_add.font.color);
    Merra::drawIconGlyph(context, r.add, l.source_add.font.size, kAddGlyph, true);

    // Ends the dimming before the two captions, which stay at full opacity even for a source that
    // is switched off. The alpha would otherwise carry over to whatever is drawn next.
    context->setGlobalAlpha(1.0f);

    context->setFontColor(l.source_font.color);
    context->setFont(&Merra::kFontOswald, 14, 0);
    context->drawString("SHAPE", r.shapeCaption, true, Merra::kCenterText);
    context->drawString("LAG", r.lagCaption, true, Merra::kCenterText);
}

void CModMatrixDB::drawSlotRow(Merra::CDrawContext* context, const CRect& rect, int32_t rowIndex, const mmx_row_t&)
{
    mod_slot_t* slot = rowSlot(rowIndex);
    if (!slot)
        return;
    const mmx_layout_t& l = getModMatrixLayout();
    const mmx_slot_row_rects_t r = getSlotRowRects(rect);
    const float t = flashAmount(rowIndex);
    // Asks for a further frame until the timer ends. Testing t would not do, since it falls to 0
    // between two pulses.
    if (rowIndex == highlightRow && !highlightTimer.isFinished())
        animatedLastDraw_ = true;
    auto flashing = [t](const CColor& c, const CColor& f = kFlashWhite) {
        CColor out;
        CColor::interpolate(out, c, f, t);
        return out;
    };
    const CColor textColour = Merra::getSkinFile() ? Merra::getSkinFile()->kDisplayTextColor : CColor(255, 255, 255, 255);
    // The height of a plain row, kept apart from rect because the row with the open shape editor
    // is as high as the view. The arrow, the tree line and the top edge of the editor are measured
    // with it.
    const double rowHeight = std::trunc(dbGetDefaultRowHeight(listView));

    // A slot is dimmed by its own switch or by that of its source. The power symbol follows
    // slot->state alone, so a slot silenced by its source still shows its own switch as on.
    const bool inactive = !slot->state || (slot->source && !modHandler->isSourceEnabled(slot->source));
    if (inactive)
        context->setGlobalAlpha(kInactiveAlpha);

    context->setFillColor(flashing(l.target_background.fill, kRowFlashWhite));
    context->drawRoundRect(CRect(rect.left + l.target_offset, rect.top, rect.right, rect.bottom), 1.0f,
                           Merra::kDrawFilled);

    context->setLineWidth(2);
    Merra::drawPowerSymbol(r.power, context,
                           slot->state ? flashing(l.target_enable_color_on) : l.target_enable_color_off);

    // Our additive mode is no anti-aliasing switch: the canvas always anti-aliases, so the
    // normal mode stays.
    const bool strengthTarget =
        slot->target && slot->target != modHandler->getEmptyTarget() && slot->target->moduleKind() == kModKindSlotStrength;
    CColor nameColour = flashing(l.target_select.font.color);
    if (strengthTarget)
        nameColour = nameColour.scaled(1.5f);
    context->setFont(&Merra::kFontRoboto, l.target_select.font.size, 0);
    context->setFontColor(nameColour);

    const CColor selectFill = l.target_select.fill;
    context->setFillColor(containsPoint(r.target, hoverPoint) ? selectFill.scaled(3.0f) : selectFill);
    context->drawRoundRect(r.target, 1.0f, Merra::kDrawFilled);
    if (l.target_select.width > 0.0f) {
        context->setLineWidth(l.target_select.width);
        context->setFrameColor(selectFill);
        context->drawRoundRect(r.target, 1.0f, Merra::kDrawStroked);
    }

    const bool noTarget = !slot->target || slot->target == modHandler->getEmptyTarget();
    const char* name = noTarget ? "-select target-" : slot->target->displayName;
    // The width depends on the font set above, so the font has to be chosen before this call.
    const float measured = context->getStringWidth(name);
    const double textWidth = std::trunc(measured), boxWidth = r.target.getWidth();
    const float marquee = marqueeTimer.getProgress();
    if (textWidth <= boxWidth) {
        context->drawString(name, r.target, true, Merra::kCenterText);
    } else {
        // Glides from the end to the start and back once per timer period, in whole pixels.
        animatedLastDraw_ = true;
        // Here o is the overhang and d the shift of the text, from -o to 0. For a name 130 wide in
        // a box of 100, o is 30. At timer progress 0, s is 1 and d is -30, which shows the end; at
        // 0.25 d is -15; at 0.5 s and d are 0, which shows the start; then d runs back to -30.
        const double o = textWidth - boxWidth;
        const double s = std::abs(2.0 * marquee - 1.0);
        const double d = -std::trunc((2.0 * s - 1.0) * o / 2.0) - o / 2.0;
        const CRect previous = context->getClipRect(r.target);
        context->drawString(name, CRect(r.target.left + d, r.target.top, r.target.left + d + measured + 1, r.target.bottom),
                            true, Merra::kLeftText);
        context->setClipRect(previous);
    }

    context->setFillColor(kModeBoxFill);
    context->drawRoundRect(r.mode, 2.0f, Merra::kDrawFilled);
    context->setFont(&Merra::kFontRoboto, l.target_mode.font.size, 1);
    context->setFontColor(flashing(l.target_mode.font.color));
    context->drawString(slot->mode == 1 ? "+" : "%", r.mode, true, Merra::kCenterText);

    context->setFillColor(containsPoint(r.strength, hoverPoint) ? kStrengthBoxFill.scaled(3.0f) : kStrengthBoxFill);
    context->drawRoundRect(r.strength, 1.0f, Merra::kDrawFilled);

    const CRect inner(r.strength.left + 1, r.strength.top + 1, r.strength.right - 1, r.strength.bottom - 1);
    drawItemBox(context, l.target_strength_bg, inner, 0.0f, l.target_strength_bg.fill);
    // Read once, so that both bars and the printed number agree even if the strength changes
    // during the drawing.
    const float s = loadRelaxed(slot->strength);
    drawStrengthBar(context, l.target_strength_value, strengthBar(inner, s, inner.top, inner.bottom), s);

    // How far the strongest voice moves this slot's own strength now.
    const float a = largestVoiceValue(slot->strengthModulation), b = largestVoiceValue(slot->strengthOffset);
    // Uses the same factor of 500 as displayStamp, so the bar appears at the step where the stamp
    // changes: 0.0019 is cut to 0 and draws nothing, 0.003 gives 1 and draws the bar.
    if (int32_t(500.0f * a) != 0 || int32_t(500.0f * b) != 0) {
        // Maps the strength from -1..1 to 0..1, moves it by the fraction a of the distance left to
        // 1, maps it back and adds b. With s = 0, a = 0.5 and b = 0.25, p is 0.5, q is 0.75 and m
        // is 0.5 + 0.25 = 0.75. The clamp keeps the bar inside the box.
        const float p = (s + 1.0f) / 2.0f, q = p + (1.0f - p) * a;
        const float m = std::clamp(2.0f * q - 1.0f + b, -1.0f, 1.0f);
        // The modulated bar is two pixels high around the middle line, so the full-height bar
        // beneath it stays visible.
        const double cy = (inner.top + inner.bottom) / 2;
        drawStrengthBar(context, l.target_strength_value_modulated, strengthBar(inner, m, cy - 1, cy + 1), m);
    }

    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", double(s) * 100.0);
    context->setFont(&Merra::kFontRoboto, l.target_strength_value.font.size, 0);
    context->setFontColor(flashing(l.target_strength_value.font.color));
    context->drawString(text, r.strength, true, Merra::kCenterText);

    if (rowIndex == dropRow) {
        context->setFillColor(kDropMark);
        context->drawRect(r.strength, Merra::kDrawFilled);
    }

    drawItemBox(context, l.target_shape, r.shape, 2.0f, l.target_shape.fill);
    const double inset = l.target_lag.inset;
    const CRect area(r.shape.left + inset, r.shape.top + inset, r.shape.right - inset, r.shape.bottom - inset);
    if (rowIndex == shapeEditorRow) {
        context->setFontColor(textColour);
        Merra::drawIconGlyph(context, area, float(1.7 * area.getHeight()), kEditorOpenGlyph, true);
    } else if (slot->shape) {
        drawShapeMiniature(context, area, *slot, t);
    }

    drawItemBox(context, l.target_lag, r.lag, 2.0f, l.target_lag.fill);
    // The strips are prepared before their height and bitmaps are read from the layout. The source
    // point picks one frame of the strip: frame 3 at a frame height of 20 starts at y = 60. A
    // height of 0 leaves the lag picture out.
    ensureModMatrixLagStrips(getModMatrixLayout());
    const int32_t frameHeight = l.lagKeyHeight;
    if (frameHeight > 0) {
        const CPoint source(0, double(lagFrame(slot->inertia)) * frameHeight);
        if (l.lagStrip)
            l.lagStrip->draw(context, r.lag, source);
        // The flash strength becomes the opacity of the second strip, 127 for t = 0.5. A t too
        // small to reach 1 skips the blend.
        const int32_t highlight = int32_t(255.0f * t);
        if (highlight > 0 && l.lagStripHighlight)
            l.lagStripHighlight->drawAlphaBlend(context, r.lag, source, uint8_t(std::min(highlight, 255)));
    }

    // The arrow from the power button to the target box.
    const CColor tree = kTreeColour.premultiplied();
    context->setLineWidth(1);
    context->setFrameColor(tree);
    context->setFillColor(tree);
    const CRect arrow(r.power.right + 5, rect.top, r.target.left - 5, rect.top + rowHeight);
    // Corner pairs as fractions of the box: along the shaft to the tip at (1, 0.5), round the head
    // through (0.7, 0.3) and (0.7, 0.7), and back along the shaft.
    static const double kArrow[] = {0, 0.5, 1, 0.5, 0.7, 0.3, 0.7, 0.7, 1, 0.5, 0, 0.5};
    context->drawPolygonInRect(kArrow, 6, false, arrow, Merra::kDrawFilledAndStroked, false);

    // Back to full opacity before the tree line, which belongs to the whole group, and before the
    // shape editor, so that neither is dimmed along with the slot.
    context->setGlobalAlpha(1.0f);

    // The group's tree line: through to the next slot row, ending at the arrow of the last one.
    const double x = arrow.left - 0.5;
    const bool nextIsSlot =
        rowIndex + 1 < int32_t(rowModel.rows.size()) && rowModel.rows[size_t(rowIndex) + 1].kind == kMMXSlotRow;
    context->setFrameColor(tree);
    context->drawLine(x, arrow.top, x, nextIsSlot ? arrow.bottom : (arrow.top + arrow.bottom) / 2);

    // The editor is placed anew at each draw, so it follows the row's rectangle when the list
    // scrolls or changes size.
    if (rowIndex == shapeEditorRow && shapeEditor) {
        const CRect editorArea(rect.left + l.target_offset + 2, rect.top + rowHeight + 2, rect.right - 10,
                               rect.bottom - 2);
        shapeEditor->setViewSize(editorArea);
        shapeEditor->draw(context, editorArea);
    }
}

void CModMatrixDB::drawShapeMiniature(Merra::CDrawContext* context, const CRect& area, const mod_slot_t& slot, float t)
{
    CModMatrixShapeEnv& shape = *slot.shape;
    const CColor textColour = Merra::getSkinFile() ? Merra::getSkinFile()->kDisplayTextColor : CColor(255, 255, 255, 255);
    const double width = area.getWidth(), height = area.getHeight();
    if (width <= 0 || height <= 0)
        return;
    // Level 1 lands on area.top and level 0 on the last pixel row, area.bottom - 1. In an area
    // from 0 to 20, a level of 0.5 gives 19 - 9.5 = 9.5.
    auto levelY = [&](double v) { return (area.bottom - 1) + v * (1 - height); };
    std::vector<CPoint> path;
    path.reserve(size_t(width) + 1);
    // One point per pixel with both ends included: a width of 30 gives 31 points, and lookup is
    // asked from 0 to 1.
    for (int32_t i = 0; i <= int32_t(width); ++i)
        path.emplace_back(area.left + i, levelY(shape.lookup(double(i) / width)));
    CColor line, dot;
    CColor::interpolate(line, textColour, kFlashWhite, t);
    CColor::interpolate(dot, textColour.scaled(1.2f), kFlashWhite, t);
    context->setLineWidth(2);
    context->setFrameColor(line);
    context->drawPolyline(path.data(), int32_t(path.size()));

    context->setFillColor(dot);
    auto dotAt = [&](double x, double y) { context->drawEllipse(CRect(x - 2, y - 2, x + 2, y + 2), Merra::kDrawFilled); };
    dotAt(area.left, levelY(shape.startLevel));
    double T = 0;
    // Each point's time counts from the point before, so the times are summed. The sum multiplies
    // the width directly: times of 0.25 and 0.5 put the dots at 0.25 and 0.75 of the width, and a
    // sum of 1 is the right edge.
    for (int32_t k = 0; k < shape.numPoints; ++k)
        if (const libFX::NPoint* point = shape.getPoint(k)) {
            T += point->timeMs;
            dotAt(area.left + width * T, levelY(point->level));
        }
}

}  // namespace ModMatrix
