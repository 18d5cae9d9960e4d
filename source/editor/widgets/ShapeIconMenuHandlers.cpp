/*
 * Draws pop-up menus whose entries are shape icons, and builds the icon sets of two such menus. A
 * create call fills the handler's own slot array from the skin and then from the editor; the base
 * class points at that array and reads it when entries are measured and drawn. An entry's tag is
 * the index into the array, so the order of filling must match the tags.
 */
#include "source/editor/widgets/ShapeIconMenuHandlers.h"

#include <algorithm>
#include <cmath>

#include "Controls/Merra_CMenuItem.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/skin/CBitmapCache.h"

namespace ContextHanlder {

using Merra::CBitmap;
using Merra::CColor;
using Merra::CRect;

namespace {

double snapDown(double x) { return std::floor(x) - 0.5; }
double snapUp(double x) { return std::floor(x) + 0.5; }

// The editor's 52 x 52 menu icons of the three custom shapes; a slot keeps what it held when
// there is no editor.
void fillCustomIcons(Merra::CView* view, CBitmap** slots)
{
    Merra::CFrame* frame = view ? view->getFrame() : nullptr;
    auto* editor = frame ? dynamic_cast<CQuorvelEditor*>(frame->getEditor()) : nullptr;
    // Asks for icons 1, 3 and 5; without an editor the condition ends the loop at once.
    for (int32_t i = 0; editor && i < 3; ++i)
        if (CBitmap* icon = editor->getCustomShapeIcon(2 * i + 1))
            slots[i] = icon;
}

// A slot keeps what it held when the skin lacks the element.
void fillElements(CBitmap** slots, const int32_t* ids, int32_t count)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    for (int32_t i = 0; i < count; ++i)
        if (CBitmap* icon = skin->getElementBitmap(ids[i]))
            slots[i] = icon;
}

}  // namespace

CBitmap* CGenericBitmapContext::getIcon(int32_t tag) const
{
    if (count_ <= 0)
        return nullptr;
    // With 12 icons a tag of -1 gives icon 0 and a tag of 40 gives icon 11. The slot itself may
    // still be null, which drawItem tests.
    return icons_[std::clamp(tag, int32_t(0), count_ - 1)];
}

void drawShapeMenuGround(Merra::CDrawContext* context, const CRect& rect)
{
    context->setFillColor(CColor(36, 36, 36, 255));
    context->setFrameColor(CColor(255, 255, 255, 160));
    context->setLineWidth(1.0);
    context->drawRect(rect, Merra::kDrawFilledAndStroked);
}

void CGenericBitmapContext::drawBackground(Merra::CDrawContext* context, const CRect& rect,
                                           Merra::CCustomOptionMenu* /*menu*/)
{
    drawShapeMenuGround(context, rect);
}

void CGenericBitmapContext::drawItem(Merra::CDrawContext* context, const CRect& rect, Merra::CMenuItem* item,
                                     int32_t state, Merra::CCustomOptionMenu* menu)
{
    if (!item)
        return;
    // For whole coordinates the row is pulled in by half a unit on each side: 0 to 100 becomes 0.5
    // to 99.5.
    const CRect row(snapUp(rect.left), snapUp(rect.top), snapDown(rect.right), snapDown(rect.bottom));
    if (CBitmap* icon = getIcon(item->getTag()))
        icon->drawStretched(context, CRect(0.5, 0.5, snapDown(icon->getWidth()), snapDown(icon->getHeight())), row,
                            255);
    // Both marks come after the icon with translucent fills, so it shows through; one row can
    // carry both.
    if (state & kHovered) {
        context->setFillColor(CColor(255, 255, 255, 100));
        context->setFrameColor(CColor(60, 60, 70, 200));
        context->setLineWidth(2);
        context->drawRoundRect(CRect(row.left + 1, row.top + 1, row.right - 1, row.bottom - 1), 2,
                               Merra::kDrawFilledAndStroked);
    }
    if (menu && menu->getCurrent() == item) {
        context->setFillColor(CColor(0, 255, 0, 60));
        context->drawRect(row, Merra::kDrawFilled);
    }
}

bool CGenericBitmapContext::measureItem(Merra::CMenuItem* item, int32_t* width, int32_t* height,
                                        Merra::CCustomOptionMenu* /*menu*/)
{
    if (item && item->isSeparator()) {
        if (width)
            *width = 10;
        if (height)
            *height = 5;
        return false;
    }
    // A first icon of 52 x 52 makes the row 39 x 39. Without one, width and height keep what the
    // caller put there.
    if (CBitmap* first = count_ > 0 ? icons_[0] : nullptr) {
        if (height)
            *height = int32_t(verticalScale * first->getHeight());
        if (width)
            *width = int32_t(horizontalScale * first->getWidth());
    }
    return false;
}

CUnisonVibtratoHandler* CUnisonVibtratoHandler::create(Merra::CView* view)
{
    static const int32_t kShapes[] = {17, 20, 21, 24, 27, 32, 33, 18, 28};
    auto* handler = new CUnisonVibtratoHandler();
    // Nine skin icons fill slots 0 to 8 and the editor's three fill 9 to 11; together they must
    // not exceed kIcons.
    fillElements(handler->slots_, kShapes, 9);
    fillCustomIcons(view, handler->slots_ + 9);
    return handler;
}

CLFOShapeHandler* CLFOShapeHandler::create(Merra::CView* view)
{
    static const int32_t kShapes[] = {20, 17, 19, 18, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};
    auto* handler = new CLFOShapeHandler();
    CBitmap* sine = Merra::getCachedBitmap("editor/shape_icons/Icon Sine.png");
    // Filled first, so a slot that the skin or the editor cannot supply shows the sine and is not
    // left null.
    std::fill(std::begin(handler->slots_), std::end(handler->slots_), sine);
    fillElements(handler->slots_, kShapes, 17);
    // The 17 skin icons end at slot 16, so the custom ones take 17 to 19, the last of the 20.
    fillCustomIcons(view, handler->slots_ + 17);
    return handler;
}

}  // namespace ContextHanlder
