/*
 * Paints the arpeggiator panel's buttons and menu from shape data read once from the skin, and
 * builds labels and buttons from skin items. Both button classes send a mouse press through one
 * helper, which lets the base button change its state before the owner's callback runs, so the
 * callback can read the new state. The builders return views that the caller still has to add to a
 * container.
 */
#include "source/editor/arp/ArpPanelControls.h"

#include <cmath>
#include <functional>

#include "lib/Merra_CDrawContext.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/IconGlyph.h"
#include "source/editor/widgets/CQuorvelModTargetButton.h"
#include "source/editor/widgets/CTextLabel2.h"
#include "source/skin/CBitmapCache.h"

namespace Merra {

namespace {

constexpr float kButtonRadius = 3.0f;
constexpr int kMenuBracket = 4;

// One key serves twice: with ".pos" added it gives the rectangle, and as it stands it gives the
// shape's colours and font.
CRect arpControlRect(const char* key) { return getSkinFile()->getRect(key, ".pos"); }

// Whether the action button's own press changed its state.
bool pressReachesButton(const Merra_ActionButton& button, const CPoint& where, const CButtonState& buttons)
{
    // Looks only at the position and the buttons: a left or right press inside the hit rectangle
    // counts, whatever state the button is in.
    return button.getHitRect().pointInside(where) && (buttons & (kLButton | kRButton));
}

// The action button's own press, then the owner's callback when the press is now on or toggles.
template <class Button>
CMouseEventResult pressThenCall(Button& button, const std::function<void()>& callback, CPoint& where,
                                const CButtonState& buttons)
{
    // Tested before the base class sees the press, because that call gets the point by reference
    // and could change it.
    const bool pressed = pressReachesButton(button, where, buttons);
    // The qualified name skips the override, which would otherwise come back into this helper
    // without end.
    const CMouseEventResult result = button.Merra_ActionButton::onMouseDown(where, buttons);
    // A toggle calls back when switched on and when switched off, other modes only if the press
    // left the button on. An empty callback is skipped, since calling an empty std::function
    // throws.
    if (pressed && callback && (button.getMode() == Merra_ActionButton::kToggle || button.isOn()))
        callback();
    return result;
}

void selectShapeFont(CDrawContext* context, const CSkinFile::shapeinfo_item_t& shape)
{
    context->setFontColor(shape.font.color);
    context->setFont(&kFontOswald, shape.font.size, shape.font.face);
}

}  // namespace

// ---- CArpSimplebutton -----------------------------------------------------------------------

CArpSimplebutton::CArpSimplebutton(const char* key, CFrame* frame, const char* text)
    : Merra_ActionButton(arpControlRect(key), frame, static_cast<CControlListener*>(nullptr), 0, nullptr, 0, false,
                         1.0f),
      shape_(getSkinFile()->getShapeInfo(key)),
      text_(text)
{
    setMode(kMomentary);
}

CArpSimplebutton::CArpSimplebutton(const char* key, CFrame* frame, uint32_t glyph)
    : CArpSimplebutton(key, frame, static_cast<const char*>(nullptr))
{
    // The other constructor has left the text null, which is what lets draw reach the glyph; a
    // glyph of 0 leaves the face blank.
    glyph_ = glyph;
}

void CArpSimplebutton::draw(CDrawContext* context)
{
    const CRect& r = getViewSize();
    context->setFillColor(isOn() ? shape_.on : shape_.off);
    context->drawRoundRect(r, kButtonRadius, kDrawFilled);
    selectShapeFont(context, shape_);
    // The button keeps the caller's pointer and no copy, so the text must live as long as the
    // button, as a string literal does. A text wins over a glyph.
    if (text_)
        context->drawString(text_, r, true, kCenterText);
    else if (glyph_)
        drawIconGlyph(context, r, shape_.font.size, glyph_, true);
    setDirty(false);
}

CMouseEventResult CArpSimplebutton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    return pressThenCall(*this, callback_, where, buttons);
}

// ---- CArpSimplebuttonHoverText ----------------------------------------------------------------

CArpSimplebuttonHoverText::CArpSimplebuttonHoverText(const char* key, CFrame* frame, const char* text,
                                                     const char* hoverText)
    : Merra_ActionButton(arpControlRect(key), frame, static_cast<CControlListener*>(nullptr), 0, nullptr, 0, false,
                         1.0f),
      shape_(getSkinFile()->getShapeInfo(key)),
      text_(text),
      hoverText_(hoverText)
{
    setMode(kMomentary);
}

