/*
 * Draws a row of bands whose gains alternate above and below a centre line, and lets the mouse
 * drag the first and last one. Six parameters feed cached values; any change lays out all bands
 * again, filling both the plotter and the point list. Painting then turns frequency and gain into
 * pixels and places the handle rectangles, which the mouse code tests, so hit testing depends on
 * the last paint. Dragging runs the same mapping backwards into the parameters. Changes from other
 * threads only set bits in an atomic mask, which the GUI thread empties on idle or before
 * painting.
 */
#include "source/editor/fx/CMono2StereoDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CFXGenericEditor.h"

namespace Merra {

namespace {

constexpr float kLowestFrequency = 8.0f;
constexpr float kHighestFrequency = 22050.0f;
// Natural logarithm of 1.02, the frequency ratio of one axis step.
constexpr float kLn102 = 0.019802609f;
// Places 8 Hz at offset 0 on an axis counted in steps of 2 % from 10 Hz.
constexpr float kAxisBelowTen = 11.268391f;
// A gain of this many dB reaches the plot's top or bottom edge.
constexpr float kEdgeGain = 7.0f;
constexpr double kHandleHalf = 6.0;

struct Mono2StereoGridLine {
    float frequency;
    const char* label;
};

const Mono2StereoGridLine kMono2StereoGrid[] = {
    {16.0f, "16"},   {32.0f, "32"},   {64.0f, "64"},   {125.0f, "125"}, {250.0f, "250"},  {500.0f, "500"},
    {1000.0f, "1k"}, {2000.0f, "2k"}, {4000.0f, "4k"}, {8000.0f, "8k"}, {16000.0f, "16k"},
};

bool pointInsideClosed(const CRect& r, const CPoint& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

}  // namespace

void* CMono2StereoDisplay::CInfo::build()
{
    object = new CMono2StereoDisplay(*this);
    return object;
}

CMono2StereoDisplay::CMono2StereoDisplay(const CInfo& info)
    : CControl(info.rect, nullptr, info.listener, 0),
      parameters_(info.parameters),
      plotWidth_(float(info.rect.getWidth())),
      plotHeight_(float(info.rect.getHeight())),
      plotRect_(info.rect)
{
    setTransparency(true);
    handles_[0].frequency = parameters_[kStartFrequency];
    handles_[0].gain = parameters_[kStartGain];
    handles_[1].frequency = parameters_[kEndFrequency];
    handles_[1].gain = parameters_[kEndGain];
    plotter_.setMinFrequency(kLowestFrequency);
    plotter_.setMaxFrequency(kHighestFrequency);
    plotter_.setBandCount(bandCount_);
    plotter_.setRange(6.0f);
    plotter_.setDisplayMode(0);
    // Until attached, the defaults' layout rather than ten bands at 0 Hz.
    layOutBands();
    // layOutBands marks the view dirty, so the flag is cleared after it.
    setDirty(false);
}

CMono2StereoDisplay::CMono2StereoDisplay(const CMono2StereoDisplay& other)
    : CControl(other),
      Ostra::ParameterChangeListener(other),
      parameters_(other.parameters_),
      plotWidth_(other.plotWidth_),
      plotHeight_(other.plotHeight_),
      plotRect_(other.plotRect_),
      axisTop_(other.axisTop_),
      endFrequency_(other.endFrequency_),
      startFrequency_(other.startFrequency_),
      bandCount_(other.bandCount_),
      endGain_(other.endGain_),
      startGain_(other.startGain_),
      overlap_(other.overlap_),
      points_(other.points_),
      handles_(other.handles_),
      lastMouse_(other.lastMouse_),
      grabOffset_(other.grabOffset_),
      plotter_(other.plotter_),
      pending_(other.pending_.load(std::memory_order_acquire))
{
    // The copy's handle references point into its own handles.
    if (other.activeHandle_)
        activeHandle_ = &handles_[size_t(other.activeHandle_ - other.handles_.data())];
    if (other.hoveredHandle_)
        hoveredHandle_ = &handles_[size_t(other.hoveredHandle_ - other.handles_.data())];
    std::memcpy(hintText_, other.hintText_, sizeof(hintText_));
}

// Finds which of the six slots holds this parameter, or -1 for null and foreign ones. Both sides
// are compared as interface pointers, since the cast may change the address. Empty slots are
// skipped, and the first match wins.
int32_t CMono2StereoDisplay::roleOf(const Ostra::IPluginParameter* parameter) const
{
    if (!parameter)
        return -1;
    for (int32_t role = 0; role < kNumParameters; ++role)
        if (parameters_[size_t(role)] && static_cast<const Ostra::IPluginParameter*>(parameters_[size_t(role)]) == parameter)
            return role;
    return -1;
}

// Counts 2 % steps up from 8 Hz and scales them to the plot width. On a 400-pixel plot 1000 Hz is
// 232.55 + 11.27 = 243.8 steps of about 400, so it lands near x = 243.8. Frequencies above the top
// are capped; those below 8 Hz give a negative offset. onMouseMoved holds the inverse, so the two
// must change together.
float CMono2StereoDisplay::axisOffset(float frequency) const
{
    return plotWidth_ / (axisTop_ + kAxisBelowTen) *
           (std::log(0.1f * std::min(frequency, kHighestFrequency)) / kLn102 + kAxisBelowTen);
}

bool CMono2StereoDisplay::attached(CView* parent)
{
    const bool result = CControl::attached(parent);
    if (!result)
        return result;
    for (Ostra::ParameterProperty* parameter : parameters_)
        registerForParameter(parameter);
    // Values are read only after every registration, so a change made in between is not missed.
    for (Ostra::ParameterProperty* parameter : parameters_)
        updateFromParameter(parameter);
    return result;
}

bool CMono2StereoDisplay::removed(CView* parent)
{
    // Done before CControl::removed, while the frame can still be reached.
    if (parent && getFrame())
        for (Ostra::ParameterProperty* parameter : parameters_)
            unregisterForParameter(parameter);
    activeHandle_ = nullptr;
    hoveredHandle_ = nullptr;
    return CControl::removed(parent);
}

void CMono2StereoDisplay::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (CFXGenericEditor::isOffGuiThread()) {
        // Host automation and preset loads: the bands and the plotter belong to the GUI thread.
        const int32_t role = roleOf(parameter);
        // One bit per role, for example 1u << 2 = 4 for the start gain; null or foreign parameters
        // use bit 6, which asks for a new layout alone. Repeated changes merge into one bit,
        // because the value itself is read later.
        pending_.fetch_or(role >= 0 ? 1u << role : 1u << kNumParameters, std::memory_order_release);
        return;
    }
    updateBands(parameter);
}

void CMono2StereoDisplay::parameterChanged(Ostra::ParameterProperty* property)
{
    if (roleOf(property) >= 0)
        updateFromParameter(property);
}

void CMono2StereoDisplay::takePendingChanges()
{
    // Taking and clearing the mask in one step, before any value is read, means a change that
    // arrives meanwhile sets its bit again for the next pass.
    const uint32_t bits = pending_.exchange(0, std::memory_order_acq_rel);
    if (!bits)
        return;
    for (int32_t role = 0; role < kNumParameters; ++role)
        if (bits & (1u << role))
            updateBands(parameters_[size_t(role)]);
    if (bits & (1u << kNumParameters))
        updateBands(nullptr);
}

CMessageResult CMono2StereoDisplay::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::kOnEditorIdle)
        takePendingChanges();
    return CControl::notify(sender, message);
}

