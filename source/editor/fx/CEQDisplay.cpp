/*
 * Shows the equaliser's bands as two response curves with a draggable handle and Q ring per band,
 * and writes mouse edits back to the parameters. A parameter change reaches the cached values and
 * plots through applyParameter, at once on the GUI thread, otherwise as a pending bit that the
 * editor's idle message or the next draw takes up. draw also stores the handle rectangles, and the
 * band hit tests work on those, so the pointer meets what was last painted. A press picks the band
 * and drag mode, moves write the values, and the release closes the edits. The hover state feeds
 * both the info box and an external readout text.
 */
#include "source/editor/fx/CEQDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "framework/ParameterDisplayText.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/fx/effects/CFXMasterEQ.h"
#include "source/modmatrix/ModRelaxed.h"
#include "source/presets/CConfigStore.h"

namespace Merra {

namespace {

// The position in this list is the type parameter's value: openMenu ticks the entry by it and
// menuChosen stores it. Reordering the names would change which filter each one selects.
constexpr const char* kTypeEntries[] = {"Peak", "Low Shelf", "High Shelf", "Low Pass", "High Pass"};
constexpr int32_t kNumTypeEntries = 5;
constexpr uint32_t kMenuStyle = 0x401;
constexpr int32_t kEntryDisabled = 1;
constexpr int32_t kEntryChecked = 4;
// Left, middle or control: a press on a handle that resets its gain.
constexpr CButtonState kResetButtons = kLButton | kMButton | kControl;
constexpr float kRingReach = 9.0f;  // fixed, whatever the skin's ring size
// Shares of the handle's width, measured from its centre. A square's corner lies at about 0.707 of
// the width, so 0.7 accepts nearly the whole square, while 0.6 for the menu trims the corners.
constexpr float kHandleReach = 0.7f;
constexpr float kMenuReach = 0.6f;
constexpr float kArcStart = 125.0f;
// A full ring covers 290 of 360 degrees and leaves a gap of 70.
constexpr float kArcSweep = 290.0f;
constexpr float kQStep = 0.005f;
constexpr float kWheelStep = 0.05f;
constexpr float kFineWheelStep = 0.005f;
const CColor kInfoTextColor(214, 145, 70, 255);
const CColor kInfoLineColor(161, 163, 193, 60);

// The effect's modulation record as one relaxed read per float: the modulation matrix writes
// it while the display reads it.
float modulatedValue(Ostra::ParameterProperty* parameter, const float* record)
{
    if (!record)
        return CFXMasterEQ::propertyValueWithOffset(parameter, nullptr);
    // Copied into a local pair first, so the effect's helper works on fixed numbers and not on
    // memory that may change under it.
    const float pair[2] = {loadRelaxed(record[0]), loadRelaxed(record[1])};
    return CFXMasterEQ::propertyValueWithOffset(parameter, pair);
}

// Marks the part under the pointer: it keeps its full alpha, and the others are drawn at half, 200
// becoming 100.
CColor withHalfAlpha(CColor colour, bool full)
{
    if (!full)
        colour.alpha = uint8_t(colour.alpha / 2);
    return colour;
}

// The centre the hit tests measure from: both coordinates truncated toward zero.
CPoint truncatedCentre(const CRect& r)
{
    // A rectangle from 10.5 to 24.5 has its middle at 17.5 and reports 17.
    return CPoint(std::trunc(r.left + r.getWidth() / 2.0), std::trunc(r.top + r.getHeight() / 2.0));
}

float distanceBetween(const CPoint& a, const CPoint& b)
{
    const float dx = float(a.x) - float(b.x);
    const float dy = float(a.y) - float(b.y);
    return std::sqrt(dx * dx + dy * dy);
}

// Labels are drawn only when they keep clear of the last one drawn.
bool apart(const CRect& last, const CRect& next)
{
    // Being clear on one axis is enough. Rectangles that merely touch count as overlapping.
    return last.left > next.right || next.left > last.right || last.top > next.bottom || next.top > last.bottom;
}

}  // namespace

void* CEQDisplay::CInfo::build()
{
    object = new CEQDisplay(*this);
    return object;
}

float CEQDisplay::frequencyOffset(float frequency, float width)
{
    // A band without a frequency parameter keeps 0 Hz, whose logarithm has no place on the
    // axis: it sits at the left edge.
    if (!(frequency > 0.0f))
        frequency = kLowestFrequency;
    // The axis is logarithmic, so equal ratios take equal widths: 125 to 250 Hz is as wide as 1000
    // to 2000 Hz. Frequencies above the highest one are held at the right end of the axis.
    const float u = std::log(std::min(frequency, kHighestFrequency) * 0.1f) / kLn102;
    return (u - kAxisBottom) * width / (kAxisTop - kAxisBottom);
}

CEQDisplay::CEQDisplay(const CInfo& info)
    : CControl(info.rect, info.frame, nullptr, 0),
      readout_(info.readout),
      bands_(info.bands),
      bandCount_(std::clamp(info.bandCount, 0, kMaxBands))
{
    // No background of its own: the spectrum behind it shows through.
    setTransparency(true);
    // Serves as a popup only and is not added to this view as a child. The display holds the
    // reference and gives it up in the destructor.
    menu_ = new CCustomOptionMenu(CRect(), nullptr, nullptr, nullptr, 0);
    menu_->setFrame(info.frame);
    // Both plots must share one scale with the handles: drawHandles and onMouseMoved also place a
    // gain of 20 at the top edge and -20 at the bottom.
    for (Merra_EQPlot* plot : {&valuePlot_, &ghostPlot_}) {
        plot->setBandCount(bandCount_);
        plot->setRange(20.0f);
        plot->setMinFrequency(kLowestFrequency);
        plot->setMaxFrequency(kHighestFrequency);
        plot->setDisplayMode(0);
    }
    for (int32_t b = 0; b < bandCount_; ++b)
        if (Ostra::ParameterProperty* type = bands_[size_t(b)].type)
            valuePlot_.setBandType(b, type->getIntValue());
    // Comes after the plots are set up, because adding a listener reports the current values at
    // once and those go straight into the plots.
    listen();
    setDirty(true);
}

CEQDisplay::CEQDisplay(const CEQDisplay& other)
    : CControl(other),
      Ostra::ParameterChangeListener(other),
      controlSize_(other.controlSize_),
      controlExtent_(other.controlExtent_),
      qWidth_(other.qWidth_),
      readout_(other.readout_),
      bands_(other.bands_),
      bandCount_(other.bandCount_),
      handleRects_(other.handleRects_),
      labelRects_(other.labelRects_),
      frequencies_(other.frequencies_),
      gains_(other.gains_),
      qValues_(other.qValues_),
      selectedBand_(other.selectedBand_),
      dragMode_(other.dragMode_),
      pressPoint_(other.pressPoint_),
      pressYInt_(other.pressYInt_),
      grabOffset_(other.grabOffset_),
      lastPoint_(other.lastPoint_),
      startQ_(other.startQ_),
      qStep_(other.qStep_),
      hoverKind_(other.hoverKind_),
      hoveredBand_(other.hoveredBand_),
      hoverPrimary_(other.hoverPrimary_),
      hoverSecondary_(other.hoverSecondary_),
      infoFrequency_(other.infoFrequency_),
      infoGain_(other.infoGain_),
      infoQ_(other.infoQ_),
      valuePlot_(other.valuePlot_),
      ghostPlot_(other.ghostPlot_),
      gridFont_(other.gridFont_),
      gridColor_(other.gridColor_),
      ghostColor_(other.ghostColor_),
      plotColor_(other.plotColor_),
      controlColor_(other.controlColor_),
      ghostWidth_(other.ghostWidth_),
      plotWidth_(other.plotWidth_),
      skinKey_(other.skinKey_),
      pending_(other.pending_.load(std::memory_order_acquire))
{
    // Each display has its own text buffer. The readout parameter is pointed at the copy's buffer
    // only when the copy next updates its hover.
    std::memcpy(readoutText_, other.readoutText_, sizeof(readoutText_));
    // The anchor points into the copy's own rectangles; the original's edits stay its own.
    if (other.infoAnchor_)
        infoAnchor_ = &handleRects_[size_t(other.infoAnchor_ - other.handleRects_.data())];
    // A menu of its own, since each destructor closes and forgets the one it holds.
    menu_ = new CCustomOptionMenu(CRect(), nullptr, nullptr, nullptr, 0);
    menu_->setFrame(other.getFrame());
}

CEQDisplay::~CEQDisplay()
{
    // The listeners go first, so parameters stop reporting to this display before its menu is
    // taken down.
    for (int32_t b = 0; b < bandCount_; ++b) {
        const band_t& band = bands_[size_t(b)];
        for (Ostra::ParameterProperty* p : {band.frequency, band.gain, band.q, band.type, band.enable})
            if (p)
                p->removeListener(this);
    }
    // The readout parameter must not keep pointing at this display's text.
    if (readout_ && readout_->userData == readoutText_)
        readout_->userData = nullptr;
    if (menu_) {
        // The callback captures this display. It is emptied before the popup is closed, so that
        // closing cannot lead back into menuChosen.
        menu_->setSelectCallback({});
        if (menu_->getOpenContainer())
            menu_->closePopup();
        menu_->forget();
        menu_ = nullptr;
    }
}

void CEQDisplay::listen()
{
    // Immediate notification takes in every current value.
    for (int32_t b = 0; b < bandCount_; ++b) {
        const band_t& band = bands_[size_t(b)];
        for (Ostra::ParameterProperty* p : {band.type, band.frequency, band.gain, band.q, band.enable})
            if (p)
                p->addListener(this, true);
    }
}

// Reads the whole look under one key prefix. It has to run before the handles have a size, since
// controlSize_ and qWidth_ come from here.
void CEQDisplay::applySkin(const char* key)
{
    skinKey_ = key ? key : "";
    CSkinFile* skin = getSkinFile();
    const char* prefix = skinKey_.c_str();
    gridFont_ = skin->getFont(prefix, ".grid_font");
    gridColor_ = skin->getColor(prefix, ".grid_color");
    ghostColor_ = skin->getColor(prefix, ".ghost_color");
    ghostWidth_ = skin->getInt(prefix, ".ghost_width");
    plotColor_ = skin->getColor(prefix, ".plot_color");
    plotWidth_ = skin->getInt(prefix, ".plot_width");
    controlSize_ = float(skin->getInt(prefix, ".control_size"));
    qWidth_ = float(skin->getInt(prefix, ".control_q_width"));
    controlColor_ = skin->getColor(prefix, ".control_color");
    // The handle plus the Q stroke on both sides: size 14 and width 3 give 20, from which
    // drawHandles gets back a margin of 3.
    controlExtent_ = controlSize_ + 2.0f * qWidth_;
    setDirty(true);
}

// ---- Parameters --------------------------------------------------------------------------------

void CEQDisplay::parameterChanged(Ostra::ParameterProperty* parameter)
{
    if (!parameter)
        return;
    for (int32_t b = 0; b < bandCount_; ++b) {
        const band_t& band = bands_[size_t(b)];
        // The order must match the slot constants, because the index found here is passed on as
        // the slot number.
        const Ostra::ParameterProperty* slots[kNumSlots] = {band.frequency, band.gain, band.q, band.type, band.enable};
        for (int32_t slot = 0; slot < kNumSlots; ++slot) {
            if (slots[slot] != parameter)
                continue;
            // Off the GUI thread only the bit is set; the cached arrays and the plots are left to
            // the GUI thread.
            if (CFXGenericEditor::isOffGuiThread()) {
                // Each band takes kNumSlots neighbouring bits, so slot 2 of band 1 is bit
                // kNumSlots + 2. Bands times slots must stay within 64. Several changes of one
                // parameter collapse into one bit, as the value is read only when the bit is
                // applied.
                pending_.fetch_or(uint64_t(1) << (b * kNumSlots + slot), std::memory_order_acq_rel);
                return;
            }
            applyParameter(b, slot);
            setDirty(true);
            // The first match ends the search, so a parameter used in two slots would update just
            // the first of them.
            return;
        }
    }
}

// Reads the parameter afresh instead of being handed a value, which is what lets a pending bit
// stand for a change. The value plot gets the set value, the ghost plot the modulated one, and the
// cached arrays place the handles.
void CEQDisplay::applyParameter(int32_t b, int32_t slot)
{
    const band_t& band = bands_[size_t(b)];
    switch (slot) {
    case kSlotFrequency:
        if (band.frequency) {
            frequencies_[size_t(b)] = band.frequency->getValue();
            valuePlot_.setBandFrequency(b, frequencies_[size_t(b)]);
            ghostPlot_.setBandFrequency(b, modulatedValue(band.frequency, band.frequencyModulation));
        }
        break;
    case kSlotGain:
        if (band.gain) {
            gains_[size_t(b)] = band.gain->getValue();
            valuePlot_.setBandGain(b, gains_[size_t(b)]);
            ghostPlot_.setBandGain(b, modulatedValue(band.gain, band.gainModulation));
        }
        break;
    case kSlotQ:
        if (band.q) {
            qValues_[size_t(b)] = band.q->getValue();
            // The cache keeps Q normalized, because the ring's sweep is a share of the full arc;
            // the plots need the converted Q.
            valuePlot_.setBandQ(b, normalizedToQ(qValues_[size_t(b)]));
            ghostPlot_.setBandQ(b, normalizedToQ(modulatedValue(band.q, band.qModulation)));
        }
        break;
    case kSlotType:
        if (band.type) {
            const int32_t type = band.type->getIntValue();
            valuePlot_.setBandType(b, type);
            ghostPlot_.setBandType(b, type);
        }
        break;
    case kSlotEnable:
        // The ghost shows every band.
        if (band.enable)
            valuePlot_.setBandEnabled(b, band.enable->getBoolValue());
        break;
    default:
        break;
    }
}

bool CEQDisplay::applyPending()
{
    // Takes all bits and clears them in one step. A change that arrives during the loop sets its
    // bit anew and is applied by the next call, so none is lost.
    const uint64_t bits = pending_.exchange(0, std::memory_order_acq_rel);
    if (!bits)
        return false;
    for (int32_t b = 0; b < bandCount_; ++b)
        for (int32_t slot = 0; slot < kNumSlots; ++slot)
            if (bits & (uint64_t(1) << (b * kNumSlots + slot)))
                applyParameter(b, slot);
    return true;
}

CMessageResult CEQDisplay::notify(CBaseObject* sender, const char* message)
{
    // Picks up changes from other threads even when nothing else asks for a repaint.
    if (message == Notify::kOnEditorIdle && applyPending())
        setDirty(true);
    return CControl::notify(sender, message);
}

void CEQDisplay::setFrame(CFrame* frame)
{
    CControl::setFrame(frame);
    // The menu is not part of the view tree, so a new frame has to be handed to it here.
    if (menu_)
        menu_->setFrame(frame);
}

// ---- Drawing -----------------------------------------------------------------------------------

void CEQDisplay::draw(CDrawContext* context)
{
    // Takes in waiting changes first, so the picture holds the newest values even if no idle
    // message came in between. This happens without a context as well.
    applyPending();
    if (!context) {
        setDirty(false);
        return;
    }
    const CRect r = getViewSize();
    const int32_t height = int32_t(r.bottom - r.top);

    context->setFrameColor(gridColor_);
    context->setFont(&kFontOswald, gridFont_.size, gridFont_.face);
    context->setFontColor(gridFont_.color);
    context->setLineWidth(1.0);
    context->drawRect(CRect(std::floor(r.left) + 0.5, std::floor(r.top) + 0.5, std::floor(r.right) - 0.5,
                            std::floor(r.bottom) - 0.5),
                      kDrawStroked);

    drawFrequencyGrid(context, r, height);
    drawDecibelGrid(context, r);

    // The curves run on to 10 pixels beyond both edges; the view keeps them inside.
    const CRect saved = context->getClipRectLocal();
    CRect clip = r;
    // Intersected with the clip already set, so a partial repaint does not spill over its region.
    clip.bound(saved);
    context->setClipRect(clip);
    context->setFrameColor(ghostColor_);
    context->setLineWidth(double(ghostWidth_));
    // The ghost is drawn first and so lies beneath the value curve.
    ghostPlot_.computeCurve(context, r);
    context->setFrameColor(plotColor_);
    context->setLineWidth(double(plotWidth_));
    valuePlot_.computeCurve(context, r);
    context->setClipRect(saved);

    // Has to precede the info box: infoAnchor_ points into the rectangles that this call
    // recomputes.
    drawHandles(context, r);
    if (infoAnchor_)
        drawInfoBox(context, r);
    setDirty(false);
}

void CEQDisplay::drawFrequencyGrid(CDrawContext* context, const CRect& r, int32_t height)
{
    static constexpr int32_t kGridFrequencies[] = {16, 32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    const float width = float(r.right - r.left);
    context->setLineWidth(0.5);
    CRect last(-1.0, -1.0, -1.0, -1.0);
    for (int32_t frequency : kGridFrequencies) {
        const double x = std::floor(r.left + double(frequencyOffset(float(frequency), width))) + 0.5;
        // The line stops 10 pixels above the bottom, which is the strip the labels occupy.
        context->drawLine(x, r.top, x, r.top + height - 10);
        char text[16];
        std::snprintf(text, sizeof(text), "%d", frequency);
        // Half the text width plus 4 pixels of padding. The remembered rectangle is narrowed by
        // the same 4 pixels, so the gap is demanded only once between neighbours.
        const double half = double(context->getStringWidth(text)) / 2.0 + 4.0;
        CRect label(x - half, std::floor(r.top + height - 10) + 0.5, x + half, r.top + height);
        // Labels near the sides are pushed back into the view before the overlap test, so the test
        // sees their final place. A frequency whose label is dropped keeps its line.
        label.moveInside(r);
        if (!apart(last, label))
            continue;
        context->drawString(text, label, true, kCenterText);
        last = CRect(label.left + 4.0, label.top, label.right - 4.0, label.bottom);
    }
}

void CEQDisplay::drawDecibelGrid(CDrawContext* context, const CRect& r)
{
    // Each half holds four steps of 5 dB. In a view 200 pixels high h is 100 and a step 25, so +5
    // dB lies at 75.5 and -5 dB at 125.5 from the top. The 20 dB lines would fall on the edges and
    // are not drawn.
    const int32_t h = int32_t((r.bottom - r.top) / 2.0);
    const float step = float(h) / 4.0f;
    CRect lastMinus(-1.0, -1.0, -1.0, -1.0);
    char text[16];
    for (int32_t j = 0; j < 4; ++j) {
        const int32_t decibels = 5 * j;
        const int32_t o = int32_t(float(j) * step);
        const double y = r.top + std::floor(double(h - o)) + 0.5;
        context->drawLine(r.left + 25.0, y, r.right, y);
        std::snprintf(text, sizeof(text), "+%idB", decibels);
        context->drawString(text, CRect(r.left + 2.5, y - 6.0, r.left + 60.5, y + 6.0), true, kCenterText);
        // The zero line has no counterpart below, so it is drawn once, labelled +0dB.
        if (j == 0)
            continue;
        const double below = r.top + std::floor(double(h + o)) + 0.5;
        context->drawLine(r.left + 25.0, below, r.right, below);
        std::snprintf(text, sizeof(text), "-%idB", decibels);
        // Only the labels below the middle are checked for overlap, and only against each other;
        // the lines are drawn either way.
        const CRect label(r.left + 2.5, below - 6.0, r.left + 2.5 + double(context->getStringWidth(text)), below + 6.0);
        if (!apart(lastMinus, label))
            continue;
        context->drawString(text, label, true, kCenterText);
        lastMinus = label;
    }
}

void CEQDisplay::drawHandles(CDrawContext* context, const CRect& r)
{
    const float s = controlSize_;
    // Half the difference between extent and size, which is the width of the Q stroke: the ring
    // runs that far outside the handle.
    const float grow = (controlExtent_ - controlSize_) / 2.0f;
    const double cy = r.top + (r.bottom - r.top) / 2.0;
    const float hh = float((r.bottom - r.top) / 2.0);
    const float width = float(r.right - r.left);
    for (int32_t k = 0; k < bandCount_; ++k) {
        const float xo = frequencyOffset(frequencies_[size_t(k)], width);
        // A gain of 20 fills the half height, and positive gains go up. With a half height of 100,
        // +6 dB gives -30, which the next line moves to -30.5.
        float yo = -(gains_[size_t(k)] * 0.5f / 10.0f) * hh;
        yo += yo > 0.0f ? 0.5f : -0.5f;
        CRect& handle = handleRects_[size_t(k)];
        // Stored for later: the hit tests, the drag's grab offset and the info box all read this
        // rectangle, so they refer to the last painted position. The grow margin is not part of
        // it.
        handle = CRect(r.left - s / 2.0f + xo, cy - s / 2.0f + yo, r.left + s / 2.0f + xo, cy + s / 2.0f + yo);
        labelRects_[size_t(k)] = CRect(handle.left, handle.top + 10.0, handle.right, handle.bottom + 10.0);

        const CRect ring(handle.left - grow, handle.top - grow, handle.right + grow, handle.bottom + grow);
        context->setFrameColor(withHalfAlpha(controlColor_, hoverKind_ == kHoverRing && hoveredBand_ == k));
        context->setLineWidth(0.5);
        context->drawArc(ring, kArcStart, kArcSweep, kDrawStroked);
        // The coloured arc covers Q's share of the ring: 0.5 gives 145 of 290 degrees. At 0 only
        // the thin ring remains.
        float sweep = qValues_[size_t(k)] * kArcSweep;
        if (sweep < 0.0f)
            sweep += 360.0f;
        if (sweep != 0.0f) {
            context->setLineWidth(double(qWidth_));
            context->drawArc(ring, kArcStart, sweep, kDrawStroked);
        }

        context->setFillColor(withHalfAlpha(controlColor_, hoverKind_ == kHoverHandle && hoveredBand_ == k));
        context->drawEllipse(handle, kDrawFilled);

        char number[12];
        std::snprintf(number, sizeof(number), "%d", k + 1);
        context->setFont(&kFontOswald, gridFont_.size, 0);
        context->setFontColor(gridFont_.color);
        context->drawString(number, labelRects_[size_t(k)], true, kCenterText);
    }
}

void CEQDisplay::drawInfoBox(CDrawContext* context, const CRect& r)
{
    const CRect& a = *infoAnchor_;
    context->setFontColor(kInfoTextColor);
    context->setFont(&standardFont, 9.0, 0);
    context->setLineWidth(1.0);
    context->setFrameColor(kInfoLineColor);
    // Two lines start 5 pixels inside the handle's top left corner and run to the left and bottom
    // edges, pointing at the gain and frequency scales.
    const double x1 = std::floor(a.left + 5.0) + 0.5;
    const double y1 = std::floor(a.top + 5.0) + 0.5;
    context->drawLine(x1, y1, r.left, y1);
    context->drawLine(x1, y1, x1, r.bottom);

    // Moves the texts left once the handle comes within 70 pixels of the right edge. In a view
    // ending at 500, a handle at 480 gives a shift of 50, one at 430 or less none.
    const double n = std::max(0.0, std::trunc(70.0 - r.right + a.left));
    const double left = a.left + 15.0 - n;
    const double right = a.left + 100.0 - n;
    struct Line {
        Ostra::ParameterProperty* parameter;
        double top;
        double bottom;
    };
    // The texts are centred in their boxes, so the heights set the rows: the frequency is 8 pixels
    // above the handle's top, the gain 19 and the Q 27 below it.
    const Line lines[] = {{infoQ_, a.top, a.top + 54.0}, {infoFrequency_, a.top - 16.0, a.top}, {infoGain_, a.top, a.top + 38.0}};
    char text[Ostra::kParameterTextCapacity];
    for (const Line& line : lines) {
        if (!line.parameter)
            continue;
        text[0] = 0;
        Ostra::formatParameterValue(line.parameter, text, true, true, true);
        context->drawString(text, CRect(left, line.top, right, line.bottom), true, kCenterText);
    }
}

// ---- Hover and hit tests -----------------------------------------------------------------------

bool CEQDisplay::handleHit(int32_t band, const CPoint& where, float share) const
{
    const CRect& r = handleRects_[size_t(band)];
    // Both conditions count: inside the square, and within the given share of its width from the
    // centre. A handle 14 wide with share 0.7 reaches 9.8 pixels.
    return r.pointInside(where) && distanceBetween(where, truncatedCentre(r)) <= share * float(r.getWidth());
}

bool CEQDisplay::ringHit(int32_t band, const CPoint& where) const
{
    const CRect& h = handleRects_[size_t(band)];
    // The ring's hit area is a disc around the handle, its inside included. A handle of 14 gives a
    // box of 32 and thus a radius of 16, so a point on the handle usually hits the ring too.
    const CRect r(h.left - kRingReach, h.top - kRingReach, h.right + kRingReach, h.bottom + kRingReach);
    return r.pointInside(where) && distanceBetween(where, truncatedCentre(r)) <= float(r.getWidth()) / 2.0f;
}

void CEQDisplay::clearHover()
{
    hoverKind_ = kHoverNone;
    hoveredBand_ = -1;
    hoverPrimary_ = hoverSecondary_ = nullptr;
    infoAnchor_ = nullptr;
    infoFrequency_ = infoGain_ = infoQ_ = nullptr;
}

void CEQDisplay::updateHover(const CPoint& where, const CButtonState& buttons)
{
    // With a button held the hover stays as it was and only the readout text is refreshed. A drag
    // thus keeps its highlight and info box even when the pointer crosses another band.
    if (buttons == 0) {
        clearHover();
        for (int32_t b = 0; b < bandCount_; ++b) {
            const band_t& band = bands_[size_t(b)];
            if (ringHit(b, where)) {
                // A later band's ring takes over the whole hover, the gain of an earlier
                // handle included.
                hoverPrimary_ = band.q;
                hoverSecondary_ = nullptr;
                infoAnchor_ = &handleRects_[size_t(b)];
                infoFrequency_ = band.frequency;
                infoGain_ = band.gain;
                infoQ_ = band.q;
                hoveredBand_ = b;
                hoverKind_ = kHoverRing;
            }
            // Runs after the ring test so that the handle wins within its own band. The anchor and
            // the Q line are not set here; they stay as the ring test left them.
            if (handleHit(b, where, kHandleReach)) {
                hoverPrimary_ = band.frequency;
                hoverSecondary_ = band.gain;
                infoFrequency_ = band.frequency;
                infoGain_ = band.gain;
                hoveredBand_ = b;
                hoverKind_ = kHoverHandle;
            }
        }
    }
    if (readout_) {
        if (hoverPrimary_)
            Ostra::formatParameterReadout(hoverPrimary_, hoverSecondary_, readoutText_);
        else
            readoutText_[0] = 0;
        // Set on each update, because another display may have pointed the parameter at its own
        // text in the meantime. The text must be written before the notification that makes others
        // read it.
        readout_->userData = readoutText_;
        if (readout_->notify.load())
            readout_->notifyChange();
    }
    setDirty(true);
}

// ---- Edits -------------------------------------------------------------------------------------

void CEQDisplay::beginEdits(Ostra::ParameterProperty* first, Ostra::ParameterProperty* second)
{
    // At most one set of edits is open; whatever an earlier press left behind is closed before the
    // new one is noted.
    endBegunEdits();
    // Without a frame nothing is noted either, so endBegunEdits later has nothing to close.
    if (!getFrame())
        return;
    begun_[0] = first;
    begun_[1] = second;
    for (Ostra::ParameterProperty* p : begun_)
        if (p)
            beginEditParam(p);
}

void CEQDisplay::endBegunEdits()
{
    // Iterates by reference so that each entry is emptied once closed. A second call then does
    // nothing, which lets press, release and beginEdits all call it freely.
    for (Ostra::ParameterProperty*& p : begun_) {
        if (p)
            endEditParam(p);
        p = nullptr;
    }
}

// Call it after the parameter holds its new value, and between the begin and end of its edit.
void CEQDisplay::reportValue(Ostra::ParameterProperty* parameter)
{
    notifyParameterChanged(parameter);
    performEditParam(parameter);
}

CMouseEventResult CEQDisplay::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // An exact comparison: the right button together with a modifier or another button is treated
    // as an ordinary press.
    if (menu_ && buttons == kRButton) {
        openMenu(where);
        return kMouseEventHandled;
    }
    // Drops what a press without a matching release may have left, so a move cannot continue an
    // old drag.
    dragging_ = false;
    endBegunEdits();
    updateHover(where, buttons);
    pressPoint_ = where;
    pressYInt_ = int32_t(where.y);
    grabOffset_ = where;
    // Bands are tried in order, the handle before the ring, and the first one that starts an
    // action wins. The hover loop differs: there the last band hit wins.
    for (int32_t b = 0; b < bandCount_; ++b) {
        const band_t& band = bands_[size_t(b)];
        if (handleHit(b, where, kHandleReach)) {
            if ((buttons & kLButton) && !(buttons & kControl)) {
                selectedBand_ = b;
                dragMode_ = kDragMove;
                lastPoint_ = pressPoint_;
                CPoint centre;
                handleRects_[size_t(b)].getCenter(centre);
                // Distance from the handle's centre to the press. Moves subtract it, so a handle
                // grabbed off centre does not jump under the pointer.
                grabOffset_ = CPoint(pressPoint_.x - centre.x, pressPoint_.y - centre.y);
                // The gesture covers what the press edits, also where another band's ring
                // overlaps the handle or no hover came before the press.
                beginEdits(band.frequency, band.gain);
                dragging_ = true;
                // dragging_ must be set before this call, as onMouseMoved returns early without
                // it. The press itself thereby goes through the same mapping as a move.
                return onMouseMoved(where, buttons);
            }
            // A plain left press has already returned above, so the left button gets here only
            // with control held.
            if (buttons & kResetButtons) {
                selectedBand_ = b;
                // dragging_ stays false, so later moves change nothing. The edit remains open
                // until the release or the next press closes it.
                beginEdits(band.frequency, band.gain);
                if (band.gain) {
                    band.gain->resetToDefault();
                    reportValue(band.gain);
                }
                updateHover(where, buttons);
                return kMouseEventHandled;
            }
        }
        if (ringHit(b, where)) {
            selectedBand_ = b;
            dragMode_ = kDragQ;
            // Another button on the ring just marks the band, and the search goes on with the next
            // one.
            if (band.q && (buttons & kLButton)) {
                lastPoint_ = pressPoint_;
                startQ_ = band.q->getNormalizedValue();
                qStep_ = kQStep;
                beginEdits(band.q, nullptr);
                dragging_ = true;
                // lastPoint_ equals the pointer here, so this first call writes no Q; the value
                // changes only once the pointer moves.
                return onMouseMoved(where, buttons);
            }
        }
    }
    updateHover(where, buttons);
    return kMouseEventNotHandled;
}

CMouseEventResult CEQDisplay::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    updateHover(where, buttons);
    // Only a press that began a drag moves anything: a reset click held and moved does not.
    if (!(buttons & kLButton) || !dragging_ || selectedBand_ < 0 || selectedBand_ >= bandCount_)
        return kMouseEventHandled;
    const band_t& band = bands_[size_t(selectedBand_)];
    const CRect& r = getViewSize();
    if (dragMode_ == kDragMove) {
        const float width = float(r.right - r.left);
        const float hh = float((r.bottom - r.top) / 2.0);
        float rx = float(where.x - r.left);
        float ry = float(where.y - r.top);
        ry = ry > hh ? ry - 0.5f : ry + 0.5f;
        // Makes the point the handle's new centre, measured from the view's top left corner.
        const float px = rx - float(grabOffset_.x);
        const float py = ry - float(grabOffset_.y);
        const CPoint moved(px, py);
        // A view without width or height has no axis to map the point onto.
        if (band.frequency && band.gain && width > 0.0f && hh > 0.0f &&
            (moved.x != lastPoint_.x || moved.y != lastPoint_.y)) {
            // Moves the gain in whole pixels counted from the press. With the press at 100 and py
            // at 90.5, the difference of -9.5 is cut to -9 and the result is 91.
            const int32_t yq = int32_t(py - float(pressPoint_.y)) + pressYInt_;
            // The reverse of frequencyOffset: equal distances multiply the frequency by equal
            // factors, starting from the lowest frequency at the left edge.
            const float frequency = kLowestFrequency * std::pow(1.02f, px * (kAxisTop - kAxisBottom) / width);
            const float j = hh - float(yq);
            // Reverses the handle placement and snaps to zero within 2 pixels of the middle line.
            // With hh at 100, a row of 70 gives j = 30 and 6 dB, and a row of 99 gives 0 dB.
            const float gain = std::fabs(j) < 2.0f ? 0.0f : j * 20.0f / hh;
            band.frequency->setValue(frequency);
            band.gain->setValue(gain);
            reportValue(band.frequency);
            reportValue(band.gain);
        }
        lastPoint_ = moved;
        setDirty(true);
        // This point is relative to the view's corner, unlike the pointer. That does not matter
        // here, because with a button held updateHover does no hit test.
        updateHover(moved, buttons);
        return kMouseEventHandled;
    }
    // Counted from the press in whole pixels, upward raising Q: with a step of 0.005, 100 pixels
    // up from 0.2 give 0.7. Clamping the result means that a drag past the limit has to come back
    // the same distance.
    const float n =
        std::clamp(float(int32_t(pressPoint_.y - where.y)) * qStep_ + startQ_, 0.0f, 1.0f);
    if (band.q && (where.x != lastPoint_.x || where.y != lastPoint_.y)) {
        band.q->setNormalizedAndNotify(n);
        reportValue(band.q);
    }
    lastPoint_ = where;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CEQDisplay::onMouseUp(CPoint& where, const CButtonState& /*buttons*/)
{
    endBegunEdits();
    dragging_ = false;
    // A release outside the view clears the highlight and the readout. Inside, the hover stays
    // until the next move without a button.
    if (!getViewSize().pointInside(where))
        updateHover(where, 0);
    return kMouseEventNotHandled;
}

// Leaving with a button held keeps the hover, so a drag beyond the edge still shows its band.
CMouseEventResult CEQDisplay::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    // The info box belongs to the band under the pointer; none is once it has left.
    if (buttons == 0 && hoverKind_ != kHoverNone)
        updateHover(CPoint(-1e9, -1e9), 0);
    return CControl::onMouseExited(where, buttons);
}

