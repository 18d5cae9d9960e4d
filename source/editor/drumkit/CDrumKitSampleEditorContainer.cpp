/*
 * Shows and edits the sample of one drum slot: waveform with start and end markers, volume
 * envelope, dials, text fields and voice mode. The page builds its controls once, for slot 0, and
 * records those backed by a parameter in bound_. After that setDrumSlot is the one path for
 * changing slots: it rebinds those controls and hands the new slot to the envelope and the
 * waveform display. The display keeps its own parameter registrations and cached values, and
 * writes marker drags back to the parameters. Notifications and file drops also end in a refresh
 * of the current slot.
 */
#include "source/editor/drumkit/CDrumKitSampleEditorContainer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <tuple>

#include "CORE/PathUtils.h"
#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_HostRegionDrag.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CWaveRenderer.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/drumkit/CDrumKitSlotView.h"
#include "source/editor/drumkit/DrumKitNotifications.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

namespace {

constexpr int32_t kDrumKitModule = 4;
constexpr int32_t kVoiceModeTag = 0x64736D64;  // 'dsmd'
// Sample frames per millisecond at 44.1 kHz; draw uses it to turn a delay into a position in the
// waveform.
constexpr double kSamplesPerMs = 44.1;
// The order matters: the menu index is what valueChanged passes on as the slot's voice mode, 0 for
// the first entry and 1 for the second.
const char* const kVoiceModes[] = {"MONOPHONE", "POLYPHONE"};

// The pitch ratio as the engine's note table computes it.
double pitchRatio(double semitones)
{
    // The constant parts cancel out, leaving 2^(semitones / 12): 0 gives 1, 12 gives 2 and -12
    // gives 0.5.
    return (13.75 * std::pow(2.0, (191.0 + semitones) / 12.0)) / (13.75 * std::pow(2.0, 191.0 / 12.0));
}

// The value in the parameter's own units instead of 0 to 1; a missing parameter reads as 0.
double plainOf(Ostra::IPluginParameter* parameter)
{
    return parameter ? parameter->fromNormalized(parameter->getNormalized()) : 0.0;
}

void styleField(CParamDisplay* field, const CSkinFile::textbox_item_t& item)
{
    field->setTransparency(true);
    field->setFont(&kFontOswald, int32_t(item.font.size));
    field->setFontColor(item.font.color);
    field->setTextFace(item.font.face);
}

}  // namespace

// ---- Layout -------------------------------------------------------------------------------------

const DrumSampleEditorLayout& readDrumSampleEditorLayout()
{
    // One shared object, filled again on each call while a skin exists. The references handed out
    // all see the latest values; without a skin they keep what was read before, or the defaults.
    static DrumSampleEditorLayout layout;
    CSkinFile* skin = getSkinFile();
    if (!skin)
        return layout;
    DrumSampleEditorLayout& l = layout;
    l.container_pos = skin->getRect("editor.drumsample.container.pos");
    // A missing key leaves the path empty, which the page's constructor takes as having no
    // background.
    l.container_bitmap_path = skin->hasKey("editor.drumsample.container.bitmap_path")
                                  ? skin->getString("editor.drumsample.container.bitmap_path")
                                  : std::string();
    l.title_pos = skin->getRect("editor.drumsample.display.title_pos");
    l.display_pos = skin->getRect("editor.drumsample.display.pos");
    l.inset_y = skin->getInt("editor.drumsample.display.inset_y");
    l.inset_y2 = skin->getInt("editor.drumsample.display.inset_y2");
    l.scope_color = skin->getColor("editor.drumsample.display.scope_color");
    // Pairs each skin key with the field it fills, so a new dial needs an entry here and another
    // in the page's own dial table.
    const std::pair<const char*, CSkinFile::dialinfo_item_t*> dials[] = {
        {"editor.drumsample.dials.volume", &l.dial_volume}, {"editor.drumsample.dials.pitch", &l.dial_pitch},
        {"editor.drumsample.dials.pan", &l.dial_pan},       {"editor.drumsample.dials.spike", &l.dial_spike},
        {"editor.drumsample.dials.delay", &l.dial_delay},   {"editor.drumsample.dials.lpf", &l.dial_lpf},
        {"editor.drumsample.dials.hpf", &l.dial_hpf}};
    for (const auto& [key, item] : dials)
        *item = skin->getDialInfo(key);
    const std::pair<const char*, CSkinFile::textbox_item_t*> boxes[] = {
        {"editor.drumsample.textbox.mode_val", &l.mode_val},   {"editor.drumsample.textbox.gain_val", &l.gain_val},
        {"editor.drumsample.textbox.start_val", &l.start_val}, {"editor.drumsample.textbox.end_val", &l.end_val},
        {"editor.drumsample.textbox.mode_lbl", &l.mode_lbl},   {"editor.drumsample.textbox.gain_lbl", &l.gain_lbl},
        {"editor.drumsample.textbox.start_lbl", &l.start_lbl}, {"editor.drumsample.textbox.end_lbl", &l.end_lbl}};
    for (const auto& [key, item] : boxes)
        *item = skin->getTextBox(key);
    l.labels = skin->getLabelItem("editor.drumsample.labels");
    return layout;
}

