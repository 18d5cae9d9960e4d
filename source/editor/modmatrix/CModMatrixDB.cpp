#include "source/editor/modmatrix/CModMatrixDB.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "Controls/Merra_COptionMenu.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CScrollView.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/modmatrix/CModMatrixShapeEditor.h"
#include "source/editor/modmatrix/ModMatrixSkinLayout.h"
#include "source/engine/CQuorvel.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"

namespace ModMatrix {

using Merra::CColor;
using Merra::CRect;

namespace {

// A shape-info rectangle placed relative to the point (x, y).
CRect placed(const CRect& r, double x, double y) { return CRect(r.left + x, r.top + y, r.right + x, r.bottom + y); }

void fillShape(Merra::CDrawContext* context, const Merra::CSkinFile::shapeinfo_item_t& shape, const CRect& r,
               const CColor& fill)
{
    context->setFillColor(fill);
    context->drawRoundRect(r, 3.0f, Merra::kDrawFilled);
    if (shape.width > 0.0f && shape.frame.alpha) {
        context->setLineWidth(shape.width);
        context->setFrameColor(shape.frame);
        context->drawRoundRect(r, 3.0f, Merra::kDrawStroked);
    }
}

void drawText(Merra::CDrawContext* context, const Merra::CSkinFile::font_item_t& font, const char* text,
              const CRect& r, Merra::CTextAlignment alignment)
{
    context->setFont(&Merra::kFontOswald, font.size, font.face);
    context->setFontColor(font.color);
    context->drawString(text, r, true, alignment);
}

bool emptyTarget(const CModHandler* handler, const mod_target_t* target)
{
    return !target || (handler && target == handler->getEmptyTarget());
}

}  // namespace

CModMatrixDB::CModMatrixDB(CQuorvel* core_)
    : core(core_), modHandler(core_ ? core_->getModHandler() : nullptr),
      shapeEditor(std::make_unique<Merra::CModMatrixShapeEditor>(core_)),
      cellMenu(new Merra::COptionMenu(CRect(), nullptr, nullptr, -1, nullptr, nullptr, 1024))
{
    lagDragger.init(Merra::CValueDragger::kVertical);
    marqueeTimer.duration = kMarqueeMs;
    marqueeTimer.loop = true;
    marqueeTimer.start();
}

CModMatrixDB::~CModMatrixDB()
{
    releaseMenus();
    if (cellMenu)
        cellMenu->forget();
}

int32_t CModMatrixDB::lagFrame(float lag) { return std::clamp(int32_t(std::clamp(lag, 0.0f, 1.0f) * 99.0f), 0, 99); }

mod_slot_t* CModMatrixDB::rowSlot(int32_t row) const
{
    if (!modHandler || row < 0 || row >= int32_t(rowModel.rows.size()))
        return nullptr;
    const int32_t index = rowModel.rows[row].slotIndex;
    return index >= 0 && index < modHandler->getNumSlots() ? modHandler->getSlot(index) : nullptr;
}

// ---- Rows --------------------------------------------------------------------------------------

void CModMatrixDB::collectGroups()
{
    CMMXRowModel& m = rowModel;
    for (mmx_source_group_t& group : m.groups)
        if (group.source)
            group.source->guiSortIndex = group.order;
    m.orderCounter = 0;
    m.rows.clear();
    m.groups.clear();
    if (!modHandler)
        return;
    std::vector<std::pair<int32_t, mod_slot_t*>> used;
    for (int32_t i = 0; i < modHandler->getNumSlots(); ++i)
        if (mod_slot_t* slot = modHandler->getSlot(i); slot && slot->source)
            used.emplace_back(i, slot);
    std::sort(used.begin(), used.end(),
              [](const auto& a, const auto& b) { return a.second->source->guiSortIndex < b.second->source->guiSortIndex; });
    for (const auto& [index, slot] : used)
        m.findOrAddGroup(slot->source)->slots.push_back({index, slot->target});
}

void CModMatrixDB::updateRows(bool quiet)
{
    CMMXRowModel& m = rowModel;
    m.previousRows = m.rows;
    collectGroups();
    m.rebuildRows();
    if (m.firstNewRow != 0 && listView) {
        listView->recalculateLayout(false);
        CRect r = listView->getCellBounds(m.firstNewRow, 0);
        r.top -= std::trunc(dbGetDefaultRowHeight(listView));
        r.bottom = r.top + listView->getViewSize().getHeight();
        listView->makeRectVisible(r);
        if (!quiet) {
            highlightRow = m.firstNewRow;
            highlightTimer.duration = kFlashMs;
            highlightTimer.start();
        }
    }
    m.previousRows.clear();
    m.firstNewRow = 0;
}

void CModMatrixDB::toggleAllExpanded()
{
    allExpanded = !allExpanded;
    for (mmx_source_group_t& group : rowModel.groups)
        group.expanded = allExpanded;
    rowModel.rebuildRows();
    if (listView) {
        listView->recalculateLayout(false);
        listView->setDirty(true);
    }
}

// ---- Geometry and drawing -------------------------------------------------------------------

bool CModMatrixDB::dbGetColumnDescription(int32_t, double& minWidth, double& maxWidth, Merra::CDataBrowser* browser)
{
    minWidth = maxWidth = dbGetCurrentColumnWidth(0, browser);
    return true;
}

double CModMatrixDB::dbGetCurrentColumnWidth(int32_t, Merra::CDataBrowser* browser)
{
    if (!browser)
        return 0;
    double width = browser->getViewSize().getWidth();
    if (Merra::CScrollViewScrollbar* bar = browser->getVerticalScrollbar())
        width -= bar->getViewSize().getWidth();
    return std::max(0.0, width);
}

double CModMatrixDB::dbGetDefaultRowHeight(Merra::CDataBrowser*)
{
    const int32_t h = getModMatrixLayout().row_height;
    return h > 0 ? h : 24;
}

bool CModMatrixDB::dbGetLineWidthAndColor(double& width, CColor& colour, Merra::CDataBrowser*)
{
    width = 1;
    colour = getModMatrixLayout().target_background.frame;
    return true;
}

void CModMatrixDB::dbDrawCell(Merra::CDrawContext* context, const CRect& rect, int32_t row, int32_t,
                              int32_t, Merra::CDataBrowser*)
{
    if (!context || row < 0 || row >= int32_t(rowModel.rows.size()))
        return;
    const mmx_row_t& r = rowModel.rows[row];
    if (r.kind == kMMXSourceRow)
        drawSourceRow(context, rect, r);
    else
        drawSlotRow(context, rect, row, r);
}

void CModMatrixDB::drawSourceRow(Merra::CDrawContext* context, const CRect& rect, const mmx_row_t& row)
{
    const mmx_layout_t& l = getModMatrixLayout();
    const Merra::CSkinFile::shapeinfo_item_t& bg = l.source_background;
    CRect inner(rect.left + bg.inset, rect.top + bg.inset, rect.right - bg.inset, rect.bottom - bg.inset);
    fillShape(context, bg, inner, bg.fill);
    const bool on = modHandler && modHandler->isSourceEnabled(row.source);
    if (!l.source_enable_pos.isEmpty()) {
        context->setFillColor(on ? l.source_enable_color_on : l.source_enable_color_off);
        context->drawEllipse(placed(l.source_enable_pos, rect.left, rect.top), Merra::kDrawFilled);
    }
    // The collapse triangle points down while the group shows its slots.
    const mmx_source_group_t* group = nullptr;
    for (const mmx_source_group_t& g : rowModel.groups)
        if (g.source == row.source)
            group = &g;
    const CRect tri = placed(l.source_collapse.pos, rect.left, rect.top);
    if (!tri.isEmpty()) {
        context->setFillColor(l.source_collapse.fill);
        const double cx = (tri.left + tri.right) / 2, cy = (tri.top + tri.bottom) / 2, s = tri.getHeight() / 3;
        Merra::CPoint points[3];
        if (!group || group->expanded) {
            points[0] = Merra::CPoint(cx - s, cy - s / 2);
            points[1] = Merra::CPoint(cx + s, cy - s / 2);
            points[2] = Merra::CPoint(cx, cy + s / 1.2);
        } else {
            points[0] = Merra::CPoint(cx - s / 2, cy - s);
            points[1] = Merra::CPoint(cx + s / 1.2, cy);
            points[2] = Merra::CPoint(cx - s / 2, cy + s);
        }
        context->drawPolygon(points, 3, Merra::kDrawFilled, true, false);
    }
    const CRect add = placed(l.source_add.pos, rect.left, rect.top);
    if (!add.isEmpty()) {
        fillShape(context, l.source_add, add, l.source_add.fill);
        drawText(context, l.source_add.font, "+", add, Merra::kCenterText);
    }
    char text[160];
    const size_t count = group ? group->slots.size() : 0;
    std::snprintf(text, sizeof(text), "%s  (%zu)", row.source ? row.source->displayName : "---", count);
    const double left = std::max(tri.isEmpty() ? rect.left : tri.right, rect.left) + 6;
    const double right = add.isEmpty() ? rect.right - 6 : add.left - 6;
    drawText(context, l.source_font, text, CRect(left, rect.top, right, rect.bottom), Merra::kLeftText);
}

void CModMatrixDB::drawSlotRow(Merra::CDrawContext* context, const CRect& rect, int32_t rowIndex, const mmx_row_t&)
{
    const mmx_layout_t& l = getModMatrixLayout();
    const double x = rect.left + l.target_offset, y = rect.top;
    const Merra::CSkinFile::shapeinfo_item_t& bg = l.target_background;
    CRect inner(rect.left + bg.inset, rect.top + bg.inset, rect.right - bg.inset, rect.bottom - bg.inset);
    CColor fill = bg.fill;
    // The flash of a row a rebuild added fades out over its time.
    if (rowIndex == highlightRow && highlightTimer.duration > 0) {
        const float p = highlightTimer.getProgress();
        if (!highlightTimer.isFinished() && p < 1.0f) {
            const float k = 1.0f - p;
            fill.red = uint8_t(fill.red + (bg.on.red - fill.red) * k);
            fill.green = uint8_t(fill.green + (bg.on.green - fill.green) * k);
            fill.blue = uint8_t(fill.blue + (bg.on.blue - fill.blue) * k);
        }
    }
    fillShape(context, bg, inner, fill);
    const mod_slot_t* slot = rowSlot(rowIndex);
    if (!slot)
        return;
    if (!l.target_enable_pos.isEmpty()) {
        context->setFillColor(slot->state ? l.target_enable_color_on : l.target_enable_color_off);
        context->drawEllipse(placed(l.target_enable_pos, x, y), Merra::kDrawFilled);
    }
    const CRect select = placed(l.target_select.pos, x, y);
    fillShape(context, l.target_select, select, l.target_select.fill);
    // The slot's own target: a row's copy may name a target removed since the last rebuild.
    const char* name = emptyTarget(modHandler, slot->target) ? "---" : slot->target->displayName;
    drawText(context, l.target_select.font, name, CRect(select.left + 6, select.top, select.right - 4, select.bottom),
             Merra::kLeftText);
    const CRect mode = placed(l.target_mode.pos, x, y);
    fillShape(context, l.target_mode, mode, l.target_mode.fill);
    drawText(context, l.target_mode.font, slot->mode ? "+" : "%", mode, Merra::kCenterText);
    // Strength: a bar from the middle, to the right for positive amounts.
    const CRect box = placed(l.target_strength_bg.pos, x, y);
    fillShape(context, l.target_strength_bg, box, l.target_strength_bg.fill);
    const double inset = l.target_strength_value.inset;
    const double mid = (box.left + box.right) / 2;
    const double half = box.getWidth() / 2 - inset;
    const float strength = std::clamp(slot->strength, -1.0f, 1.0f);
    const double end = mid + half * strength;
    const CRect bar(std::min(mid, end), box.top + inset, std::max(mid, end), box.bottom - inset);
    context->setFillColor(l.target_strength_value.fill);
    context->drawRect(bar, Merra::kDrawFilled);
    char text[32];
    std::snprintf(text, sizeof(text), "%.0f%%", double(strength) * 100.0);
    drawText(context, l.target_strength_value.font, text, box, Merra::kCenterText);
    // Lag: its frame of the pre-rendered strip and the amount in percent.
    const CRect lag = placed(l.target_lag.pos, x, y);
    fillShape(context, l.target_lag, lag, l.target_lag.fill);
    const double stripW = l.lagKeyWidth, frameH = l.lagKeyHeight;
    if (l.lagStrip && stripW > 0 && frameH > 0) {
        const CRect where(lag.left + 2, lag.top + (lag.getHeight() - frameH) / 2, lag.left + 2 + stripW,
                          lag.top + (lag.getHeight() + frameH) / 2);
        l.lagStrip->draw(context, where, Merra::CPoint(0, lagFrame(slot->inertia) * frameH));
    }
    std::snprintf(text, sizeof(text), "%d", int(slot->inertia * 100.0f));
    drawText(context, l.target_lag.font, text, CRect(lag.left + stripW + 2, lag.top, lag.right - 3, lag.bottom),
             Merra::kCenterText);
    // The response shape's box; the curve is the shape editor's.
    const CRect shapeBox = placed(l.target_shape.pos, x, y);
    fillShape(context, l.target_shape, shapeBox, l.target_shape.fill);
}

}  // namespace ModMatrix