bool CEQDisplay::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    if (!getMouseEnabled() || !hitTest(where, buttons) || !getEnabled())
        return false;
    // Turns the first band whose ring area holds the pointer and has a Q parameter. Over no such
    // band it returns false and nothing changes.
    for (int32_t b = 0; b < bandCount_; ++b) {
        Ostra::ParameterProperty* q = bands_[size_t(b)].q;
        if (!q || !ringHit(b, where))
            continue;
        const float n = q->getNormalizedValue() + distance * ((buttons & kShift) ? kFineWheelStep : kWheelStep);
        // Each wheel event is a complete edit of its own, since there is no release that could
        // close it later.
        beginEditParam(q);
        q->setNormalizedAndNotify(n);
        reportValue(q);
        endEditParam(q);
        setDirty(true);
        updateHover(where, buttons);
        return true;
    }
    return false;
}

// ---- Context menu ------------------------------------------------------------------------------

void CEQDisplay::openMenu(const CPoint& where)
{
    // Forgets the band of the last press first. The band found here must stay in selectedBand_
    // until menuChosen reads it.
    selectedBand_ = -1;
    for (int32_t b = 0; b < bandCount_ && selectedBand_ < 0; ++b)
        if (handleHit(b, where, kMenuReach))
            selectedBand_ = b;
    const band_t* band = selectedBand_ >= 0 ? &bands_[size_t(selectedBand_)] : nullptr;
    // The type entries are usable only over a handle whose band has a type parameter and allows
    // choosing it. Elsewhere they are shown disabled, and flipping remains available.
    const bool selectable = band && band->typeSelectable && band->type;
    // -1 matches no entry, so nothing is ticked when no type can be chosen.
    const int32_t checked = selectable ? std::clamp(band->type->getIntValue(), 0, 9) : -1;

    menu_->setFrame(getFrame());
    menu_->setStyle(kMenuStyle);
    // The menu object is reused, so the entries of the last opening are removed before the new
    // ones are added.
    menu_->removeAllEntries();
    menu_->addEntry("Flip EQ around X Axis", -1, 0);
    menu_->addEntry("-");
    for (int32_t t = 0; t < kNumTypeEntries; ++t)
        menu_->addEntry(kTypeEntries[t], -1, selectable ? (t == checked ? kEntryChecked : 0) : kEntryDisabled);

    // Works on a copy, because the popup is placed in frame coordinates while the hit tests above
    // needed the view's.
    CPoint at = where;
    localToFrame(at);
    menu_->setViewSize(CRect(at.x, at.y - 10.0, at.x, at.y), true);
    menu_->setSelectCallback([this](CMenuItem*) { menuChosen(); });
    menu_->popup();
}