// ---- Sample display -----------------------------------------------------------------------------

CDrumKitSampleDisplay::CDrumKitSampleDisplay(const CRect& size, CFrame* frame, CQuorvel* core,
                                             CDrumKitSampleEditorContainer* page, int32_t insetTop, int32_t insetBottom,
                                             const CColor& scopeColour)
    : CView(size, frame),
      core_(core),
      page_(page),
      renderer_(std::make_unique<CWaveRenderer>(int32_t(std::max(1.0, size.getWidth())), CWaveRenderer::kOutline))
{
    renderer_->colour = scopeColour;
    // Only the waveform is inset. Markers and mouse positions use the full view, so both share the
    // same left edge and width.
    waveRect_ = size;
    waveRect_.top += insetTop;
    waveRect_.bottom -= insetBottom;
    setTransparency(true);
}

CDrumKitSampleDisplay::~CDrumKitSampleDisplay() = default;

void CDrumKitSampleDisplay::readSample() { frames_ = readDrumSlotSample(core_, slot_, *renderer_, getFrame()); }

// Clearing each pointer after unregistering makes a second call harmless; setSlot and removed both
// come through here.
void CDrumKitSampleDisplay::unbind()
{
    for (Ostra::IPluginParameter** p : {&startParam_, &endParam_, &pitchParam_, &delayParam_}) {
        if (*p)
            unregisterForParameter(*p);
        *p = nullptr;
    }
}

// The old slot's parameters must be let go before the pointers are overwritten, or the display
// would stay registered with parameters it can no longer name.
void CDrumKitSampleDisplay::setSlot(int32_t slot)
{
    slot_ = slot;
    readSample();
    setDirty(true);
    unbind();
    if (core_) {
        startParam_ = core_->getModuleParameter(kDrumKitModule, slot, kParamStart);
        endParam_ = core_->getModuleParameter(kDrumKitModule, slot, kParamEnd);
        pitchParam_ = core_->getModuleParameter(kDrumKitModule, slot, kParamPitch);
        delayParam_ = core_->getModuleParameter(kDrumKitModule, slot, kParamDelay);
    }
    for (Ostra::IPluginParameter* p : {startParam_, endParam_, pitchParam_, delayParam_})
        if (p)
            registerForParameter(p);
    // The pitch before the delay: the waveform's offset must use this slot's pitch.
    for (Ostra::IPluginParameter* p : {pitchParam_, delayParam_, startParam_, endParam_})
        if (p)
            updateFromParameter(p);
}

// Finds out which value changed by comparing pointers, so a parameter of a slot shown earlier
// matches none of them. Start and end are kept normalized, delay and pitch in their own units.
void CDrumKitSampleDisplay::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter) {
        return;
    } else if (parameter == startParam_) {
        start_ = parameter->getNormalized();
    } else if (parameter == endParam_) {
        end_ = parameter->getNormalized();
    } else if (parameter == delayParam_) {
        delay_ = plainOf(parameter);
        // A positive delay shifts the waveform, stretched by the pitch ratio: 100 ms at 12
        // semitones becomes 200. A negative one leaves it in place, and draw marks it with a green
        // line instead.
        renderer_->setOffsetMs(delay_ > 0.0 ? float(delay_ * pitchRatio(pitch_)) : 0.0f, false);
        readSample();
    } else if (parameter == pitchParam_) {
        pitch_ = plainOf(parameter);
    }
    setDirty(true);
}

