/*
 * Draws and edits the impulse effect's displays: a waveform scope, an envelope with draggable
 * points and curves, and a button that picks a file. The scope reduces an impulse to one low and
 * high value per pixel column when it arrives, and paints from those alone. In the envelope, drags
 * write only to parameters; the parameters' change callback then recomputes the layout that
 * painting and hit testing use. Changes from other threads just set a flag, which
 * applyPendingLayout takes up on the GUI thread. The button hands the chosen path to the editor,
 * which loads it.
 */
#include "source/editor/fx/ImpulseDisplays.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CORE/VectorOps.h"
#include "Controls/Merra_CFileSelector.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_DrawingHelpers.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/CFXImpulseEditor.h"

namespace Merra {

namespace {

// Change of the normalized bend per unit of vertical drag, with and without shift: 100 units move
// it by 0.05 or by 0.25.
constexpr float kFineBendStep = 0.0005f;
constexpr float kCoarseBendStep = 0.0025f;

// All four edges count as inside.
bool insideImpulseHandle(const CRect& r, const CPoint& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// A box of 6 by 6 centred on the point: (10, 20) gives 7, 17, 13, 23.
CRect aroundImpulsePoint(double x, double y) { return CRect(x - 3.0, y - 3.0, x + 3.0, y + 3.0); }

}  // namespace

// ---- Scope ---------------------------------------------------------------------------------------

CFXImpulseScope::CFXImpulseScope(const CRect& rect)
    : CView(rect),
      frameColor(getSkinFile()->getColor("fx.insertfx.impulse.display.frame_color")),
      scopeColor(getSkinFile()->getColor("fx.insertfx.impulse.display.scope_color")),
      columnCount_(std::max(int32_t(rect.right - rect.left), int32_t(0)))
{
    setTransparency(true);
    // Two floats per column, the low at 2 * i and the high at 2 * i + 1, so a width of 120 takes
    // 240 floats. Zeroed, the scope shows a flat line until an impulse arrives.
    if (columnCount_ > 0)
        columns_ = Core::vec_alloc_zeroed(2 * columnCount_);
    // columnCount_ is above zero only while there is a buffer; the loops rely on that and do not
    // test the pointer.
    if (!columns_)
        columnCount_ = 0;
}

// Each scope owns its columns, since the destructor frees them; sharing the pointer would free it
// twice. If the allocation fails, the copy has no columns and draws just its frame.
CFXImpulseScope::CFXImpulseScope(const CFXImpulseScope& other)
    : CView(other),
      frameColor(other.frameColor),
      scopeColor(other.scopeColor),
      columnCount_(other.columnCount_),
      frames_(other.frames_),
      impulseCount_(other.impulseCount_)
{
    if (columnCount_ > 0)
        columns_ = Core::vec_alloc(2 * columnCount_);
    if (columns_)
        Core::vec_copy(other.columns_, columns_, 2 * columnCount_);
    else
        columnCount_ = 0;
}

CFXImpulseScope::~CFXImpulseScope() { Core::vec_free(columns_); }

// An index outside the columns gives a default Column instead of reading past the buffer.
CFXImpulseScope::Column CFXImpulseScope::getColumn(int32_t index) const
{
    if (index < 0 || index >= columnCount_)
        return {};
    return {columns_[2 * index], columns_[2 * index + 1]};
}

void CFXImpulseScope::setImpulse(float* const* channels, int32_t frames, int32_t /*flags*/)
{
    // Both channels are read below, so a missing one leaves the old picture and the count
    // untouched.
    if (!channels || !channels[0] || !channels[1])
        return;
    ++impulseCount_;
    frames_ = std::max(frames, int32_t(0));
    const int32_t w = columnCount_;
    const int32_t n = frames_;
    if (n < 1 || w < 1) {
        if (w > 0)
            Core::vec_zero(columns_, 2 * w);
    } else if (n > w) {
        // More frames than columns: each column takes the extremes of d frames from its own start.
        // With 1000 frames on 300 columns c is 3.33 and d is 3, so column 299 starts at frame 996
        // and reads up to 998. The limit n - d keeps the last window inside the buffer.
        const double c = double(n) / double(w);
        const auto d = int32_t(c);
        for (int32_t i = 0; i < w; ++i) {
            const int32_t first = std::min(int32_t(double(i) * c), n - d);
            float lowA = 0.0f, highA = 0.0f, lowB = 0.0f, highB = 0.0f;
            Core::vec_min_max(channels[0] + first, d, &lowA, &highA);
            Core::vec_min_max(channels[1] + first, d, &lowB, &highB);
            columns_[2 * i] = std::min(lowA, lowB);
            columns_[2 * i + 1] = std::max(highA, highB);
        }
    } else {
        // No more frames than columns: each column takes a value interpolated between two frames.
        // With 100 frames on 200 columns c is 0.5, so column 3 stands at 1.5, halfway between
        // frames 1 and 2. Low and high are then the smaller and larger of the two channels.
        const double c = double(n) / double(w);
        for (int32_t i = 0; i < w; ++i) {
            const double p = double(i) * c;
            const auto k = std::min(int32_t(p), n - 1);
            const auto t = float(p - double(k));
            // The last sample has no successor: it holds its value.
            const int32_t next = std::min(k + 1, n - 1);
            const float a = channels[0][k] + t * (channels[0][next] - channels[0][k]);
            const float b = channels[1][k] + t * (channels[1][next] - channels[1][k]);
            columns_[2 * i] = std::min(a, b);
            columns_[2 * i + 1] = std::max(a, b);
        }
    }
    setDirty(true);
}

void CFXImpulseScope::draw(CDrawContext* context)
{
    if (!context)
        return;
    const CRect r = getViewSize();
    const auto left = float(r.left), top = float(r.top), right = float(r.right), bottom = float(r.bottom);
    // Half the height stands for a sample value of 1. With top 0 and height 40, a column of -0.5
    // to 0.25 runs from y 10 to 25.5; the extra 0.5 gives a silent column some length, so the
    // middle line stays visible.
    const float h = (bottom - top) / 2.0f;
    const float cy = top + h;
    context->setFrameColor(scopeColor);
    context->setLineWidth(0.75);
    // Never more columns than were made: a fractional width has one column less than pixels.
    for (int32_t i = 0; i < columnCount_ && float(i) < right - left; ++i) {
        const double x = double(left) + double(i);
        context->drawLine(x, double(cy + columns_[2 * i] * h), x, double(cy + 0.5f + columns_[2 * i + 1] * h));
    }
    // Drawn after the columns, so the outline lies over their ends.
    context->setFrameColor(frameColor);
    context->setLineWidth(1.0);
    context->drawRect(r, kDrawStroked);
    setDirty(false);
}

// ---- Envelope --------------------------------------------------------------------------------------

CFXImpulseEnvelope::CFXImpulseEnvelope(const CRect& rect, Ostra::ParameterProperty* startLevel,
                                       Ostra::ParameterProperty* attackLevel, Ostra::ParameterProperty* attackCurve,
                                       Ostra::ParameterProperty* attackTime, Ostra::ParameterProperty* releaseLevel,
                                       Ostra::ParameterProperty* releaseCurve, Ostra::ParameterProperty* releaseTime)
    : CControl(rect, nullptr, nullptr, kTag),
      parameters_{startLevel, attackLevel, attackCurve, attackTime, releaseLevel, releaseCurve, releaseTime}
{
    setTransparency(true);
    // Each target names the parameters a drag on it may change: points have a level and, except
    // for the start, a time, while segments have only a bend. The handlers test each for null, so
    // a missing parameter just cannot be edited.
    targets_[kStartPoint].level = startLevel;
    targets_[kAttackSegment].bend = attackCurve;
    targets_[kAttackPoint].level = attackLevel;
    targets_[kAttackPoint].time = attackTime;
    targets_[kReleaseSegment].bend = releaseCurve;
    targets_[kReleasePoint].level = releaseLevel;
    targets_[kReleasePoint].time = releaseTime;
    // Registering comes before the area is known. ready_ is set last, so a callback arriving in
    // the meantime returns at once instead of laying out with an unset area.
    listen(true);
    // Leaves 6 units at the left, right and top and 16 at the bottom. The min and max keep the
    // area's edges in order in a very small view: with a width of 8 the sides would be 6 and 2,
    // and become 2 and 6.
    const double l = rect.left + 6.0, r = rect.right - 6.0, t = rect.top + 6.0, b = rect.bottom - 16.0;
    area_ = CRect(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
    updateLayout();
    ready_ = 1;
}

// listening_ and pending_ are not taken over. This constructor does not register the copy with the
// parameters, so it must not claim the registration of the other one.
CFXImpulseEnvelope::CFXImpulseEnvelope(const CFXImpulseEnvelope& other)
    : CControl(other),
      Ostra::ParameterChangeListener(other),
      parameters_(other.parameters_),
      targets_(other.targets_),
      attackTime_(other.attackTime_),
      area_(other.area_),
      ready_(other.ready_),
      dragTarget_(other.dragTarget_),
      hoverTarget_(other.hoverTarget_),
      pressPoint_(other.pressPoint_),
      startBend_(other.startBend_),
      dragBend_(other.dragBend_),
      bendStep_(other.bendStep_),
      bendDirection_(other.bendDirection_),
      dragButtons_(other.dragButtons_),
      lastPoint_(other.lastPoint_)
{
}

// Unregisters, as the parameters would otherwise keep calling a destroyed view.
CFXImpulseEnvelope::~CFXImpulseEnvelope() { listen(false); }

void CFXImpulseEnvelope::listen(bool on)
{
    // A repeated call with the same state does nothing, so the view is neither registered twice
    // nor removed twice.
    if (on == listening_)
        return;
    listening_ = on;
    for (Ostra::ParameterProperty* parameter : parameters_)
        if (parameter) {
            if (on)
                parameter->addListener(this, true);
            else
                parameter->removeListener(this);
        }
}

// The parameter's current value in its plain range, or 0 without a parameter. The layout uses
// levels, times and curves as fractions from 0 to 1.
float CFXImpulseEnvelope::plain(int32_t role) const
{
    Ostra::ParameterProperty* parameter = getParameterAt(role);
    return parameter ? float(parameter->fromNormalized(parameter->getNormalized())) : 0.0f;
}

// Attack time is a share of the whole width, release time a share of what is left after the
// attack. In an area of 200 by 100 at the origin, an attack of 0.25 puts its point at x 50, and a
// release of 0.5 puts that one at 50 + 150 * 0.5 = 125. A level of 0.8 lies at y 20, since levels
// grow upwards.
void CFXImpulseEnvelope::updateLayout()
{
    const double x0 = area_.left, y0 = area_.top, x1 = area_.right, y1 = area_.bottom;
    (void)y0;
    (void)x1;
    const double aw = area_.getWidth(), ah = area_.getHeight();
    EditTarget& start = targets_[kStartPoint];
    EditTarget& attack = targets_[kAttackPoint];
    EditTarget& release = targets_[kReleasePoint];
    start.point = CPoint(x0, y1 - ah * double(plain(kStartLevel)));
    // Kept as a member because draw and the release drag use it too; it has to be current before
    // the release point is placed.
    attackTime_ = plain(kAttackTime);
    attack.point = CPoint(x0 + double(float(aw) * attackTime_), y1 - ah * double(plain(kAttackLevel)));
    const double attackX = double(attackTime_) * aw;
    release.point = CPoint(x0 + attackX + (aw - attackX) * double(plain(kReleaseTime)),
                           y1 - ah * double(plain(kReleaseLevel)));
    start.handle = aroundImpulsePoint(start.point.x, start.point.y);
    attack.handle = aroundImpulsePoint(attack.point.x, attack.point.y);
    release.handle = aroundImpulsePoint(release.point.x + 0.5, release.point.y);
    // The segments' points lie halfway along their curves, so they can be set only after the three
    // end points.
    interpolateBentPoint(targets_[kAttackSegment].point, start.point, attack.point, double(plain(kAttackCurve)), 0.5f);
    interpolateBentPoint(targets_[kReleaseSegment].point, attack.point, release.point, double(plain(kReleaseCurve)),
                         0.5f);
}

void CFXImpulseEnvelope::parameterChanged(Ostra::ParameterProperty* /*parameter*/)
{
    if (!ready_)
        return;
    // Automation and loaders change these on their own threads; the layout and the dirty flag
    // belong to the GUI thread.
    if (CFXGenericEditor::isOffGuiThread()) {
        // Several changes before the next applyPendingLayout end in one layout. The release order
        // pairs with the exchange there, so the GUI thread that sees the flag also sees what was
        // written before it.
        pending_.store(true, std::memory_order_release);
        return;
    }
    updateLayout();
    setDirty(true);
}

void CFXImpulseEnvelope::applyPendingLayout()
{
    // The flag is cleared before the parameters are read. A change that comes in during the layout
    // sets it again and is picked up by the next call, not lost.
    if (!pending_.exchange(false, std::memory_order_acq_rel))
        return;
    updateLayout();
    setDirty(true);
}

int32_t CFXImpulseEnvelope::findTarget(const CPoint& p) const
{
    // Points are tried before segments, because their handles cover the ends of the curves. Where
    // handles overlap, the earlier in this list wins.
    for (int32_t target : {int32_t(kStartPoint), int32_t(kAttackPoint), int32_t(kReleasePoint)})
        if (insideImpulseHandle(targets_[size_t(target)].handle, p))
            return target;
    const CPoint& start = targets_[kStartPoint].point;
    const CPoint& attack = targets_[kAttackPoint].point;
    const CPoint& release = targets_[kReleasePoint].point;
    const bool inHeight = area_.top <= p.y && p.y <= area_.bottom;
    int32_t candidate = -1;
    if (inHeight && area_.left <= p.x && p.x <= attack.x)
        candidate = kAttackSegment;
    // Exactly at the attack point's x both tests hold and the release segment wins.
    if (inHeight && attack.x <= p.x && p.x <= release.x)
        candidate = kReleaseSegment;
    if (candidate < 0)
        return -1;
    const CPoint& from = candidate == kAttackSegment ? start : attack;
    const CPoint& to = candidate == kAttackSegment ? attack : release;
    const float span = float(to.x - from.x);
    // A segment of no width would divide by zero; its start is used instead.
    const float t = span != 0.0f ? float(p.x - from.x) / span : 0.0f;
    CPoint q;
    interpolateBentPoint(q, from, to, double(plain(candidate == kAttackSegment ? kAttackCurve : kReleaseCurve)), t);
    // The pointer must be less than 10 units, on both axes, from the curve's point at its own
    // share of the span. Elsewhere in the segment there is no hit.
    return std::fabs(q.x - p.x) < 10.0 && std::fabs(q.y - p.y) < 10.0 ? candidate : -1;
}

void CFXImpulseEnvelope::draw(CDrawContext* context)
{
    if (!context)
        return;
    const CSkinFile* skin = getSkinFile();
    const CColor& highlight = skin->kDisplayTextColor;
    const CColor& normal = skin->kDisplayTextColorDARK;
    const CPoint& start = targets_[kStartPoint].point;
    const CPoint& attack = targets_[kAttackPoint].point;
    const CPoint& release = targets_[kReleasePoint].point;
    context->setLineWidth(2.0);
    // With an attack time of 0 the attack has no width: its curve is left out here and the start
    // point's handle in the loop below.
    if (attackTime_ > 0.0f) {
        context->setFrameColor(hoverTarget_ == kAttackSegment ? highlight : normal);
        drawBentCurve(context, start, attack, double(plain(kAttackCurve)));
    }
    context->setFrameColor(hoverTarget_ == kReleaseSegment ? highlight : normal);
    // True when the release point is less than 1 unit right of the attack: 50 and 50.4 give -0.4.
    // So narrow a segment is drawn as a straight line.
    if (attack.x - release.x > -1.0)
        context->drawLine(attack.x, attack.y, release.x, release.y);
    else
        drawBentCurve(context, attack, release, double(plain(kReleaseCurve)));
    context->setFrameColor(normal);
    // After the release point the level holds to the right edge.
    context->drawLine(release.x, release.y, area_.right, release.y);
    for (int32_t target : {int32_t(kStartPoint), int32_t(kAttackPoint), int32_t(kReleasePoint)}) {
        if (target == kStartPoint && !(attackTime_ > 0.0f))
            continue;
        context->setFillColor(hoverTarget_ == target ? highlight : normal);
        context->drawRoundRect(targets_[size_t(target)].handle, 2.0f, kDrawFilled);
    }
    setDirty(false);
}

void CFXImpulseEnvelope::beginTargetEdit(int32_t target) { tellTargetEdit(target, true); }

void CFXImpulseEnvelope::endTargetEdit(int32_t target) { tellTargetEdit(target, false); }

// Reports the start or end of an edit twice: to the frame for each parameter of the target, then
// to the control's listener for the view. Each begin needs its end with the same target, so
// dragTarget_ may be reset only after the end was told. Without a frame neither is reported.
void CFXImpulseEnvelope::tellTargetEdit(int32_t target, bool begins)
{
    CFrame* frame = getFrame();
    if (!frame)
        return;
    const EditTarget& edit = targets_[size_t(target)];
    for (Ostra::ParameterProperty* parameter : {edit.bend, edit.level, edit.time}) {
        if (parameter && begins)
            frame->beginEdit(parameter);
        else if (parameter)
            frame->endEdit(parameter);
    }
    CControlListener* listener = getListener();
    if (listener && begins)
        listener->controlBeginEdit(this);
    else if (listener)
        listener->controlEndEdit(this);
}

CMouseEventResult CFXImpulseEnvelope::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    dragTarget_ = findTarget(where);
    if (dragTarget_ < 0)
        return kMouseEventNotHandled;
    beginTargetEdit(dragTarget_);
    // A right click begins and ends the edit without changing a value and starts no drag.
    if (buttons & kRButton) {
        endTargetEdit(dragTarget_);
        dragTarget_ = -1;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // Points follow the pointer's position directly and need no starting values; the rest is for
    // segments, whose drag is relative to the press.
    if (dragTarget_ == kStartPoint || dragTarget_ == kAttackPoint || dragTarget_ == kReleasePoint)
        return kMouseEventHandled;
    Ostra::ParameterProperty* bend = targets_[size_t(dragTarget_)].bend;
    pressPoint_ = where;
    lastPoint_ = where;
    startBend_ = dragBend_ = bend ? float(bend->getNormalized()) : 0.5f;
    bendStep_ = 0.005f;
    const CPoint& first = targets_[dragTarget_ == kAttackSegment ? kStartPoint : kAttackPoint].point;
    const CPoint& second = targets_[dragTarget_ == kAttackSegment ? kAttackPoint : kReleasePoint].point;
    // The sign of the drag. Moving up lowers the bend on a segment that rises on screen, where the
    // first y is the larger, and raises it on one that falls.
    bendDirection_ = first.y > second.y ? -1.0f : 1.0f;
    dragButtons_ = int32_t(buttons);
    // Away from the straight line the drag starts past the band that snaps to it.
    if (std::fabs(dragBend_ - 0.5f) >= 0.00001f)
        dragBend_ += dragBend_ < 0.5f ? -0.01f : 0.01f;
    return kMouseEventHandled;
}

CMouseEventResult CFXImpulseEnvelope::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // No drag is running: only the highlight is updated, with a repaint just when the target under
    // the pointer changes.
    if (dragTarget_ < 0) {
        const int32_t hovered = findTarget(where);
        if (hovered != hoverTarget_) {
            hoverTarget_ = hovered;
            setDirty(true);
        }
        return kMouseEventHandled;
    }
    const EditTarget& edit = targets_[size_t(dragTarget_)];
    const double x0 = area_.left, y0 = area_.top;
    const auto aw = float(area_.getWidth()), ah = float(area_.getHeight());
    if (dragTarget_ == kStartPoint || dragTarget_ == kAttackPoint || dragTarget_ == kReleasePoint) {
        // The reverse of updateLayout: in a height of 100, 20 units below the top give 0.8. An
        // area without height gives 0 instead of dividing by zero.
        const float level = ah > 0.0f ? 1.0f - float(where.y - y0) / ah : 0.0f;
        float fraction = 0.0f;
        if (dragTarget_ == kAttackPoint) {
            fraction = aw > 0.0f ? float(where.x - x0) / aw : 0.0f;
        } else if (dragTarget_ == kReleasePoint) {
            // Nothing remains right of an attack at the far end: the release time is then 0.
            const float remaining = aw - attackTime_ * aw;
            // Example: with width 200 and attack 0.25, 150 units remain, and a pointer at 125
            // gives (125 - 50) / 150 = 0.5.
            fraction = remaining > 0.0f ? (float(where.x - x0) - attackTime_ * aw) / remaining : 0.0f;
        }
        // A pointer outside the area holds the value at its limit. The points are not moved here:
        // the parameter's change callback lays them out.
        if (edit.level)
            edit.level->setValue(std::clamp(level, 0.0f, 1.0f));
        if (edit.time)
            edit.time->setValue(std::clamp(fraction, 0.0f, 1.0f));
        return kMouseEventHandled;
    }
    const auto dy = float(pressPoint_.y - where.y);
    if (int32_t(buttons) != dragButtons_) {
        // The step changes with shift; the base moves so that the bend does not jump.
        const float step = (buttons & kShift) ? kFineBendStep : kCoarseBendStep;
        // At dy 40, going from 0.0025 to 0.0005 adds 0.08 to the base. The offset was 40 * 0.0025
        // = 0.1 and is now 0.08 + 40 * 0.0005, the same 0.1.
        dragBend_ += (bendStep_ - step) * dy * bendDirection_;
        bendStep_ = step;
        dragButtons_ = int32_t(buttons);
    }
    float v = dragBend_ + dy * bendStep_ * bendDirection_;
    // From 0.49 to 0.51 the bend snaps to the straight 0.5. Outside, the value is moved 0.01
    // towards the middle, so it leaves the band without a step: 0.48 becomes 0.49 and 0.52 becomes
    // 0.51.
    if (v >= 0.49f && v <= 0.51f)
        v = 0.5f;
    else
        v += v < 0.5f ? 0.01f : -0.01f;
    // A call at the same position, such as one where only the buttons changed, writes nothing to
    // the parameter.
    if (where.x != lastPoint_.x || where.y != lastPoint_.y) {
        if (edit.bend)
            edit.bend->setNormalizedAndNotify(v);
        lastPoint_ = where;
    }
    return kMouseEventHandled;
}

CMouseEventResult CFXImpulseEnvelope::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // Closes the edit opened in onMouseDown, while dragTarget_ still names its parameters. The
    // highlight is dropped too and returns with the next move over a target.
    if (dragTarget_ >= 0)
        endTargetEdit(dragTarget_);
    dragTarget_ = -1;
    hoverTarget_ = -1;
    setDirty(true);
    return kMouseEventHandled;
}

bool CFXImpulseEnvelope::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXImpulseEnvelope") == 0) || CControl::isTypeOf(className);
}

