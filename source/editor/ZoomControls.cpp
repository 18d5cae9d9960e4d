/*
 * Scales the editor from a percentage menu or a dragged corner handle. A drag measures the mouse
 * from the point of the press, turns the offset into a factor, sets it on the editor, stores its
 * percentage and then sends ZoomChanged. Building the controls reads the same stored percentage to
 * choose the menu's entry and ends with a ZoomChanged of its own.
 */
#include "source/editor/ZoomControls.h"

#include <algorithm>
#include <cstdio>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/IconGlyph.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"

using Merra::CPoint;
using Merra::CRect;

namespace {

constexpr int32_t kDefaultFontSize = 10;
constexpr int kBracketX = 7;
constexpr int kBracketY = 4;
const Merra::CColor kHandleColour(128, 128, 128, 255);

}  // namespace

// The cast cuts off decimals, so 0.02 is added first: 1.3 that has passed through float is about
// 1.29999995, which gives 129.999995 and would be cut to 129, but with the addition becomes 130.
int32_t zoomPercent(double zoom) { return int32_t(100.0 * zoom + 0.02); }

// ---- Menu ---------------------------------------------------------------------------------------

ZoomContext::ZoomContext(const CRect& size, CQuorvelEditor* editor)
    : CCustomOptionMenu(size, nullptr, editor, nullptr, 0)
{
    setTag(kTag);
    // Steps of 5 from 50 to 95 give 10 entries and steps of 10 from 100 to 200 give 11, together
    // the 21 of kEntries; a change to the steps must change that constant too.
    for (int32_t percent = 50; percent <= 200; percent += percent < 100 ? 5 : 10) {
        char title[16];
        std::snprintf(title, sizeof(title), "%i%%", percent);
        if (Merra::CMenuItem* item = addEntry(title))
            item->setTag(percent);
    }
}

void ZoomContext::draw(Merra::CDrawContext* context)
{
    const CRect& rect = getViewSize();
    context->setLineWidth(1.0);
    context->setFrameColor(Merra::getSkinFile()->kDisplayColor4);
    Merra::drawCornerBrackets(context, rect, kBracketX, kBracketY);
    context->setFontColor(getFontColor());
    context->setFont(getFont(), double(getFontSize()), getTextFace());
    const float glyphSize = float(getFontSize()) * 1.5f;
    // The magnifier gets a square at the left: centred over the whole menu it would sit under
    // the percentage.
    const CRect glyphRect(rect.left, rect.top, rect.left + double(glyphSize), rect.bottom);
    const int32_t end = Merra::drawIconGlyph(context, glyphRect, glyphSize, kMagnifierGlyph, true);
    // The percentage starts at whichever lies further right, the end returned for the glyph or the
    // edge of its square, so a wide glyph pushes the text along.
    glyphEnd_ = std::max(end, int32_t(glyphRect.right));
    // Set again so that the percentage does not depend on the font the glyph drawing leaves in the
    // context.
    context->setFont(getFont(), double(getFontSize()), getTextFace());
    context->drawString(getDisplayText(), CRect(glyphEnd_, rect.top, rect.right, rect.bottom), true, Merra::kCenterText);
    setDirty(false);
}

// ---- Resize handle ------------------------------------------------------------------------------

CZoomControl::CZoomControl(const CRect& size, CQuorvelEditor* editor) : CView(size), editor_(editor) {}

void CZoomControl::draw(Merra::CDrawContext* context)
{
    context->setFillColor(kHandleColour);
    context->drawRect(getViewSize(), Merra::kDrawFilled);
    setDirty(false);
}

Merra::CMouseEventResult CZoomControl::onMouseDown(CPoint& where, const Merra::CButtonState& /*buttons*/)
{
    pressX_ = where.x;
    pressY_ = where.y;
    dragging_ = true;
    return Merra::kMouseEventHandled;
}

Merra::CMouseEventResult CZoomControl::onMouseMoved(CPoint& where, const Merra::CButtonState& /*buttons*/)
{
    if (!dragging_ || !editor_)
        return Merra::kMouseEventHandled;
    int32_t width = 0, height = 0;
    editor_->getSize(width, height);
    CPoint unscaled(width, height);
    editor_->toGuiPoint(unscaled, unscaled);
    // The mean of both offsets: 30 right and 10 down give 20, while 30 right and 30 up cancel to
    // 0.
    const auto d = int32_t(((where.x - pressX_) + (where.y - pressY_)) * 0.5);
    CPoint grown(double(int32_t(unscaled.x + d)), double(int32_t(unscaled.y + d)));
    editor_->toPlatformPoint(grown, grown);
    const double platformWidth = double(int32_t(grown.x));
    // Checked before the division below, which needs a positive width.
    if (unscaled.x <= 0.0)
        return Merra::kMouseEventHandled;
    // With an unscaled width of 1000, a d of 100 and conversions that leave the numbers as they
    // are, this is 1100 / 1000 = 1.1, stored as 110. The clamp comes before both the editor and
    // the registry, so a drag stores 50 to 200.
    const double zoom = std::clamp(double(float(platformWidth / unscaled.x)), kMinZoom, kMaxZoom);
    editor_->setZoomFactor(zoom);
    CQuorvel::writeRegistryInt("EditorScale", zoomPercent(zoom));
    editor_->onNotify(this, Notify::ZoomChanged);
    return Merra::kMouseEventHandled;
}

Merra::CMouseEventResult CZoomControl::onMouseUp(CPoint& /*where*/, const Merra::CButtonState& /*buttons*/)
{
    // Later moves are ignored from here on; the frame takes its size from the editor once, when
    // the drag ends.
    dragging_ = false;
    if (Merra::CFrame* frame = editor_ ? editor_->getFrame() : nullptr)
        frame->updateSizeFromEditor();
    return Merra::kMouseEventHandled;
}

// ---- Building -----------------------------------------------------------------------------------

void CQuorvelEditor::createZoomControls(Merra::CViewContainer* container, Merra::CBitmap* background)
{
    if (!container)
        return;
    const Merra::CSkinFile::textbox_item_t item = Merra::getSkinFile()->getTextBox("main.zoom");
    auto* menu = new ZoomContext(item.pos, this);
    menu->setTransparency(true);
    const int32_t size = item.font.size > 0.0f ? int32_t(item.font.size) : kDefaultFontSize;
    menu->setFont(&Merra::kFontOswald, size);
    menu->setTextFace(item.font.face);
    const Merra::CColor& colour = item.font.color;
    // Four zero channels count as a colour the skin did not set and give white; opaque black has
    // alpha 255 and is kept.
    const bool noColour = colour.red == 0 && colour.green == 0 && colour.blue == 0 && colour.alpha == 0;
    menu->setFontColor(noColour ? Merra::CColor(255, 255, 255, 255) : colour);
    menu->setWheelEnabled(false);
    container->addView(menu);
    pages.zoomMenu = menu;
    const int32_t stored = CQuorvel::readRegistryInt("EditorScale", 100);
    // A drag can store a percentage between the entries, such as 113; no entry has that tag then
    // and the menu's current item is left alone.
    if (Merra::CMenuItem* entry = menu->findEntryByTag(stored))
        menu->setCurrentItem(entry);

    const double width = background ? background->getWidth() : double(kEditorWidth);
    const double height = background ? background->getHeight() : double(kEditorHeight);
    container->addView(new CZoomControl(
        CRect(width - CZoomControl::kSize, height - CZoomControl::kSize, width, height), this));
    // Sent last, when pages.zoomMenu is set and both controls are in the container.
    onNotify(nullptr, Notify::ZoomChanged);
}
