/*
 * Builds one macro button from its skin entry and decides at each paint which picture of a strip
 * it shows. The holder's constructor looks up the host parameter and the modulation target under
 * the same number, macroIndex + 1, and gives the button pointers to the target's amounts. The
 * button reads them while drawing, so a repaint is enough to show a changed modulation. The button
 * holds references to its two strips, and the holder owns the context menu that
 * openMacroSpecialModeMenu makes for it.
 */
#include "source/editor/CMacroSpecialButtonContainer.h"

#include <algorithm>
#include <string>

#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CMakroTextBox.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/skin/CBitmapCache.h"

namespace {

void rememberStrip(Merra::CBitmap* strip)
{
    if (strip)
        strip->remember();
}

// Clears the caller's pointer as well, so a second call on the same member does nothing.
void forgetStrip(Merra::CBitmap*& strip)
{
    if (strip)
        strip->forget();
    strip = nullptr;
}

}  // namespace

// ---- The button ------------------------------------------------------------------------------------

CMacroSpecialButtonContainer::_button_::_button_(const Merra::CRect& size, Merra::CFrame* frame,
                                                 Ostra::IPluginParameter* parameter, CQuorvel* core)
    : Merra_ActionButton(size, frame, parameter, nullptr, 0, false, 1.0f), core_(core)
{
}

// The strip pointers are copied plainly, so the copy takes its own references to balance those its
// destructor gives back. The amount pointers still lead to the same target's values.
CMacroSpecialButtonContainer::_button_::_button_(const _button_& other)
    : Merra_ActionButton(other), core_(other.core_), specialStrip_(other.specialStrip_),
      normalStrip_(other.normalStrip_), scaledAmount_(other.scaledAmount_), additiveAmount_(other.additiveAmount_),
      stripHeight_(other.stripHeight_)
{
    rememberStrip(specialStrip_);
    rememberStrip(normalStrip_);
}

CMacroSpecialButtonContainer::_button_::~_button_()
{
    forgetStrip(specialStrip_);
    forgetStrip(normalStrip_);
}

// The new strips gain their references before the old ones lose theirs. Passing a strip that is
// already set therefore cannot drop its last reference halfway.
void CMacroSpecialButtonContainer::_button_::setStrips(Merra::CBitmap* normal, Merra::CBitmap* special,
                                                       int32_t heightOfOneState)
{
    rememberStrip(normal);
    rememberStrip(special);
    forgetStrip(normalStrip_);
    forgetStrip(specialStrip_);
    normalStrip_ = normal;
    specialStrip_ = special;
    stripHeight_ = heightOfOneState;
    setDirty(true);
}

// Stores the addresses, not the values, so the two floats must stay alive as long as the button
// can be drawn.
void CMacroSpecialButtonContainer::_button_::setModulationValues(const float* scaled, const float* additive)
{
    scaledAmount_ = scaled;
    additiveAmount_ = additive;
}

int32_t CMacroSpecialButtonContainer::_button_::currentFrame() const
{
    const float v = getValue() > 0.5f ? 1.0f : 0.0f;
    const float m = scaledAmount_ ? *scaledAmount_ : 0.0f;
    const float a = additiveAmount_ ? *additiveAmount_ : 0.0f;
    // A rising amount pulls an off button up, a falling one pulls an on button down.
    const float e = std::clamp((m > 0.0f ? v + (1.0f - v) * m : v + m * v) + a, 0.0f, 1.0f);
    const bool modOn = e > 0.5f;
    const bool own = v > 0.5f;
    return (own == modOn ? 0 : 2) + (modOn != inverted ? 1 : 0);
}

// Without a core the normal strip is used. The result may be null, which draw checks.
Merra::CBitmap* CMacroSpecialButtonContainer::_button_::currentStrip() const
{
    return core_ && core_->getMacroButtonSpecial() ? specialStrip_ : normalStrip_;
}

void CMacroSpecialButtonContainer::_button_::draw(Merra::CDrawContext* context)
{
    setDirty(false);
    Merra::CBitmap* strip = currentStrip();
    if (!strip || !context)
        return;
    // The offset picks the frame: with a state height of 30, frame 2 starts at y = 60 in the
    // strip.
    strip->draw(context, getViewSize(), Merra::CPoint(0, double(currentFrame()) * stripHeight_));
}

