/*
 * Assembles a modulatable knob from a skin's dial item: a container with a modulation handle, a
 * gauge and, in most uses, a dial, added in that order. Binding a parameter or a target sets
 * modTarget_, which the drop zone uses and the handle reaches by address. Notifications drive the
 * display: they recalculate the modulation, copy it to the gauge and bring the handle up to date.
 * A drop runs through onDrop() to assign(), which then selects the matching slot in the handle.
 */
#include "source/editor/widgets/CModableKnob.h"

#include <cstring>

#include "framework/IPluginParameter.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CDrawContext.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/widgets/CBitmapShadowDial.h"
#include "source/editor/widgets/CCompositeDial.h"
#include "source/editor/widgets/CCoronaDial.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/editor/widgets/CMakroDial.h"
#include "source/editor/widgets/CModulateValueGauge.h"
#include "source/editor/widgets/CModulationController.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/modmatrix/ModRouteTable.h"
#include "source/skin/CBitmapCache.h"

namespace Merra {

namespace {

constexpr int32_t kHighlightLayer = 20;
const CColor kHighlightFill(255, 255, 255, 50);

CRect grown(const CRect& rect, double amount)
{
    return CRect(rect.left - amount, rect.top - amount, rect.right + amount, rect.bottom + amount);
}

// Compares whole thousandths after truncation: 0.5004 and 0.5008 count as equal, both being 500,
// while 0.4996 and 0.5004 differ as 499 and 500.
bool differsByThousandth(float a, float b) { return int32_t(a * 1000.0f) != int32_t(b * 1000.0f); }

// The dial's area in the knob: the item's size 8 pixels in, 3 larger on each side for every
// vector dial.
CRect dialAreaOf(const CSkinFile::dialinfo_item_t& item)
{
    // In the knob's own coordinates. For an item 40 pixels square the knob is 56 square, a
    // film-strip dial spans 8 to 48 and a vector dial 5 to 51.
    const double m = CModableKnob::kContainerMargin;
    const CRect area(m, m, m + item.pos.getWidth(), m + item.pos.getHeight());
    return item.use_macro_dial != 0 ? grown(area, CModableKnob::kMacroDialGrowth) : area;
}

CModHandler* matrixOf(CQuorvel* core) { return core ? core->getModHandler() : nullptr; }

}  // namespace

CModableKnob::CModableKnob(const CSkinFile::dialinfo_item_t& item, CFrame* frame, CQuorvel* core,
                           CQuorvelParam* hostParam, CQuorvelParam* secondParam, CControl* readyDial)
    : Template(grown(item.pos, kContainerMargin), frame),
      item_(item),
      knobCore_(core),
      secondParameter_(secondParam),
      dialRect_(dialAreaOf(item))
{
    setTransparency(true);
    // A dial handed in shows the knob's parameter as a built one does.
    dial = readyDial;
    // Has to run before the children are built, because buildDial() reads hostParameter_, which is
    // set here. The handle does not exist yet and is refreshed at the end of the constructor.
    setParameter(hostParam);
    buildHandleAndGauge(item, frame);
    gauge_->setTransparency(item.gauge_transparent);
    if (!dial)
        dial = buildDial(item, frame);
    if (dial) {
        if (hostParam)
            dial->setDefaultValue(float(hostParam->getDefaultNormalized()));
        dial->setAlternativeDefaultReset();
        // The dial must stay the last child, since the copy constructor finds it by that position.
        addView(dial);
    }
    refreshController();
    updateHandleVisibility();
    setMouseableArea(getViewSize());
}

// Binds to a target directly and builds no dial of its own: without a ready one the knob shows
// just handle and gauge. A ready dial is moved into the dial area but is not given a parameter
// here.
CModableKnob::CModableKnob(const CSkinFile::dialinfo_item_t& item, CFrame* frame, CQuorvel* core, mod_target_t* target,
                           Ostra::IPluginParameter* paramObject, CControl* readyDial)
    : Template(grown(item.pos, kContainerMargin), frame),
      IModControl(target, paramObject),
      item_(item),
      knobCore_(core),
      dialRect_(dialAreaOf(item))
{
    setTransparency(true);
    setModHandler(matrixOf(core));
    modTarget_ = getModControlTarget();
    IModDragNDropResponderMulti::setModTarget(modTarget_, dialRect_);
    buildHandleAndGauge(item, frame);
    dial = readyDial;
    if (dial) {
        dial->setViewSize(dialRect_, false);
        dial->setMouseableArea(dialRect_);
        dial->setAlternativeDefaultReset();
        addView(dial);
    }
    refreshController();
    updateHandleVisibility();
    setMouseableArea(getViewSize());
}

CModableKnob::CModableKnob(const CModableKnob& other)
    : Template(other),
      IModControl(other),
      modFlags(other.modFlags),
      item_(other.item_),
      knobCore_(other.knobCore_),
      modTarget_(other.modTarget_),
      hostParameter_(other.hostParameter_),
      secondParameter_(other.secondParameter_),
      dialRect_(other.dialRect_)
{
    // The container copied the children in order: handle, gauge, then the dial.
    const int32_t count = getNbViews();
    if (count >= 2) {
        controller_ = dynamic_cast<CModulationController*>(getView(0));
        gauge_ = dynamic_cast<CModulateValueGauge*>(getView(1));
    }
    // The last child is taken for the dial only if the source knob had one; otherwise a further
    // child could be mistaken for it.
    if (other.dial && count >= 3)
        dial = dynamic_cast<CControl*>(getView(count - 1));
    // The handle works on the address of its knob's modTarget_ and on a gauge pointer, so the copy
    // has to be pointed at its own members; the other knob may be destroyed first.
    if (controller_) {
        controller_->setTargetRef(&modTarget_);
        controller_->setGauge(gauge_);
    }
}

void CModableKnob::buildHandleAndGauge(const CSkinFile::dialinfo_item_t& item, CFrame* frame)
{
    const CPoint& offset = item.controller_offset;
    const CRect handle(dialRect_.left + offset.x, dialRect_.top + offset.y,
                       dialRect_.left + offset.x + CModulationController::kSize,
                       dialRect_.top + offset.y + CModulationController::kSize);
    // The handle gets the address of the member and not the current target, so a later
    // setParameter() reaches it without building it anew.
    controller_ = new CModulationController(handle, frame, knobCore_, &modTarget_);
    addView(controller_);
    const double inset = item.gauge_inset;
    gauge_ = new CModulateValueGauge(
        CRect(dialRect_.left + inset, dialRect_.top + inset, dialRect_.right - inset, dialRect_.bottom - inset), frame);
    addView(gauge_);
    controller_->setGauge(gauge_);
}

// Picks the kind of dial, first match wins: a second parameter forces the composite dial whatever
// use_macro_dial says, then comes the film strip, then the corona for 2. The rest get the shaded
// dial, including an item with use_macro_dial 0 whose strip is missing.
CControl* CModableKnob::buildDial(const CSkinFile::dialinfo_item_t& item, CFrame* frame)
{
    CBitmap* strip = item.bitmap_path.empty() ? nullptr : getCachedBitmap(item.bitmap_path.c_str());
    if (secondParameter_) {
        auto* composite = new CCompositeDial(dialRect_, frame, 0.0f, hostParameter_, secondParameter_);
        composite->setShadowDisabled(item.disable_shadow);
        composite->compositeColor = item.composite_color;
        composite->zeroColor = item.composite_zero_color;
        composite->zeroWidth = item.composite_zero_width;
        if (strip)
            composite->setFilmStrip(strip, item.height_of_one, item.num_bitmaps);
        composite->setCompositeRadius(item.composite_radius);
        return composite;
    }
    if (item.use_macro_dial == 0 && strip) {
        auto* film = new CBitmapShadowDial(dialRect_, frame, hostParameter_, strip, item.num_bitmaps, item.height_of_one);
        film->setShadowDisabled(item.disable_shadow);
        return film;
    }
    if (item.use_macro_dial == 2) {
        auto* corona = new CCoronaDial(dialRect_, frame, hostParameter_, float(item.line_width), item.corona_bg);
        corona->ringColor = item.corona_color;
        corona->ringWidth = float(item.line_width);
        corona->setStyle(item.style);
        corona->setInnerCircle(item.inner_size, item.inner_color);
        return corona;
    }
    auto* macro = new CMakroDial(dialRect_, frame, hostParameter_);
    macro->setShadowDisabled(item.disable_shadow);
    return macro;
}

// Makes a dial without handle or gauge. There is no corona here: a use_macro_dial of 2 ends in the
// shaded dial, as does a strip that cannot be had. The position is enlarged only for the shaded
// dial.
CControl* CModableKnob::createPlainDial(const CSkinFile::dialinfo_item_t& item, const CRect& pos, CFrame* frame,
                                        Ostra::IPluginParameter* parameter)
{
    if (item.use_macro_dial == 0) {
        if (CBitmap* strip = getCachedBitmap(item.bitmap_path.c_str()))
            return new CBitmapShadowDial(pos, frame, parameter, strip, item.num_bitmaps, item.height_of_one);
    }
    return new CMakroDial(grown(pos, kMacroDialGrowth), frame, dynamic_cast<CQuorvelParam*>(parameter));
}

bool CModableKnob::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CModableKnob") == 0) || Template::isTypeOf(className);
}

