/*
 * Turns incoming controller numbers into a sliding text line and carries the shown number by mouse
 * drag onto another control. onMidiEvent only stores into the atomic mailbox; takeMidiMailbox
 * empties it and changes the text, so view state is touched from idle and draw alone. A left press
 * arms the drag, movement past a threshold creates the payload, and followDrag keeps the outline
 * fields current for draw. The release looks the target up again and passes its parameter to the
 * assign methods, which change the map directly or through a confirmation box that answers later.
 */
#include "source/editor/views/CMidiControlerDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>

#include "Controls/Merra_AnimKnob.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CMidiDragContainer.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/IMidiDropShapeDraw.h"
#include "source/editor/IconGlyph.h"
#include "source/editor/ViewMessageBox.h"
#include "source/engine/CMidi2ParameterHandler.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

namespace {

constexpr const char* kOverwriteTitle = "WARNING!";
constexpr const char* kOverwriteText = "This will overwrite the existing assignment.\nAre you sure?";
// The position in this list is the number the box's handler receives, so "OK" must stay first to
// match kOkButton.
constexpr const char* kOverwriteButtons = "OK|CANCEL";
constexpr int32_t kOkButton = 0;

// Static storage: built once, by whichever thread draws first, without allocating.
struct SlideTable {
    SlideTable()
    {
        // Dividing by kSlideSteps - 1 puts both ends on the curve: entry 0 is (1 - cos 0) / 2 = 0
        // and the last entry is (1 - cos pi) / 2 = 1, so a finished slide lands exactly one height
        // away.
        for (int32_t i = 0; i < CMidiControlerDisplay::kSlideSteps; ++i) {
            const double p = double(i) / double(CMidiControlerDisplay::kSlideSteps - 1);
            values[i] = float((1.0 - std::cos(std::numbers::pi * p)) / 2.0);
        }
    }
    float values[CMidiControlerDisplay::kSlideSteps];
};

bool sameRect(const CRect& a, const CRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Accepts null and answers false, so a true result also tells findTarget's callers that the
// parameter exists.
bool isAutomatable(Ostra::IPluginParameter* parameter)
{
    return parameter && (parameter->getFlags() & Ostra::IPluginParameter::kFlagAutomatable) != 0;
}

}  // namespace

float CMidiControlerDisplay::slideEase(float progress)
{
    static const SlideTable table;
    const float p = std::clamp(progress, 0.0f, 1.0f);
    // The clamp keeps the index within 0..65534. For example, 0.5 gives index 32767, which is the
    // middle of the table and holds 0.5.
    return table.values[int32_t(p * float(kSlideSteps - 1))];
}

CMidiControlerDisplay::CMidiControlerDisplay(const char* skinPrefix, CFrame* frame, CQuorvel* owner)
    : CView(getSkinFile()->getRect(skinPrefix, ".pos"), frame), core(owner)
{
    CSkinFile* skin = getSkinFile();
    setBackground(skin->getBitmap(skinPrefix, ".bitmap_path"));
    createTextStyle(textStyle, skin->getFont(skinPrefix, ".font"));
    slideTimer.duration = kSlideMs;
    // Without a core there is no listener and midiMap stays null, which makes both assign methods
    // return at once. Registration comes last, when the skin data and the map are already in
    // place.
    if (core) {
        midiMap = core->getMidiControllerMap();
        core->addMidiListener(this);
    }
}

CMidiControlerDisplay::~CMidiControlerDisplay()
{
    // The core holds a plain pointer to this listener, so it is withdrawn before the members go. A
    // drag still in progress gives up its payload here too.
    if (core)
        core->removeMidiListener(this);
    if (drag)
        drag->forget();
}

void CMidiControlerDisplay::onMidiEvent(const Ostra::MidiRecord& record)
{
    // The controller number is read only after the kind has been checked, because other kinds of
    // record carry no controller there.
    if (record.kind != Ostra::MidiRecord::kController)
        return;
    const int32_t number = record.valueB.controllerNumber;
    if (number < 0 || number > 127)
        return;
    // A newer number replaces one not yet taken: if 7 and then 74 arrive between two idle passes,
    // only 74 is shown. The 0..127 check above leaves -1 free to mean an empty mailbox and lets
    // the number fit uint8_t later.
    mailbox_.store(number, std::memory_order_release);
}

void CMidiControlerDisplay::takeMidiMailbox()
{
    // The exchange reads and empties in one step, so a number stored at the same moment is either
    // taken now or left for the next call. A repeat of the controller already shown is consumed
    // without restarting the slide.
    const int32_t number = mailbox_.exchange(-1, std::memory_order_acquire);
    if (number < 0 || number == controller)
        return;
    // The old line must be saved before text is overwritten, since draw moves it out while the new
    // one moves in.
    previousText = text;
    char line[16];
    std::snprintf(line, sizeof(line), "CC%d", number);
    text = line;
    controller = uint8_t(number);
    slideTimer.start();
    setDirty(true);
}

CMessageResult CMidiControlerDisplay::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::kOnEditorIdle)
        takeMidiMailbox();
    return CView::notify(sender, message);
}