void CMono2StereoDisplay::updateBands(Ostra::IPluginParameter* parameter)
{
    const int32_t role = roleOf(parameter);
    if (role >= 0) {
        Ostra::ParameterProperty* property = parameters_[size_t(role)];
        switch (role) {
        case kOrder: bandCount_ = property->getIntValue(); break;
        case kStartFrequency: startFrequency_ = property->getValue(); break;
        case kStartGain: startGain_ = property->getValue(); break;
        case kEndFrequency: endFrequency_ = property->getValue(); break;
        case kEndGain: endGain_ = property->getValue(); break;
        case kOverlap: overlap_ = property->getValue(); break;
        default: break;
        }
    }
    layOutBands();
}

// Rebuilds every band from the cached values; the screen positions in points_ are left to draw.
// The count is clamped here and again in draw, since bandCount_ keeps the raw parameter value.
// With one band, steps stays 1 to avoid dividing by zero, and both handles end up on that band.
void CMono2StereoDisplay::layOutBands()
{
    // The display holds 13 points; a single band sits at position 1 with the start gain.
    const int32_t count = std::clamp(bandCount_, 1, kMaxBands);
    const float steps = float(std::max(count - 1, 1));
    plotter_.setBandCount(count);
    const float span = endFrequency_ - startFrequency_;
    // With the defaults, a span of 900 Hz over 9 steps gives 0.0408 * 6.283 / 9 + 0.2, about
    // 0.228. An end frequency below the start makes the first term negative, hence the lower limit
    // that follows.
    float width = float((span / kHighestFrequency) * 2.0 * M_PI * overlap_ / steps + 0.2);
    if (width < 0.001f)
        width = 0.001f;
    for (int32_t i = 0; i < count; ++i) {
        const float position = span != 0.0f && count > 1 ? float(i) / steps : 1.0f;
        // The exponent crowds the bands towards the start frequency: from 100 to 1000 Hz, band 5
        // of 0 to 9 has position 0.556 and falls at about 347 Hz instead of 600.
        const float frequency = startFrequency_ + std::pow(position, 2.2f) * span;
        const float magnitude = startGain_ + (endGain_ - startGain_) * float(i) / steps;
        // Even bands go up, odd ones down: gains from 2 to 6 over five bands become 2, -3, 4, -5,
        // 6.
        const float gain = (i % 2 == 0) ? magnitude : -magnitude;
        plotter_.setBandFrequency(i, frequency);
        plotter_.setBandGain(i, gain);
        plotter_.setBandQ(i, width);
        points_[size_t(i)].frequency = frequency;
        points_[size_t(i)].gain = gain;
    }
    setDirty(true);
}