// The one place that chooses between the two texts, so draw and outside callers agree. The result
// is one of the pointers given at construction, which must outlive the button.
const char* CArpSimplebuttonHoverText::shownText() const
{
    return getEnabled() && (isOn() || isHovered()) ? hoverText_ : text_;
}

void CArpSimplebuttonHoverText::draw(CDrawContext* context)
{
    const bool enabled = getEnabled();
    if (!enabled)
        context->setGlobalAlpha(0.5f);
    const CRect& r = getViewSize();
    context->setFillColor(isOn() ? shape_.on : shape_.off);
    context->setFrameColor(isOn() ? shape_.frame_on : shape_.frame_off);
    context->setLineWidth(shape_.width);
    context->drawRoundRect(r, kButtonRadius, kDrawFilledAndStroked);
    // Either text may be null; the face then shows its shape alone.
    if (const char* text = shownText()) {
        selectShapeFont(context, shape_);
        context->drawString(text, r, true, kCenterText);
    }
    // The alpha belongs to the context, so without this whatever is painted next would be half
    // opaque as well.
    context->setGlobalAlpha(1.0f);
    setDirty(false);
}

CMouseEventResult CArpSimplebuttonHoverText::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    return pressThenCall(*this, callback_, where, buttons);
}

// ---- CArpSimpleOptionMenu ---------------------------------------------------------------------

CArpSimpleOptionMenu::CArpSimpleOptionMenu(const char* key, CFrame* frame, Ostra::IPluginParameter* parameter)
    : CCustomOptionMenuModable(arpControlRect(key), frame, parameter, nullptr, 0),
      shape_(getSkinFile()->getShapeInfo(key))
{
    setTransparency(true);
}

void CArpSimpleOptionMenu::draw(CDrawContext* context)
{
    context->setLineWidth(1.0);
    context->setFrameColor(shape_.frame);
    const CRect& r = getViewSize();
    // Moves the edges onto pixel centres, where a line of width 1 covers whole pixels: left 10.3
    // becomes 10.5 and right 50.7 becomes 49.5, just inside the view.
    const CRect aligned(std::floor(r.left) + 0.5, std::floor(r.top) + 0.5, std::floor(r.right) - 0.5,
                        std::floor(r.bottom) - 0.5);
    drawCornerBrackets(context, aligned, kMenuBracket, kMenuBracket);
    // These go to the menu and not to the context, and come before the base class paints the
    // entry's text.
    setFontColor(shape_.font.color);
    setFont(&kFontOswald, int32_t(shape_.font.size));
    setTextFace(shape_.font.face);
    CCustomOptionMenuModable::draw(context);
}

// ---- Builders ---------------------------------------------------------------------------------

CTextLabel2* createTextLabel2(const CSkinFile::textbox_item_t& item, const char* text)
{
    auto* label = new CTextLabel2(item.pos, text, nullptr, 0);
    label->setTransparency(true);
    // The size is cut to a whole number, so 11.8 in the skin gives 11.
    label->setFont(&kFontOswald, int32_t(item.font.size));
    label->setFontColor(item.font.color);
    label->setTextFace(item.font.face);
    return label;
}

Merra_ActionButton* createActionButtonFromSkin(const char* key, CFrame* frame)
{
    const CSkinFile::bitmap_item_t item = getSkinFile()->getBitmapItem(key);
    // The bitmap is asked for by path from the cache, so the lookup is left to it and buttons with
    // the same image need no loading code here.
    CBitmap* bitmap = getCachedBitmap(item.bitmap_path.c_str());
    auto* button = new Merra_ActionButton(item.pos, frame, static_cast<CControlListener*>(nullptr), 0, bitmap,
                                          item.height_of_one, false, 1.0f);
    button->setAlpha(1.0f);
    return button;
}

CQuorvelModTargetButton* createModTargetButtonFromSkin(const char* key, CFrame* frame,
                                                       Ostra::IPluginParameter* parameter)
{
    const CSkinFile::bitmap_item_t item = getSkinFile()->getBitmapItem(key);
    CBitmap* bitmap = getCachedBitmap(item.bitmap_path.c_str());
    auto* button = new CQuorvelModTargetButton(item.pos, frame, nullptr, 0, bitmap, item.height_of_one);
    button->setAlpha(1.0f);
    // Without a parameter the button is still built and returned, just unbound.
    if (parameter)
        button->setParameter(parameter);
    return button;
}

}  // namespace Merra