// ---- Drawing ----------------------------------------------------------------------------------

void CMidiControlerDisplay::drawLine(CDrawContext* context, const CRect& rect, const char* line)
{
    if (CBitmap* background = getBackground()) {
        // The bitmap is a paint: the filled rectangle shows it, the fill colour ends it.
        const CColor fill = context->getFillColor();
        context->drawBitmap(rect, background, CPoint(), kBackgroundAlpha);
        context->drawRect(rect, kDrawFilled);
        context->setFillColor(fill);
    }
    textStyle.draw(context);
    // The icon starts at a fixed distance from the left edge and the text is centred in what
    // remains to its right. With rect.left at 10, the icon's box runs from 60 to 90.
    const double iconLeft = rect.left + kIconOffset;
    const int32_t iconRight =
        drawIconGlyph(context, CRect(iconLeft, rect.top, iconLeft + kIconSize, rect.bottom), kIconSize, kGripGlyph, true);
    context->drawString(line, CRect(double(iconRight), rect.top, rect.right, rect.bottom), true, kCenterText);
}

void CMidiControlerDisplay::draw(CDrawContext* context)
{
    if (!context)
        return;
    // Taking the mailbox before anything is drawn lets this paint already show the newest
    // controller and the first step of its slide.
    takeMidiMailbox();
    if (controller == kNoController) {
        setDirty(false);
        return;
    }
    const CRect& size = getViewSize();
    const float progress = slideTimer.getProgress();
    if (!slideTimer.isFinished()) {
        const double height = size.getHeight();
        // Both lines move up together, one height apart. With a height of 40 and an eased value of
        // 0.5, dy is -20: the old line is half out at the top and the new one half in from below.
        const double dy = -std::trunc(double(slideEase(progress)) * height);
        CRect out = size;
        out.offset(CPoint(0, dy));
        drawLine(context, out, previousText.c_str());
        CRect in = size;
        in.offset(CPoint(0, dy + height));
        drawLine(context, in, text.c_str());
    } else {
        drawLine(context, size, text.c_str());
    }
    if (showTarget) {
        // The outline may lie anywhere in the frame; targetRect is in frame coordinates.
        const CPoint savedOffset = context->offset;
        CPoint origin;
        if (CView* parent = getParentView())
            parent->localToFrame(origin);
        // Taking the parent's frame position off the offset makes frame coordinates usable
        // directly. With the parent at (100, 50) and an offset of (100, 50), drawing starts from
        // (0, 0). The clip is reset because the target usually lies outside this view.
        context->offset = CPoint(savedOffset.x - origin.x, savedOffset.y - origin.y);
        context->resetClipRect();
        context->setFrameColor(CColor(0, 255, 0, 255));
        context->setLineWidth(2.0);
        const int32_t savedLayer = context->setBlendMode(kOutlineLayer);
        if (shapeTarget)
            shapeTarget->drawDropShape(context, targetRect);
        else
            context->drawEllipse(targetCircle, kDrawStroked);
        context->setBlendMode(savedLayer);
        context->offset = savedOffset;
    }
    setDirty(false);
    // Asking for another paint while the slide runs is what drives the animation; it has to follow
    // the setDirty(false) above, which would cancel it.
    if (!slideTimer.isFinished())
        setDirty(true);
}