// Adds the knob's own flags to those of the caller, so the calls with 0 below still honour
// modFlags.
bool CModableKnob::calcModulatedValue(int32_t flags) { return IModControl::calcModulatedValue(flags | modFlags); }

void CModableKnob::setParameter(Ostra::IPluginParameter* param)
{
    setModHandler(matrixOf(knobCore_));
    hostParameter_ = param;
    if (dial)
        dial->setParameter(param);
    bindModulationOfParameter(*this, *this, param, getViewSize());
    // Read after the binding, so that it belongs to the new parameter. The zone then takes
    // dialRect_ and not the view's rectangle, because drop points are converted to the knob's own
    // top-left corner before they are tested.
    modTarget_ = getModControlTarget();
    IModDragNDropResponderMulti::setModTarget(modTarget_, dialRect_);
    if (controller_) {
        refreshController();
        updateHandleVisibility();
    }
}

void CModableKnob::setDialAlpha(float alpha)
{
    // The other kinds of dial, and a knob without one, are left as they are.
    if (auto* macro = dynamic_cast<CMakroDial*>(dial))
        macro->setOpacity(alpha);
}

void CModableKnob::refreshController()
{
    if (!controller_)
        return;
    // The selection is a position in the slot list, so the list has to be current before the
    // strength is shown.
    controller_->rebuildSlotList();
    controller_->showSelectedStrength();
}