// Unregisters before the base class detaches the view, so no parameter change reaches a display
// that has left its parent.
bool CDrumKitSampleDisplay::removed(CView* parent)
{
    unbind();
    return CView::removed(parent);
}

// Rounds down to a whole frame first and to a whole pixel after. With the left edge at 10, a width
// of 200, 1000 frames and a start of 0.25, frame 250 lands at x 60. An empty slot gives the left
// edge.
double CDrumKitSampleDisplay::startX() const
{
    const CRect& r = getViewSize();
    if (frames_ <= 0)
        return r.left;
    const double f = double(frames_);
    return std::trunc(r.left + double(int64_t(f * start_)) * r.getWidth() / f);
}

// The same mapping for the end: 1.0 falls on the view's right edge. Without frames it also gives
// the left edge, so both markers then coincide.
double CDrumKitSampleDisplay::endX() const
{
    const CRect& r = getViewSize();
    if (frames_ <= 0)
        return r.left;
    const double f = double(frames_);
    return std::trunc(r.left + r.getWidth() * double(int64_t(f * end_)) / f);
}

// A marker can be grabbed less than 4 pixels either side of its line or anywhere in its label. The
// start is tested first and wins where both match. The label boxes are those of the last draw.
int32_t CDrumKitSampleDisplay::hitTest(const CPoint& where) const
{
    if (std::abs(int32_t(where.x - startX())) < 4 || startLabel_.pointInside(where))
        return kDrumMarkerStart;
    if (std::abs(int32_t(where.x - endX())) < 4 || endLabel_.pointInside(where))
        return kDrumMarkerEnd;
    return kDrumMarkerNone;
}

void CDrumKitSampleDisplay::draw(CDrawContext* context)
{
    const CRect& r = getViewSize();
    CSkinFile* skin = getSkinFile();
    const CColor labelColour = skin ? skin->kDisplayColor5 : CColor(255, 255, 255, 255);
    renderer_->draw(context, waveRect_);

    context->setFont(&kFontOswald, 11, 0);
    context->setFontColor(labelColour);
    CColor boxColour = labelColour;
    boxColour.alpha = 20;
    const CColor white(255, 255, 255, 255);
    const auto drawMarker = [&](double lineX, bool highlighted, const CRect& box, const char* text) {
        context->setFrameColor(white);
        context->setLineWidth(highlighted ? 2.0 : 0.5);
        context->drawLine(lineX, r.top, lineX, r.bottom);
        context->setFillColor(boxColour);
        context->drawRect(box, kDrawFilled);
        context->drawString(text, box, true, kCenterText);
    };
    // The label boxes go into members because hitTest needs them after drawing. They are worked
    // out anew on each draw from the current start and end.
    const double sx = startX(), ex = endX();
    // The start label's left edge and the end label's right edge sit on their lines.
    startLabel_ = CRect(sx, r.top, sx + kLabelWidth, r.top + kLabelHeight);
    // Near the right edge the label would stick out of the view, so it is pushed back and no
    // longer begins on its line.
    startLabel_.moveInside(r);
    endLabel_ = CRect(ex - kLabelWidth, r.top, ex, r.top + kLabelHeight);
    endLabel_.moveInside(r);
    // Markers closer than the two labels' width (both at the left edge on an empty slot) would
    // draw the labels over each other: the end label takes the row below.
    if (endLabel_.left < startLabel_.right && startLabel_.left < endLabel_.right) {
        endLabel_.offset(CPoint(0, kLabelHeight));
        endLabel_.moveInside(r);
    }
    // The half pixels point inwards, so a start at 0 and an end at 1 still have their lines within
    // the view.
    drawMarker(sx + 0.5, highlighted_ == kDrumMarkerStart, startLabel_, "Start");
    drawMarker(ex - 0.5, highlighted_ == kDrumMarkerEnd, endLabel_, "End");

    // A negative delay marks a point inside the sample. At pitch 0, -100 ms is 4410 frames; with
    // 44100 frames across 200 pixels the line stands about 20 pixels from the left edge. A higher
    // pitch moves it further right, since more frames pass in the same time.
    if (delay_ < 0.0) {
        double x = 0.0;
        if (frames_ > 0)
            x = r.getWidth() * double(int64_t(-delay_ * pitchRatio(pitch_) * kSamplesPerMs)) / double(frames_);
        const double lineX = 0.5 + std::trunc(r.left + x);
        context->setFrameColor(CColor(0, 255, 0, 255));
        context->setLineWidth(1.5);
        context->drawLine(lineX, r.top, lineX, r.bottom);
    }
    setDirty(false);
}