void CMono2StereoDisplay::draw(CDrawContext* context)
{
    // Comes first because it may change the band count and points used below. It can also mark the
    // view dirty, which the end of this method clears.
    takePendingChanges();
    if (!context) {
        setDirty(false);
        return;
    }
    CSkinFile* skin = getSkinFile();
    const CRect clip = context->getClipRectLocal();
    const double left = plotRect_.left;
    const double top = plotRect_.top;
    const double bottom = plotRect_.bottom;

    context->setFont(&standardFont, 9.0, 0);
    context->setFontColor(skin->kDisplayTextColorDARK);
    context->setLineWidth(1.0);
    context->setFrameColor(skin->kDisplayColor1);

    const int32_t h = int32_t(plotHeight_);
    for (const Mono2StereoGridLine& line : kMono2StereoGrid) {
        // The half pixel centres the thin line on a pixel column; the lines end 10 pixels above
        // the bottom to leave room for the labels.
        const double gx = left + std::floor(axisOffset(line.frequency)) + 0.5;
        context->drawLine(gx, top, gx, top + double(h) - 10.0);
        const double w = context->getStringWidth(line.label);
        context->drawString(line.label,
                            CRect(gx - (w / 2.0 + 4.0), top + std::floor(double(h) - 10.0) + 0.5,
                                  gx + (w / 2.0 + 4.0), bottom),
                            true, kCenterText);
    }

    const int32_t half = int32_t((bottom - top) / 2.0);
    const double step = double(half) / 4.0;
    char label[16];
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t o = int32_t(step * double(k));
        // The centre line is drawn once; the others come in mirrored pairs, L above and R below. A
        // half height of 80 puts them 20, 40 and 60 pixels from the centre.
        for (int32_t side = 0; side < (k > 0 ? 2 : 1); ++side) {
            const double y = top + std::floor(double(side == 0 ? half - o : half + o)) + 0.5;
            context->drawLine(left + 25.0, y, left + double(plotWidth_), y);
            std::snprintf(label, sizeof(label), side == 0 ? "+%idB L" : "+%idB R", 2 * k);
            context->drawString(label, CRect(left + 2.5, y - 6.0, left + 60.5, y + 6.0), true, kLeftText);
        }
    }

    context->drawRect(CRect(left + 0.5, top + 0.5, left + std::floor(plotWidth_) - 0.5, top + std::floor(plotHeight_) - 0.5),
                      kDrawStroked);

    const int32_t count = std::clamp(bandCount_, 1, kMaxBands);
    for (int32_t i = 0; i < count; ++i) {
        BandPoint& point = points_[size_t(i)];
        point.x = left + double(axisOffset(point.frequency));
        // Screen y grows downwards, so a positive gain needs a negative offset. On a plot 140
        // pixels high, 3.5 dB gives 70 * -0.5 = -35, pushed half a pixel outwards to -35.5, and y
        // is 34.5 below the top.
        double r = double(plotHeight_ / 2.0f) * double(-point.gain / kEdgeGain);
        r = double(float(r > 0.0 ? r + 0.5 : r - 0.5));
        point.y = top + double(plotHeight_) / 2.0 + r;
    }

    CColor curveFill = skin->kDisplayTextColor;
    curveFill.alpha = 60;
    context->setFrameColor(skin->kDisplayTextColor);
    context->setFillColor(curveFill);
    context->setLineWidth(2.0);
    // The curve may not leave the plot, nor the area the caller allowed; the caller's clip is put
    // back after the handles.
    CRect plotClip = plotRect_;
    plotClip.bound(clip);
    context->setClipRect(plotClip);
    plotter_.computeCurve(context, plotRect_);

    CRect handleClip = getViewSize();
    handleClip.bound(clip);
    context->setClipRect(handleClip);
    context->setFillColor(skin->kDisplayTextColor);
    const CRect& size = getViewSize();
    auto placeHandle = [&](BandHandle& handle, const BandPoint& point) {
        // A band outside the view does not move its handle: the rectangle keeps its last visible
        // place and is still drawn and hit there.
        const bool inside = point.x >= size.left && point.x < size.right && point.y >= size.top && point.y < size.bottom;
        if (inside)
            handle.hit = CRect(point.x - kHandleHalf, point.y - kHandleHalf, point.x + kHandleHalf, point.y + kHandleHalf);
    };
    placeHandle(handles_[0], points_[0]);
    placeHandle(handles_[1], points_[size_t(count - 1)]);
    handles_[0].rightSide = false;
    // The last band points down when its index is odd, for example band 9 of ten. onMouseMoved
    // needs this to undo the sign.
    handles_[1].rightSide = ((count - 1) % 2) == 1;
    for (const BandHandle& handle : handles_)
        context->drawEllipse(handle.hit, kDrawFilled);

    context->setClipRect(clip);
    setDirty(false);
}