void CMacroSpecialButtonContainer::_button_::drawDropShape(Merra::CDrawContext* context, const Merra::CRect& rect)
{
    if (context)
        context->drawRect(rect, Merra::kDrawStroked);
}

// ---- The holder ------------------------------------------------------------------------------------

CMacroSpecialButtonContainer::CMacroSpecialButtonContainer(const char* skinKey, Merra::CFrame* frame, CQuorvel* core,
                                                           int32_t macroIndex)
    : Template(Merra::getSkinFile()->getRect(skinKey, ".pos"), frame, nullptr), core_(core), macroIndex_(macroIndex)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    const Merra::CSkinFile::bitmap_item_t item = skin->getBitmapItem(skinKey);
    setTransparency(true);
    CQuorvelParam* parameter = core ? core->getModuleParam(kParamKindGlobal, 0, macroIndex + 1) : nullptr;
    // Children are placed in the container's own coordinates, so the button and the drop zone
    // start at 0, 0.
    const Merra::CRect local(0, 0, getViewSize().getWidth(), getViewSize().getHeight());

    button_ = new _button_(local, frame, parameter, core);
    CModHandler* matrix = core ? core->getModHandler() : nullptr;
    // Without a matrix or a parameter there is no target: the button then shows its own state
    // alone and no drop zone is registered.
    mod_target_t* target = matrix && parameter ? matrix->findTarget(kModKindMacro, 0, macroIndex + 1) : nullptr;
    if (target)
        button_->setModulationValues(target->values, target->offsets);
    const std::string special = skin->getString(skinKey, ".or_state_bitmap_path");
    button_->setStrips(Merra::getCachedBitmap(item.bitmap_path.c_str()), Merra::getCachedBitmap(special.c_str()),
                       item.height_of_one);
    addView(button_);

    setModHandler(matrix);
    if (target)
        addModTarget(target, local);
}

CMacroSpecialButtonContainer::CMacroSpecialButtonContainer(const CMacroSpecialButtonContainer& other)
    : Template(other), core_(other.core_), macroIndex_(other.macroIndex_)
{
    // The base has copied the children in the same order, so the index of the original's button
    // finds the copy's. The menu pointer stays null, and the copy makes its own menu when first
    // needed.
    for (int32_t i = 0; i < other.getNbViews(); ++i)
        if (other.getView(i) == other.button_)
            button_ = dynamic_cast<_button_*>(getView(i));
}

CMacroSpecialButtonContainer::~CMacroSpecialButtonContainer()
{
    if (contextMenu_) {
        // The callback captures this view, so it is removed before the popup closes and can no
        // longer reach a view being destroyed.
        contextMenu_->setSelectCallback({});
        contextMenu_->closePopup();
        contextMenu_->forget();
    }
}

void CMacroSpecialButtonContainer::drawRect(Merra::CDrawContext* context, const Merra::CRect& updateRect)
{
    // The children are painted first, so the highlight lies over the button.
    CViewContainer::drawRect(context, updateRect);
    if (!hasHighlightedZone() || !button_ || !context)
        return;
    Merra::CRect rect = button_->getViewSize();
    // The button's rectangle is relative to this container, while the drawing here uses the
    // parent's coordinates, hence the shift by the container's origin.
    rect.offset(Merra::CPoint(getViewSize().left, getViewSize().top));
    Merra::drawModDropHighlightRect(context, rect, kHighlightFillAlpha);
}

Merra::CMouseEventResult CMacroSpecialButtonContainer::onMouseDown(Merra::CPoint& where,
                                                                    const Merra::CButtonState& buttons)
{
    // Handled before the base class passes the click on, so a right click never reaches the
    // button.
    if (buttons == Merra::kRButton) {
        handle_context();
        return Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return Template::onMouseDown(where, buttons);
}

void CMacroSpecialButtonContainer::handle_context() { openMacroSpecialModeMenu(contextMenu_, this, core_); }