// Keeps the start at or before the end: with the end at 0.6, a start dragged to 0.8 stops at 0.6.
// Whatever is not the start marker counts as the end, so callers must sort out kDrumMarkerNone
// first.
void CDrumKitSampleDisplay::setMarker(int32_t marker, double value)
{
    Ostra::IPluginParameter* parameter = marker == kDrumMarkerStart ? startParam_ : endParam_;
    if (!parameter)
        return;
    const double v = marker == kDrumMarkerStart ? std::max(0.0, std::min(value, end_))
                                                : std::min(1.0, std::max(value, start_));
    parameter->setNormalized(v, 4);
    // Updates the cached position at once, so the next mouse move is limited against the new
    // value.
    updateFromParameter(parameter);
}

// Only remembers what was hit. The parameter stays unchanged until the mouse moves with a button
// held.
CMouseEventResult CDrumKitSampleDisplay::onMouseDown(CPoint& where, const CButtonState& /*buttons*/)
{
    grabbed_ = hitTest(where);
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CDrumKitSampleDisplay::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (buttons & (kLButton | kMButton | kRButton)) {
        // During a drag the highlight follows the grabbed marker, even when the pointer has moved
        // away from it.
        highlighted_ = grabbed_;
        if (grabbed_ != kDrumMarkerNone) {
            const CRect& r = getViewSize();
            const double w = r.getWidth();
            double v = w > 0.0 ? std::clamp(where.x - r.left, 0.0, w) / w : 0.0;
            // Snaps down to a frame boundary: with 10 frames, 0.37 becomes frame 3 and so 0.3. An
            // empty slot always yields 0, which avoids dividing by zero.
            v = frames_ < 1 ? 0.0 : double(int64_t(double(frames_) * v)) / double(frames_);
            setMarker(grabbed_, v);
        }
    } else {
        highlighted_ = hitTest(where);
    }
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CDrumKitSampleDisplay::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    grabbed_ = kDrumMarkerNone;
    setDirty(true);
    return kMouseEventHandled;
}

// ---- Envelope, fields and menu ----------------------------------------------------------------

bool CDKEnvelopeDisplay::isTypeOf(const char* className) const
{
    const std::string_view name(className);
    return name == "CDKEnvelopeDisplay" || CNPointEnvelopeDisplay::isTypeOf(className);
}

// Ignores the requested zoom and stays at 1, so a zoom request cannot change the curve's time
// scale under the waveform.
void CDKEnvelopeDisplay::setTimeZoom(float /*zoom*/) { CNPointEnvelopeDisplay::setTimeZoom(1.0f); }

namespace {

// Shared by the text fields and the voice mode menu so that both get the same brackets; without a
// skin they are white.
void drawFieldFrame(CDrawContext* context, const CRect& rect)
{
    CSkinFile* skin = getSkinFile();
    context->setFrameColor(skin ? skin->kDisplayColor4 : CColor(255, 255, 255, 255));
    context->setLineWidth(1.0);
    drawCornerBrackets(context, rect, 7, 4);
}

}  // namespace

// The frame comes first, so the text is painted over it.
void CDisplayTextEdit::draw(CDrawContext* context)
{
    drawFieldFrame(context, getViewSize());
    Merra_TextEditModable::draw(context);
}

bool CDKGainEdit::isTypeOf(const char* className) const
{
    const std::string_view name(className);
    return name == "CDKGainEdit" || Merra_TextEditModable::isTypeOf(className);
}

float CDKGainEdit::bounceValue()
{
    if (Ostra::IPluginParameter* parameter = getParameter()) {
        const double lo = parameter->fromNormalized(0.0);
        const double hi = parameter->fromNormalized(1.0);
        const double range = hi - lo;
        // A parameter whose two ends coincide has no steps, and the division below would be by
        // zero.
        if (range != 0.0) {
            const double v = getValue();
            const double steps = std::trunc(v * range * 2.0 + 0.002);
            setValue(float(steps * 0.5 / range));
        }
    }
    return CDisplayTextEdit::bounceValue();
}