void CModableKnob::updateHandleVisibility()
{
    if (controller_)
        controller_->setVisible(modTarget_ && controller_->hasSourcedRoute());
}

// Returns true if the gauge received new values; redrawing is left to the caller. The comparison
// is with the values last copied, so a slow drift is not lost: from 0.5002 a step to 0.5006 is
// skipped, and a further one to 0.5012 is copied.
bool CModableKnob::copyModulationToGauge()
{
    if (!gauge_)
        return false;
    if (!differsByThousandth(gauge_->baseValue, baseValue) && !differsByThousandth(gauge_->scaledAmount, scaledAmount) &&
        !differsByThousandth(gauge_->additiveAmount, additiveAmount))
        return false;
    gauge_->baseValue = baseValue;
    gauge_->scaledAmount = scaledAmount;
    gauge_->additiveAmount = additiveAmount;
    return true;
}

void CModableKnob::updateModulationDisplay()
{
    // Runs on each idle message, so the modulation is worked out only while voiceValues is set or
    // the handle can be seen. Otherwise it is reset, which also takes an old reading off the
    // gauge.
    if (voiceValues || (modTarget_ && controller_ && controller_->isVisibleInHierarchy()))
        calcModulatedValue(0);
    else
        resetModulatedValue();
    // The copy stands first in the condition so that the gauge is kept current even while the knob
    // is hidden; the other way round it would be skipped.
    if (copyModulationToGauge() && isVisibleInHierarchy())
        setDirty(true);
}