// ---- Picker ----------------------------------------------------------------------------------------

CImpulsePicker::CImpulsePicker(const CRect& rect, CFXImpulseEditor* owner, CBitmap* background, int32_t tag)
    : CView(rect), owner_(owner), picture_(background)
{
    setTag(tag);
    setTransparency(true);
    // The font is read once, so draw needs no skin lookup for it.
    const CSkinFile::font_item_t font = getSkinFile()->getFont("fx.insertfx.impulse.button.load.font");
    fontColour_ = font.color;
    fontSize_ = font.size;
    fontFace_ = font.face;
}

void CImpulsePicker::choose(const char* path)
{
    // A null or empty path, or a picker without an owner, is ignored.
    if (owner_ && path && *path)
        owner_->loadImpulseFile(path);
}

void CImpulsePicker::draw(CDrawContext* context)
{
    if (!context)
        return;
    const CSkinFile* skin = getSkinFile();
    const CRect r = getViewSize();
    if (!picture_) {
        // Each paint takes one step off the flash and stops at 0. The alpha stays at its limit
        // while flash_ is above it and then falls along with it.
        flash_ = std::max(0, flash_ - kFlashStep);
        CColor fill = skin->kDisplayColor3;
        fill.alpha = uint8_t(std::min(flash_, kFlashAlphaLimit));
        context->setFillColor(fill);
        context->drawRoundRect(CRect(std::floor(r.left) + 0.5, std::floor(r.top) + 0.5, std::floor(r.right) - 0.5,
                                     std::floor(r.bottom) - 0.5),
                               3.0f, kDrawFilled);
    } else {
        picture_->draw(context, r, CPoint(0.0, 0.0));
    }
    context->setLineWidth(1.0);
    context->setFrameColor(skin->kDisplayColor4);
    drawCornerBrackets(context, r, 7, 4);
    context->setFont(&kFontOswald, double(fontSize_), fontFace_);
    context->setFontColor(fontColour_);
    context->drawString("LOAD", r, true, kCenterText);
    // The flash fades by one step per paint.
    setDirty(flash_ > 0);
}

CMouseEventResult CImpulsePicker::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    flash_ = kFlashStart;
    setDirty(true);
    CFileSelector selector(getFrame());
    selector.setTitle(kDialogTitle);
    selector.addFileType(CFileSelector::file_type_t("Impulse Samples", 3, "wav", "aif", "aiff"));
    selector.addFileType(CFileSelector::file_type_t("All Files", 1, "*"));
    if (selector.run(1)) {
        std::vector<std::string> paths;
        selector.getSelectedPaths(paths);
        // Only the first path is used. A cancelled dialog or an empty selection leaves the current
        // impulse as it is.
        if (!paths.empty())
            choose(paths.front().c_str());
    }
    return kMouseEventNotHandled;
}

}  // namespace Merra