void CDisplayOptionMenu::draw(CDrawContext* context)
{
    drawFieldFrame(context, getViewSize());
    CCustomOptionMenu::draw(context);
}

// ---- Page ---------------------------------------------------------------------------------------

CDrumKitSampleEditorContainer::CDrumKitSampleEditorContainer(const CRect& size, CFrame* frame, CQuorvel* core)
    : CEditorOverlay(size, frame, true), core_(core)
{
    const DrumSampleEditorLayout& layout = readDrumSampleEditorLayout();
    addView(createLabelLayer(layout.labels, CRect(0, 0, size.getWidth(), size.getHeight())));
    if (!layout.container_bitmap_path.empty())
        setBackground(getCachedBitmap(layout.container_bitmap_path.c_str()));

    setHeaderSize(layout.title_pos);
    setHeaderFont(&kFontOswald, 12);
    if (CSkinFile* skin = getSkinFile())
        setHeaderFontColor(skin->kDisplayTextColor);

    display_ = new CDrumKitSampleDisplay(layout.display_pos, frame, core, this, layout.inset_y, layout.inset_y2,
                                         layout.scope_color);
    addView(display_);

    // The number is the parameter's index within the slot, which differs from the order on screen:
    // volume is 1 and pitch is 0.
    const std::pair<const CSkinFile::dialinfo_item_t*, int32_t> dials[] = {
        {&layout.dial_volume, 1}, {&layout.dial_pitch, 0}, {&layout.dial_pan, 2}, {&layout.dial_spike, 3},
        {&layout.dial_delay, 4},  {&layout.dial_lpf, 5},   {&layout.dial_hpf, 6}};
    for (const auto& [item, index] : dials) {
        // Bound to slot 0 for now; setDrumSlot exchanges the parameter later and the control
        // itself stays.
        const modable_knob_result_t built =
            createModableKnob(this, *item, core, slotParameter(0, index), nullptr, nullptr);
        BoundControl entry;
        entry.index = index;
        // An entry holds either the knob wrapper or the bare dial, never both. setDrumSlot and
        // getControlFor choose their path by which one is set.
        if (built.knob)
            entry.knob = built.knob;
        else
            entry.control = built.dial;
        // Nothing was created for this dial, so there is nothing to rebind later.
        if (!entry.knob && !entry.control)
            continue;
        // The delay dial catches at the middle of its travel, within a width of 0.03.
        if (index == 4)
            if (auto* knob = dynamic_cast<Merra_AnimKnob*>(built.dial)) {
                knob->setSnapValue(0.5f);
                knob->setSnapWidth(0.03f);
                knob->setSnapEnabled(true);
            }
        bound_.push_back(entry);
    }

    // The menu is not in bound_, as it has no parameter: setDrumSlot reads its state from the
    // drum-kit module and valueChanged writes it back.
    voiceMode_ = new CDisplayOptionMenu(layout.mode_val.pos, frame, this, kVoiceModes, 2);
    styleField(voiceMode_, layout.mode_val);
    voiceMode_->setTag(kVoiceModeTag);
    addView(voiceMode_);

    const std::pair<const CSkinFile::textbox_item_t*, const char*> labels[] = {
        {&layout.start_lbl, "START"}, {&layout.end_lbl, "END"}, {&layout.mode_lbl, "MODE"}, {&layout.gain_lbl, "GAIN"}};
    for (const auto& [item, text] : labels) {
        auto* label = new CDisplayTextLabel(item->pos, text);
        styleField(label, *item);
        addView(label);
    }

    const std::tuple<const CSkinFile::textbox_item_t*, int32_t, float> fields[] = {
        {&layout.start_val, 7, 10000.0f}, {&layout.end_val, 8, 10000.0f}, {&layout.gain_val, kParamGain, 400.0f}};
    for (const auto& [item, index, range] : fields) {
        Ostra::IPluginParameter* parameter = slotParameter(0, index);
        // Only the gain field needs the snapping to half units; start and end use the plain edit.
        CDisplayTextEdit* field = index == kParamGain
                                      ? new CDKGainEdit(item->pos, index, "", nullptr, 0, parameter)
                                      : new CDisplayTextEdit(item->pos, index, "", nullptr, 0, parameter);
        field->setFrame(frame);
        styleField(field, *item);
        if (index == kParamGain)
            field->setFormatMode(true);
        field->setDragEnabled(true);
        field->setDragRange(range);
        // No knob wrapper here, so setDrumSlot gives the parameter to the field directly.
        bound_.push_back(BoundControl{nullptr, field, index});
        addView(field);
    }

    // The same insets as the display's waveform rectangle, so that curve and waveform cover the
    // same area.
    CRect envelopeRect = layout.display_pos;
    envelopeRect.top += layout.inset_y;
    envelopeRect.bottom -= layout.inset_y2;
    CDrumKitModule* kit = core ? core->getDrumKitModule() : nullptr;
    envelope_ = new CDKEnvelopeDisplay(envelopeRect, frame, kit ? kit->getSlotEnvelope(0) : nullptr, nullptr, false);
    envelope_->lineWidth = 3.0f;
    // The waveform shows through: the curve is drawn over it, not filled.
    envelope_->fillCurve = false;
    envelope_->setTransparency(true);
    if (CSkinFile* skin = getSkinFile()) {
        envelope_->lineColour = skin->kDisplayTextColor;
        envelope_->handleColour = skin->kDisplayTextColor;
    }
    // Ten pixels more on each side, so that points on the edge of the curve can be reached from
    // outside too.
    envelope_->setMouseableArea(CRect(envelopeRect.left - 10, envelopeRect.top - 10, envelopeRect.right + 10,
                                      envelopeRect.bottom + 10));
    addView(envelope_);

    setDirty(true);
    setTitle("Drum Sample Editor");
    // Must come after all controls exist, because it fills them with the slot's values. It also
    // replaces the title set just above.
    setDrumSlot(0);
}