void CEQDisplay::menuChosen()
{
    // Relies on an index that leaves out the separator: 0 is the flip, 1 is Peak and 5 is High
    // Pass.
    const int32_t index = menu_ ? menu_->getCurrentIndex(false) : -1;
    if (index == 0) {
        // Each gain as one gesture, so that the host records it and the gain boxes follow.
        for (int32_t b = 0; b < bandCount_; ++b) {
            Ostra::ParameterProperty* gain = bands_[size_t(b)].gain;
            if (!gain)
                continue;
            beginEditParam(gain);
            // Mirrors the curve around 0 dB: +6 becomes -6, and a gain of 0 stays.
            gain->setValue(-gain->getValue());
            reportValue(gain);
            endEditParam(gain);
        }
    } else if (index >= 1 && index <= kNumTypeEntries && selectedBand_ >= 0 && selectedBand_ < bandCount_ &&
               bands_[size_t(selectedBand_)].typeSelectable) {
        if (Ostra::ParameterProperty* type = bands_[size_t(selectedBand_)].type) {
            // Entry 1 stands for type 0, so Low Shelf at index 2 stores 1.
            type->setValue(float(index - 1));
            notifyParameterChanged(type);
        }
    }
    // The choice is finished, so no band stays selected and a stray move finds nothing to drag.
    selectedBand_ = -1;
}

bool CEQDisplay::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CEQDisplay") == 0) || CControl::isTypeOf(className);
}

}  // namespace Merra
