/*
 * Paints an on/off switch either as a bracketed lamp or as a picture from the skin, and shows
 * modulation on both. currentLamp recalculates the modulation and boils the state down to one
 * colour, whose alpha says whether it is lit. draw remembers the colour it painted, and the idle
 * message compares a fresh one with it, so a repaint is requested only when the look would change.
 */
#include "source/editor/fx/CCommonFXButton.h"

#include <algorithm>
#include <cstring>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"

namespace Merra {

namespace {

constexpr int kButtonBracket = 5;
constexpr double kLampInset = 2.0;
constexpr float kLampRadius = 1.0f;
constexpr double kRingWidth = 2.0;
constexpr float kRingRadius = 3.0f;
constexpr int32_t kHoveredStates = 4;

}  // namespace

CCommonFXButton::CCommonFXButton(const char* key, Ostra::IPluginParameter* parameter)
    : Merra_ActionButtonModResponder(getSkinFile()->getBitmapItem(key).pos, nullptr,
                                     static_cast<CControlListener*>(nullptr), 0, nullptr, 0, false, 1.0f)
{
    setAlpha(1.0f);
    setMode(kToggle);
    if (parameter)
        Merra_ActionButtonModResponder::Template::setParameter(parameter);
    CSkinFile* skin = getSkinFile();
    // A key without a colour keeps the white default.
    if (skin->hasKey(key, ".color"))
        colour_ = skin->getColor(key, ".color");
    key_ = key;
    // An effect parameter without a modulation target gets no drop zone.
    bindModulationOfParameter(*this, *this, parameter, getViewSize());
    setIdleMode(0);
}

// The picture fields go along, so a copy of a button already drawn does not look them up again.
// The remembered lamp is not copied and starts unlit.
CCommonFXButton::CCommonFXButton(const CCommonFXButton& other)
    : Merra_ActionButtonModResponder(other),
      colour_(other.colour_),
      key_(other.key_),
      faceRead_(other.faceRead_),
      face_(other.face_),
      faceHeight_(other.faceHeight_),
      faceStates_(other.faceStates_)
{
}

bool CCommonFXButton::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CCommonFXButton") == 0) ||
           Merra_ActionButtonModResponder::isTypeOf(className);
}

bool CCommonFXButton::isModulated()
{
    // A separate control takes precedence over the button's own values. Both comparisons use whole
    // thousandths, so smaller wobbles do not light the lamp.
    if (modControl_)
        return int32_t(modControl_->getBaseValue() * 1000.0f) != int32_t(modControl_->getModulatedValue() * 1000.0f);
    return int32_t(baseValue * 1000.0f) != int32_t(modulatedValue * 1000.0f);
}

CColor CCommonFXButton::currentLamp()
{
    // Has to come before isModulated, which only compares the values calculated here.
    calcModulatedValue(0);
    float modulated = modulatedValue;
    if (modControl_) {
        modControl_->calcModulatedValue(0);
        modulated = modControl_->getModulatedValue();
    }
    CColor lamp;
    float alpha = 0.0f;
    // Unmodulated, the lamp is the key's colour when on and alpha 0 when off. Modulated, it stays
    // lit even when off, dimmed while the modulated value is below one half: an alpha of 255
    // becomes 153.
    if (!isModulated()) {
        lamp = colour_;
        alpha = isOn() ? float(lamp.alpha) : 0.0f;
    } else {
        lamp = getSkinFile()->kDialModulationColor;
        alpha = float(lamp.alpha);
        if (modulated < 0.5f)
            alpha = float(int32_t(alpha * kBelowHalfDimming));
    }
    lamp.alpha = uint8_t(alpha);
    return lamp;
}

CBitmap* CCommonFXButton::face()
{
    if (faceRead_)
        return face_;
    // Read at the first draw, so that derived buttons drawing themselves ask for no picture.
    faceRead_ = true;
    // The flag is already set, so a key without a picture is also looked up only once and then
    // answers null.
    CSkinFile* skin = getSkinFile();
    if (!skin->hasKey(key_.c_str(), ".bitmap_path"))
        return nullptr;
    face_ = skin->getBitmap(key_.c_str(), ".bitmap_path");
    const CSkinFile::bitmap_item_t item = skin->getBitmapItem(key_.c_str());
    // An item without a height counts as one state as tall as the view. At least one state is
    // assumed, so the last index used in drawFace is never negative.
    faceHeight_ = item.height_of_one > 0 ? item.height_of_one : int32_t(getViewSize().getHeight());
    faceStates_ = std::max(int32_t(1), item.num_bitmaps);
    return face_;
}

void CCommonFXButton::drawFace(CDrawContext* context, const CColor& lamp)
{
    const CRect& r = getViewSize();
    // The states are stacked downwards: with four states of 20 pixels, on and hovered gives 1 + 2
    // = 3 and an offset of 60. Pictures with fewer states ignore hovering, and a single state
    // serves for both on and off.
    int32_t state = isOn() ? 1 : 0;
    if (isHovered() && faceStates_ >= kHoveredStates)
        state += 2;
    state = std::min(state, faceStates_ - 1);
    face_->draw(context, r, CPoint(0, double(state) * faceHeight_));
    if (lamp.alpha > 0 && isModulated()) {
        // Moved inward by half the line width, so that the ring stays inside the view.
        const double half = kRingWidth / 2;
        context->setLineWidth(kRingWidth);
        context->setFrameColor(lamp);
        context->drawRoundRect(CRect(r.left + half, r.top + half, r.right - half, r.bottom - half), kRingRadius,
                               kDrawStroked);
    }
}

void CCommonFXButton::draw(CDrawContext* context)
{
    const CColor lamp = currentLamp();
    // Stored before the two ways of drawing part, since the idle check needs it for both.
    drawnLamp_ = lamp;
    if (face()) {
        drawFace(context, lamp);
        setDirty(false);
        drawHighlight(context);
        return;
    }
    const CRect& r = getViewSize();
    context->setLineWidth(1.0);
    context->setFrameColor(getSkinFile()->kDisplayColor4);
    drawCornerBrackets(context, r, kButtonBracket, kButtonBracket);

    if (lamp.alpha > 0) {
        context->setFillColor(lamp);
        context->drawRoundRect(CRect(r.left + kLampInset, r.top + kLampInset, r.right - kLampInset, r.bottom - kLampInset),
                               kLampRadius, kDrawFilled);
    }
    setDirty(false);
    drawHighlight(context);
}

CMessageResult CCommonFXButton::notify(CBaseObject* sender, const char* message)
{
    // currentLamp recalculates the modulation at this point, so the change is noticed without any
    // message from the parameter.
    if (message == Notify::kOnEditorIdle && currentLamp().differs(drawnLamp_))
        setDirty(true);
    return Merra_ActionButtonModResponder::notify(sender, message);
}

}  // namespace Merra