CDrumKitSampleEditorContainer::~CDrumKitSampleEditorContainer() = default;

bool CDrumKitSampleEditorContainer::isTypeOf(const char* className) const
{
    return std::string_view(className) == "CDrumKitSampleEditorContainer" || CViewContainer::isTypeOf(className);
}

Ostra::IPluginParameter* CDrumKitSampleEditorContainer::slotParameter(int32_t slot, int32_t index) const
{
    // The drum kit's slots are addressed as instances of the module.
    return core_ ? core_->getModuleParameter(kDrumKitModule, slot, index) : nullptr;
}

// For a wrapped knob this is the dial inside it. An index that was never bound gives null.
CControl* CDrumKitSampleEditorContainer::getControlFor(int32_t index) const
{
    for (const BoundControl& entry : bound_)
        if (entry.index == index)
            return entry.knob ? entry.knob->dial : entry.control;
    return nullptr;
}

// Never returns null, so callers can use the text without a check.
const char* CDrumKitSampleEditorContainer::getTitle() const
{
    const char* text = header ? header->getText() : nullptr;
    return text ? text : "";
}

// Also serves to reload the current slot, since nothing is skipped when the number stays the same.
// A slot out of range is clamped, so -1 shows slot 0.
void CDrumKitSampleEditorContainer::setDrumSlot(int32_t slot)
{
    slot_ = std::clamp(slot, 0, CDrumKitSlotView::kNumSlots - 1);
    for (const BoundControl& entry : bound_) {
        Ostra::IPluginParameter* parameter = slotParameter(slot_, entry.index);
        CControl* shown = entry.control;
        // The wrapper takes the parameter itself; its inner dial is only refreshed further down
        // and not bound separately.
        if (entry.knob) {
            entry.knob->setParameter(parameter);
            entry.knob->updateFromParameter(parameter);
            shown = entry.knob->dial;
        }
        if (shown) {
            if (!entry.knob)
                shown->setParameter(parameter);
            shown->updateFromParameter(parameter);
            if (auto* knob = dynamic_cast<Merra_AnimKnob*>(shown))
                knob->showValueNow();
        }
    }
    // Without a module the page still works: the menu falls back to the first mode and the
    // envelope view is given none.
    CDrumKitModule* kit = core_ ? core_->getDrumKitModule() : nullptr;
    if (voiceMode_)
        voiceMode_->setValue(kit && kit->getSlotVoiceMode(slot_) != 0 ? 1.0f : 0.0f);
    if (envelope_)
        envelope_->setEnvelope(kit ? kit->getSlotEnvelope(slot_) : nullptr);
    // The display exchanges its own registrations and reads the new slot's sample.
    if (display_)
        display_->setSlot(slot_);
    const std::string title = std::string("Drum-Kit Sample Editor: ") + CDrumKitModule::getDrumSlotName(slot_);
    setTitle(title.c_str());
    setDirty(true);
}