// ---- Dragging ---------------------------------------------------------------------------------

CControl* CMidiControlerDisplay::findTarget(const CPoint& where)
{
    // Cleared on each lookup, so a pointer from an earlier target never survives a miss or a plain
    // knob.
    shapeTarget = nullptr;
    CFrame* frame = getFrame();
    auto* control = frame ? dynamic_cast<CControl*>(frame->getViewAt(where, true)) : nullptr;
    if (!control)
        return nullptr;
    Ostra::IPluginParameter* parameter = control->getParameter();
    // Drop-shape controls are tested first and need only a parameter, while knobs must also be
    // automatable. Either way a returned control has a non-null parameter, which onMouseUp relies
    // on.
    if (auto* shape = dynamic_cast<IMidiDropShapeDraw*>(control)) {
        if (!parameter)
            return nullptr;
        shapeTarget = shape;
        return control;
    }
    if (dynamic_cast<Merra_AnimKnob*>(control) && isAutomatable(parameter))
        return control;
    return nullptr;
}

void CMidiControlerDisplay::invalidateTarget()
{
    CFrame* frame = getFrame();
    if (!frame)
        return;
    // One rectangle over both, so that one paint draws the control and then the outline.
    CRect area = getViewSize();
    convertRectToAncestor(frame, this, area);
    // The margin of 2 on each side takes in the outline's line width of 2.0, part of which falls
    // outside targetRect.
    const CRect outline(targetRect.left - 2, targetRect.top - 2, targetRect.right + 2, targetRect.bottom + 2);
    area.unite(outline);
    frame->addDirtyRect(area);
    setDirty(true);
}

// Expects a frame and a live payload, both ensured by onMouseMoved.
void CMidiControlerDisplay::followDrag(const CPoint& where)
{
    CFrame* frame = getFrame();
    frame->onDragMove(drag, where);
    const bool wasShown = showTarget;
    const CRect wasRect = targetRect;
    CControl* target = findTarget(where);
    if (target) {
        CRect rect = target->getViewSize();
        convertRectToAncestor(frame, target, rect);
        // The circle takes the shorter side and the control's centre: a 60 by 40 control gets a
        // radius of 20.
        const double r = std::min(rect.getWidth(), rect.getHeight()) / 2.0;
        const double cx = (rect.left + rect.right) / 2.0;
        const double cy = (rect.top + rect.bottom) / 2.0;
        targetRect = rect;
        targetCircle = CRect(cx - r, cy - r, cx + r, cy + r);
        showTarget = true;
    } else {
        showTarget = false;
    }
    const bool moved = !sameRect(wasRect, targetRect);
    // targetRect keeps its old value when the target is lost, so the showTarget test is needed
    // besides moved. The old rectangle is put back briefly because invalidateTarget works from
    // targetRect; without this the previous outline would stay on screen.
    if (wasShown && (!showTarget || moved)) {
        const CRect current = targetRect;
        targetRect = wasRect;
        invalidateTarget();
        targetRect = current;
    }
    if (showTarget && (!wasShown || moved))
        invalidateTarget();
}

CMouseEventResult CMidiControlerDisplay::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons & kLButton) {
        // Releases a payload left by a press whose release never completed, so the new press
        // starts without one.
        if (drag)
            drag->forget();
        drag = nullptr;
        pressed = true;
        pressPoint = where;
    }
    return kMouseEventHandled;
}

CMouseEventResult CMidiControlerDisplay::onMouseMoved(CPoint& where, const CButtonState& /*buttons*/)
{
    CFrame* frame = getFrame();
    if (!pressed || !frame)
        return kMouseEventHandled;
    const CPoint location = frame->getCurrentMouseLocation();
    if (!drag) {
        const int32_t dx = int32_t(std::trunc(std::fabs(where.x - pressPoint.x)));
        const int32_t dy = int32_t(std::trunc(std::fabs(where.y - pressPoint.y)));
        // Distances are truncated first, so 5.9 counts as 5 and does not start a drag, while 6 on
        // either axis does. The test on controller also excludes kNoController, so there is
        // nothing to drag before the first controller arrives.
        if (controller >= 128 || (dx <= int32_t(kDragDistance) && dy <= int32_t(kDragDistance)))
            return kMouseEventHandled;
        drag = new CMidiDragContainer(controller, pressPoint);
        frame->onDragEnter(drag, location);
    }
    followDrag(location);
    return kMouseEventHandled;
}