CMessageResult CModableKnob::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::ModMatrixModified || message == Notify::PresetChanged) {
        // Calculated without asking whether the handle is visible, as its visibility is brought up
        // to date only at the end of this branch.
        calcModulatedValue(0);
        copyModulationToGauge();
        refreshController();
        updateHandleVisibility();
    } else if (message == Notify::MMXSlotStrengthChanged) {
        // A change made by the knob's own handle is left out; this is for strengths changed
        // elsewhere.
        if (controller_ && sender != controller_) {
            controller_->showSelectedStrength();
            if (controller_->isVisibleInHierarchy())
                setDirty(true);
        }
    } else if (message == Notify::kOnEditorIdle) {
        updateModulationDisplay();
    } else {
        handleNotify(message);
    }
    return Template::notify(sender, message);
}

void CModableKnob::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Calls the container directly and passes over the template's version, which would add its
    // rectangular highlight to the ellipse drawn below.
    CViewContainer::drawRect(context, updateRect);
    if (!context || !hasHighlightedZone())
        return;
    CPoint saved;
    // The dial's rectangle is relative to the knob's corner, so the drawing offset is needed until
    // the matching pop.
    pushDrawOffset(context, saved);
    context->setBlendMode(kHighlightLayer);
    CSkinFile* skin = getSkinFile();
    context->setFillColor(kHighlightFill);
    context->setLineWidth(skin->highlightLineWidth);
    context->setFrameColor(skin->highlightColor);
    context->drawEllipse(dial ? dial->getViewSize() : dialRect_, kDrawFilledAndStroked);
    context->setDrawMode(kNormalDrawMode);
    context->setBlendMode(0);
    popDrawOffset(context, saved);
}

bool CModableKnob::onDrop(CDragContainer* drag, const CPoint& where)
{
    if (getEnabled())
        return Template::onDrop(drag, where);
    // The template answers a drop on a disabled knob without looking at the zones, so they are
    // searched here. For a knob at 100, 50 a drop at 120, 70 becomes 20, 20. Edges count as
    // inside, the first zone hit wins, and the drop is reported as handled even if none is.
    mod_source_t* source = getDraggedModSource(drag);
    const CPoint local(where.x - getViewSize().left, where.y - getViewSize().top);
    for (const ModDropZone& zone : getZones()) {
        const CRect& r = zone.rect;
        if (source && r.left <= local.x && local.x <= r.right && r.top <= local.y && local.y <= r.bottom) {
            assign(source, zone.target);
            break;
        }
    }
    return true;
}

void CModableKnob::assign(mod_source_t* source, mod_target_t* target)
{
    Template::assign(source, target);
    CModHandler* handler = getModHandler();
    if (!handler || !controller_)
        return;
    // Searches from the highest slot down, so of several routes from this source the one with the
    // highest number is taken: with matches in slots 2 and 5, last is 5.
    int32_t last = -1;
    for (int32_t i = handler->getNumSlots() - 1; i >= 0 && last < 0; --i) {
        const mod_slot_t* slot = handler->getSlot(i);
        if (slot && slot->source == source)
            last = i;
    }
    if (last < 0)
        return;
    const std::vector<int32_t>& slots = controller_->getSlotList();
    for (size_t position = 0; position < slots.size(); ++position) {
        // The list holds slot numbers of the matrix, while the selection is a position in it: for
        // slot 5 in a list of 1, 5, 7 the index is 1. If the slot is not listed, the selection
        // stays as it was.
        if (slots[position] == last) {
            controller_->setSelectedIndex(int32_t(position));
            controller_->showSelectedStrength();
            return;
        }
    }
}

}  // namespace Merra