CMessageResult CDrumKitSampleEditorContainer::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::ShowDrumKitSampleEditor || message == Notify::DrumKitSlotChanged) {
        // Only a sender that can name its slot moves the page; from any other the message leaves
        // the slot as it is.
        if (auto* from = dynamic_cast<CDrumKitNotificationSender*>(sender))
            setDrumSlot(from->getSlotIndex());
    } else if (message == Notify::PresetChanged || message == Notify::DrumSamplesChanged) {
        // A preset or kit change can alter every value, so the whole slot is loaded again, but
        // only while the page is visible.
        if (isVisibleInHierarchy())
            setDrumSlot(slot_);
    } else if (message == Notify::OscSampleChanged) {
        // Only the audio has changed here, so the waveform is read again and the controls are left
        // alone.
        if (isVisibleInHierarchy() && display_)
            display_->setSlot(slot_);
    }
    return CViewContainer::notify(sender, message);
}

void CDrumKitSampleEditorContainer::valueChanged(CControl* control)
{
    // Other controls may report here too; their values travel through their parameters and need
    // nothing from the page.
    if (control != voiceMode_ || !voiceMode_)
        return;
    const int32_t index = voiceMode_->getCurrentIndex();
    if (CDrumKitModule* kit = core_ ? core_->getDrumKitModule() : nullptr)
        kit->setSlotVoiceMode(slot_, index != 0 ? 1 : 0);
    // Goes out through the frame so that the drum-kit panel can repeat the mode on its other
    // selected slots.
    if (CFrame* frame = getFrame())
        frame->notify(this, index != 0 ? Notify::DrumSlotVoiceModePoly : Notify::DrumSlotVoiceModeMono);
}

bool CDrumKitSampleEditorContainer::onDrop(CDragContainer* drag, const CPoint& where)
{
    // A drop with none of the accepted extensions is left to the base class.
    if (!drag || !CDragContainer::matchFileExtension(drag, kDropExtensions, false, false) || slot_ < 0)
        return CViewContainer::onDrop(drag, where);
    int32_t size = 0, type = 0;
    if (void* item = drag->first(size, type)) {
        std::string path(static_cast<const char*>(item), size_t(std::max(size, 0)));
        // The item's size may include the terminating zero or padding; the path is cut at the
        // first zero. Seven bytes holding "a.wav" and two zeros leave five characters.
        path.resize(std::strlen(path.c_str()));
        bool usable = type == kDragFilePath || type == kDragInternalText;
        // Dragged text can describe a region from the host, in which case the file it names is
        // used. Any other text is tried as a path, and the extension test below decides.
        if (type == kDragText) {
            std::string regionFile;
            if (parseHostRegionDrag(path.c_str(), regionFile, nullptr, nullptr))
                path = regionFile;
            usable = true;
        }
        CDrumKitModule* kit = core_ ? core_->getDrumKitModule() : nullptr;
        if (usable && kit && !path.empty() && Core::has_extension(path.c_str(), "wav|aif|aiff"))
            kit->loadDroppedFile(slot_, path.c_str());
    }
    // Sent for every accepted drop, whether or not a file was loaded.
    if (CFrame* frame = getFrame())
        frame->notify(this, Notify::OscSampleChanged);
    return true;
}

}  // namespace Merra

// The container may be the frame itself or any view inside it. If it is null, the page is built
// without a frame.
Merra::CDrumKitSampleEditorContainer* CreateDrumKitSampleEditor(CQuorvel* core, Merra::CViewContainer* container)
{
    Merra::CFrame* frame = dynamic_cast<Merra::CFrame*>(container);
    if (!frame && container)
        frame = container->getFrame();
    const Merra::DrumSampleEditorLayout& layout = Merra::readDrumSampleEditorLayout();
    // Gives null if the page's own memory cannot be allocated, so the caller has to check. The
    // page is not added to the container here.
    return new (std::nothrow) Merra::CDrumKitSampleEditorContainer(layout.container_pos, frame, core);
}