CMouseEventResult CMidiControlerDisplay::onMouseUp(CPoint& /*where*/, const CButtonState& buttons)
{
    // While the left button is still reported as down, the press and its drag go on.
    if (buttons & kLButton)
        return kMouseEventHandled;
    pressed = false;
    if (!drag)
        return kMouseEventHandled;
    CFrame* frame = getFrame();
    const CPoint location = frame ? frame->getCurrentMouseLocation() : CPoint();
    CMidiDragContainer* payload = drag;
    // The number comes from the payload, not from controller, which may have changed while the
    // drag was under way.
    if (CControl* target = findTarget(location)) {
        Ostra::IPluginParameter* parameter = target->getParameter();
        if (auto* host = dynamic_cast<CQuorvelParam*>(parameter))
            assign_qrv_param(host, payload->getController());
        Core::IString* name = parameter->getInternalName();
        const char* id = name ? name->get() : nullptr;
        // Plugin parameters are recognised by an internal name starting with '@'; a null or empty
        // name fails the test.
        if (id && id[0] == '@')
            assign_plugin_param(parameter, payload->getController());
    }
    // Must run before the fields are reset, as the repaint area comes from the outline's last
    // rectangle.
    if (showTarget)
        invalidateTarget();
    if (frame)
        frame->onDragLeave(payload, location);
    drag = nullptr;
    // Comes after onDragLeave, which still uses the payload.
    payload->forget();
    showTarget = false;
    shapeTarget = nullptr;
    return kMouseEventHandled;
}

// ---- Assigning --------------------------------------------------------------------------------

void CMidiControlerDisplay::notifyAssignmentChanged()
{
    if (CFrame* frame = getFrame())
        frame->notify(this, Notify::MIDI_AssignmentChanged);
}

void CMidiControlerDisplay::assignAfterWarning(bool assigned, std::function<void(CMidi2ParameterHandler&)> apply)
{
    if (!assigned) {
        apply(*midiMap);
        notifyAssignmentChanged();
        return;
    }
    // The box answers later; the display stays alive until its handler goes.
    remember();
    // The copies of the handler share this one pointer, so the reference taken by remember() is
    // given back once, when the last copy is destroyed, whichever button was pressed or if none
    // was.
    std::shared_ptr<CMidiControlerDisplay> self(this, [](CMidiControlerDisplay* display) { display->forget(); });
    showMessageBox(this, kOverwriteButtons,
                   [self, apply](int32_t button) {
                       if (button != kOkButton || !self->midiMap)
                           return;
                       apply(*self->midiMap);
                       self->notifyAssignmentChanged();
                   },
                   0, nullptr, kOverwriteTitle, "%s", kOverwriteText);
}

void CMidiControlerDisplay::assign_qrv_param(CQuorvelParam* parameter, uint8_t controllerNumber)
{
    if (!midiMap || !parameter)
        return;
    const bool assigned = midiMap->isQuorvelParamAssigned(parameter);
    // The flag is captured at the drop, so the same answer decides on the warning and on the
    // removal. The old assignment is removed before the new one is added, leaving the parameter
    // with the new controller.
    assignAfterWarning(assigned, [parameter, controllerNumber, assigned](CMidi2ParameterHandler& map) {
        if (assigned)
            map.unassignQuorvelParam(kNoController, parameter);
        map.assignQuorvelParam(controllerNumber, parameter);
    });
}

void CMidiControlerDisplay::assign_plugin_param(Ostra::IPluginParameter* parameter, uint8_t controllerNumber)
{
    if (!midiMap || !parameter)
        return;
    const bool assigned = midiMap->isPluginParamAssigned(parameter);
    assignAfterWarning(assigned, [parameter, controllerNumber, assigned](CMidi2ParameterHandler& map) {
        if (assigned)
            map.unassignPluginParam(kNoController, parameter);
        map.assignPluginParam(controllerNumber, parameter);
    });
}

}  // namespace Merra