// When the rectangles overlap, the start handle wins because it is tested first.
CMono2StereoDisplay::BandHandle* CMono2StereoDisplay::handleAt(const CPoint& where)
{
    for (BandHandle& handle : handles_)
        if (pointInsideClosed(handle.hit, where))
            return &handle;
    return nullptr;
}

CMouseEventResult CMono2StereoDisplay::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    BandHandle* handle = handleAt(where);
    if (!handle)
        return kMouseEventNotHandled;
    activeHandle_ = handle;
    // Opens an edit on both parameters, since a drag changes both; onMouseUp closes them.
    beginEditParam(handle->frequency);
    beginEditParam(handle->gain);
    CPoint centre;
    handle->hit.getCenter(centre);
    // Keeps the handle from jumping to the pointer: centre 100 pressed at 103 stores -3, so moving
    // to 113 puts the centre at 110.
    grabOffset_ = CPoint(centre.x - where.x, centre.y - where.y);
    lastMouse_ = where;
    return kMouseEventHandled;
}

CMouseEventResult CMono2StereoDisplay::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    const bool moved = where.x != lastMouse_.x || where.y != lastMouse_.y;
    if ((buttons & kLButton) && moved && activeHandle_) {
        const float x = float(where.x + grabOffset_.x - plotRect_.left);
        const float y = float(where.y + grabOffset_.y - plotRect_.top);
        BandHandle* handle = activeHandle_;
        if (handle->frequency)
            handle->frequency->setValue(kLowestFrequency *
                                        std::pow(1.02f, x * (axisTop_ + kAxisBelowTen) / plotWidth_));
        const float half = plotHeight_ / 2.0f;
        // Inverse of the mapping in draw, without its half-pixel push: with half = 70, y = 35
        // gives 35 * 0.1 = 3.5 dB. For a right-side handle y = 105 gives -3.5, which is negated
        // because the parameter holds the gain before the alternating sign.
        float gain = (half - y) * (kEdgeGain / half);
        if (handle->rightSide)
            gain = -gain;
        if (handle->gain)
            handle->gain->setValue(gain);
        // Reads the values back from the parameters, so the layout follows what they hold after
        // setValue. The listener and other views are told after that.
        updateFromParameter(handle->frequency);
        updateFromParameter(handle->gain);
        performEditParam(handle->frequency);
        performEditParam(handle->gain);
        // Other views of the two parameters follow.
        notifyParameterChanged(handle->frequency);
        notifyParameterChanged(handle->gain);
        hoveredHandle_ = activeHandle_;
        lastMouse_ = where;
        showHandleHint();
        return kMouseEventHandled;
    }
    if (BandHandle* handle = handleAt(where)) {
        hoveredHandle_ = handle;
        showHandleHint();
        return kMouseEventHandled;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CMono2StereoDisplay::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (activeHandle_) {
        endEditParam(activeHandle_->frequency);
        endEditParam(activeHandle_->gain);
    }
    activeHandle_ = nullptr;
    return kMouseEventHandled;
}

void CMono2StereoDisplay::showHandleHint()
{
    // Cleared first, so without a hovered handle the frame receives an empty hint.
    hintText_[0] = 0;
    if (hoveredHandle_)
        Ostra::formatParameterReadout(hoveredHandle_->frequency, hoveredHandle_->gain, hintText_);
    if (CFrame* frame = getFrame())
        frame->setHintText(hintText_);
}

bool CMono2StereoDisplay::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CMono2StereoDisplay") == 0) || CControl::isTypeOf(className);
}

}  // namespace Merra
