/*
 * Turns parameter changes into stored frequencies and gains, those into column rectangles, and
 * mouse gestures back into parameter edits. A change on the GUI thread is stored at once; other
 * threads only set a bit in pending_, which takePendingChanges collects at idle, before painting
 * and on a mouse press. Both routes end in layoutBands, whose rectangles serve painting and hit
 * tests alike, so they must be current before either. A drag runs from onMouseDown through
 * onMouseMoved to onMouseUp, and activeParameter_ with dragKind_ tells it from plain hovering.
 * Solos are not listened to and are read straight from their parameters.
 */
#include "source/editor/fx/CMBDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/ParameterDisplayText.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CFXGenericEditor.h"

namespace Merra {

namespace {

// The crossovers and the gains are listened to; the solos are not.
constexpr int32_t kListenedParameters = CMBDisplay::kNumCrossovers + CMBDisplay::kNumBands;

// The frequency places the tick through axisPosition and the text is drawn as it stands, so the
// two must be changed together.
struct MBDisplayLabel {
    float frequency;
    const char* text;
};

// The steps widen in Hz because the axis is a square root: the ticks fall at about 0, 13, 26, 43,
// 56, 71, 85 and 99.9 percent of the width.
const MBDisplayLabel kMBDisplayLabels[] = {
    {0.0f, "0"},       {350.0f, "350"},     {1500.0f, "1.5k"},   {4000.0f, "4k"},
    {7000.0f, "7k"},   {11000.0f, "11k"},   {16000.0f, "16k"},   {22000.0f, "22k"},
};

// How far the labels reach left and right of the view and below it beyond the font size.
constexpr double kLabelOverhang = 24.0;
constexpr double kLabelDepth = 16.0;

// Accepts the corners in either order, which layoutBands needs when the crossovers lie the wrong
// way round.
CRect normalised(double x1, double y1, double x2, double y2)
{
    return CRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// All four borders count as inside, so a point exactly on a handle's rim still hits it.
bool insideClosed(const CRect& r, const CPoint& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// Clamps before narrowing to eight bits; without that, 256 would wrap round to 0 and turn opaque
// into invisible.
CColor withAlpha(CColor colour, int32_t alpha)
{
    colour.alpha = uint8_t(std::clamp(alpha, 0, 255));
    return colour;
}

}  // namespace

// Any parameter may be null; its stored value then keeps the default. Listening starts before the
// first values are read, so a change from another thread in between leaves a bit in pending_
// instead of going unseen.
CMBDisplay::CMBDisplay(const char* key, Ostra::ParameterProperty* lowCrossover, Ostra::ParameterProperty* highCrossover,
                       Ostra::ParameterProperty* gain1, Ostra::ParameterProperty* gain2,
                       Ostra::ParameterProperty* gain3, Ostra::ParameterProperty* solo1,
                       Ostra::ParameterProperty* solo2, Ostra::ParameterProperty* solo3)
    : CView(getSkinFile()->getRect(key, ".pos")),
      crossovers_{lowCrossover, highCrossover},
      bandParameters_{gain1, gain2, gain3, solo1, solo2, solo3},
      halfHeight_(float(getViewSize().getHeight() / 2.0)),
      parameters_{lowCrossover, highCrossover, gain1, gain2, gain3, solo1, solo2, solo3}
{
    CSkinFile* skin = getSkinFile();
    static const char* const kBandColourKeys[kNumBands] = {".band1_color", ".band2_color", ".band3_color"};
    for (int32_t band = 0; band < kNumBands; ++band)
        bandColours_[size_t(band)] = skin->getColor(key, kBandColourKeys[band]);
    frameWidth_ = skin->getInt(key, ".frame_width");
    frameColour_ = skin->getColor(key, ".frame_color");
    listen();
    // Opened on an effect, the columns show its bands at once rather than after its next change.
    for (int32_t i = 0; i < kListenedParameters; ++i)
        if (parameters_[size_t(i)])
            storeValue(i);
    layoutBands();
}

// Copies values, layout and the bits not yet collected, so the copy also reads changes the source
// has only noted. Hover and drag state are left at their defaults: a copy never starts in the
// middle of a gesture.
CMBDisplay::CMBDisplay(const CMBDisplay& other)
    : CView(other),
      Ostra::ParameterChangeListener(other),
      crossovers_(other.crossovers_),
      crossoverFrequencies_(other.crossoverFrequencies_),
      bandRects_(other.bandRects_),
      edgeHandles_(other.edgeHandles_),
      bandParameters_(other.bandParameters_),
      bandGains_(other.bandGains_),
      halfHeight_(other.halfHeight_),
      gainTop_(other.gainTop_),
      gainBottom_(other.gainBottom_),
      bandColours_(other.bandColours_),
      frameWidth_(other.frameWidth_),
      frameColour_(other.frameColour_),
      parameters_(other.parameters_),
      pending_(other.pending_.load(std::memory_order_acquire))
{
    listen();
}

// Mirrors listen() over the same five slots, so that no parameter keeps a pointer to a destroyed
// view.
CMBDisplay::~CMBDisplay()
{
    for (int32_t i = 0; i < kListenedParameters; ++i)
        if (parameters_[size_t(i)])
            parameters_[size_t(i)]->removeListener(this);
}

void CMBDisplay::listen()
{
    for (int32_t i = 0; i < kListenedParameters; ++i)
        if (parameters_[size_t(i)])
            parameters_[size_t(i)]->addListener(this, false);
}

int32_t CMBDisplay::listenedIndex(const Ostra::ParameterProperty* property) const
{
    // Absent parameters are null entries in the array, so a null argument would otherwise match
    // one of them.
    if (!property)
        return -1;
    for (int32_t i = 0; i < kListenedParameters; ++i)
        if (parameters_[size_t(i)] == property)
            return i;
    return -1;
}

// Indices 0 and 1 are the crossovers, 2 to 4 become gains 0 to 2. The slot must not be null;
// callers check that or come from a parameter that was found in the array.
void CMBDisplay::storeValue(int32_t index)
{
    const float value = parameters_[size_t(index)]->getValue();
    if (index < kNumCrossovers)
        crossoverFrequencies_[size_t(index)] = value;
    else
        bandGains_[size_t(index - kNumCrossovers)] = value;
}

void CMBDisplay::parameterChanged(Ostra::ParameterProperty* property)
{
    const int32_t index = listenedIndex(property);
    if (index < 0)
        return;
    // Only the bit is set here, not the value: several changes of one parameter before the next
    // idle pass collapse into one bit, and the pass then reads the latest value.
    if (CFXGenericEditor::isOffGuiThread()) {
        // Host automation and preset loads: the layout belongs to the GUI thread.
        pending_.fetch_or(1u << index, std::memory_order_release);
        return;
    }
    storeValue(index);
    layoutBands();
    setDirty(true);
}

void CMBDisplay::takePendingChanges()
{
    // Reading and clearing are one atomic step. A change that arrives afterwards sets its bit
    // again and is picked up by the next pass; a separate load and store could wipe it out.
    const uint32_t bits = pending_.exchange(0, std::memory_order_acq_rel);
    if (!bits)
        return;
    for (int32_t i = 0; i < kListenedParameters; ++i)
        if (bits & (1u << i))
            storeValue(i);
    layoutBands();
    setDirty(true);
}

CMessageResult CMBDisplay::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::kOnEditorIdle)
        takePendingChanges();
    return CView::notify(sender, message);
}

// Out-of-range frequencies stick to the borders. On a view 400 pixels wide, 5512.5 Hz is a quarter
// of kNyquist, its root is 0.5, and the result is 200.
float CMBDisplay::axisPosition(float frequency) const
{
    const float width = float(getViewSize().getWidth());
    return width * std::min(1.0f, std::sqrt(std::min(kNyquist, std::max(0.0f, frequency)) / kNyquist));
}

// The inverse of axisPosition: at x = 100 of 400 the share is 0.25, its square 0.0625, and the
// result about 1378 Hz.
float CMBDisplay::frequencyAt(double x) const
{
    const double width = getViewSize().getWidth();
    // Written as a negation so that a NaN width is turned away along with zero and negative ones
    // before the division.
    if (!(width > 0.0))
        return 0.0f;
    const double share = std::clamp(x, 0.0, width) / width;
    return float(kNyquist * std::min(1.0, share * share));
}

void CMBDisplay::layoutBands()
{
    const CRect& r = getViewSize();
    const double x1 = r.left + double(axisPosition(crossoverFrequencies_[0]));
    const double x2 = r.left + double(axisPosition(crossoverFrequencies_[1]));
    const double edges[kNumBands + 1] = {r.left, x1, x2, r.right};
    for (int32_t band = 0; band < kNumBands; ++band) {
        // With a half height of 100, +12 dB puts the column top 50 pixels below the view's top, 0
        // dB puts it at 100 and -24 dB at 200, the bottom, leaving a column of no height.
        const double level = r.top + double(halfHeight_) - double(bandGains_[size_t(band)] / gainTop_) * double(halfHeight_);
        CRect& column = bandRects_[size_t(band)];
        // With the default crossovers of 22050 and 0 Hz, x1 is the right border and x2 the left
        // one; the middle column then comes out spanning the whole view instead of having a
        // negative width.
        column = normalised(edges[band], level, edges[band + 1], r.bottom);
        // The handle is 6 pixels tall around the column top, so a column of no height can still be
        // grabbed.
        edgeHandles_[size_t(band)] = CRect(column.left, column.top - 3.0, column.right, column.top + 3.0);
    }
}

// Reads the parameters on each call, since no listener keeps a stored copy of them. Solos sit
// kNumBands places behind the gains in bandParameters_.
int32_t CMBDisplay::soloedBand() const
{
    for (int32_t band = 0; band < kNumBands; ++band)
        if (Ostra::ParameterProperty* solo = bandParameters_[size_t(kNumBands + band)]; solo && solo->getValue() >= 0.5f)
            return band;
    return -1;
}

// With a label font size of 10 the strip reaches 26 pixels below the view, while the label
// rectangles end at 22. The parent's size bounds the area because nothing outside the parent can
// be repainted through it.
CRect CMBDisplay::paintArea() const
{
    const CRect& r = getViewSize();
    CRect area(r.left - kLabelOverhang, r.top, r.right + kLabelOverhang,
               r.bottom + kLabelDepth + double(getSkinFile()->labelFontSize));
    if (const CView* parent = getParentView())
        area.bound(CRect(0, 0, parent->getViewSize().getWidth(), parent->getViewSize().getHeight()));
    return area;
}

// Never waits for the frame's lock: if it is taken, the miss is noted on the frame and dirty_
// stays set.
void CMBDisplay::setDirty(bool dirty)
{
    dirty_ = dirty;
    CFrame* frame = getFrame();
    if (!dirty || !frame)
        return;
    // The labels are drawn with the view: one area for both, so the parent clears the label
    // strip before they are drawn again.
    if (!frame->tryLock()) {
        frame->noteMissedDirtyView();
        return;
    }
    // The view may have left the frame before the lock was obtained, so membership is checked
    // again under it.
    if (getFrame() == frame) {
        CRect area = paintArea();
        convertRectToAncestor(frame, this, area);
        frame->addDirtyRect(area);
    }
    frame->unlock();
}

void CMBDisplay::draw(CDrawContext* context)
{
    takePendingChanges();
    // Runs even when nothing was pending, because the columns also depend on the view's rectangle,
    // which may have changed since the last layout.
    layoutBands();
    if (!context) {
        dirty_ = false;
        return;
    }
    CSkinFile* skin = getSkinFile();
    const CRect& r = getViewSize();
    const int32_t soloed = soloedBand();

    for (int32_t band = 0; band < kNumBands; ++band) {
        CColor flat;
        CColor::flattenAlpha(flat, bandColours_[size_t(band)]);
        // While a band is soloed the other two drop to a quarter of their opacity: 180 becomes 45,
        // 60 becomes 15 and 255 becomes 63.
        const float d = (soloed < 0 || soloed == band) ? 1.0f : 0.25f;
        // The gradient is given the view's height, not the column's, so equal heights get equal
        // opacity whatever the gain of the band.
        context->fillRectLinearGradient(CRect(r.left, r.top, r.left, r.bottom), withAlpha(flat, int32_t(180.0f * d)),
                                        withAlpha(flat, int32_t(60.0f * d)), 1.0);
        const CRect& column = bandRects_[size_t(band)];
        context->drawRect(CRect(std::floor(column.left) + 0.5, std::floor(column.top) + 0.5,
                                std::floor(column.right) - 0.5, std::floor(column.bottom) - 0.5),
                          kDrawFilled);
        context->setFillColor(withAlpha(flat, int32_t(255.0f * d)));
        context->drawEllipse(edgeHandles_[size_t(band)], kDrawFilled);
    }

    const double fw = double(frameWidth_);
    context->setLineWidth(fw);
    context->setFrameColor(frameColour_);
    const double centre = std::floor(r.top + double(halfHeight_)) + 0.5;
    context->drawLine(r.left + fw, centre, r.right - fw, centre);

    context->setLineWidth(0.6);
    context->setFrameColor(skin->kDisplayTextColor);
    for (int32_t band = 0; band < kNumCrossovers; ++band) {
        // The right borders of the first two columns are the crossover lines; the third column
        // ends at the view's border and gets none.
        const double x = std::floor(bandRects_[size_t(band)].right) - 0.5;
        context->drawLine(x, r.top, x, r.bottom);
    }
    if (hoveredCrossover_ >= 0) {
        context->setLineWidth(4.0);
        const double x = bandRects_[size_t(hoveredCrossover_)].right;
        context->drawLine(x, r.top, x, r.bottom);
    }

    context->setLineWidth(fw);
    context->setFrameColor(frameColour_);
    context->drawRect(CRect(std::floor(r.left) + 0.5, std::floor(r.top) + 0.5, std::floor(r.right) - 0.5,
                            std::floor(r.bottom) - 0.5),
                      kDrawStroked);

    // The labels lie below the view: outside the clip the parent gave it.
    const CRect saved = context->getClipRectLocal();
    context->resetClipRect();
    const double fontSize = double(skin->labelFontSize);
    context->setLineWidth(1.0);
    context->setFrameColor(skin->fxLabelColor);
    context->setFont(&kFontOswald, fontSize, 0);
    context->setFontColor(skin->fxLabelColor);
    for (const MBDisplayLabel& label : kMBDisplayLabels) {
        // Cut to a whole pixel, then moved by a half for a sharp line: in a view starting at 10
        // and 400 wide, 4000 Hz lands at 180.37, so the tick stands at 180.5.
        const int32_t x = int32_t(r.left + double(axisPosition(label.frequency)));
        const double tickX = double(x) + 0.5;
        context->drawLine(tickX, r.bottom + 4.0, tickX, r.bottom + 12.0);
        const int32_t halfWidth = int32_t(context->getStringWidth(label.text)) >> 1;
        context->drawString(label.text, CRect(double(x - halfWidth), r.bottom + 14.0, double(x + halfWidth),
                                              r.bottom + 12.0 + fontSize),
                            true, kCenterText);
    }
    // Put back the parent's clip, or whatever is drawn next with this context could paint outside
    // its own area.
    context->setClipRect(saved);
    dirty_ = false;
}

bool CMBDisplay::crossoverInReach(int32_t crossover, const CPoint& where) const
{
    const double line = getViewSize().left + double(axisPosition(crossoverFrequencies_[size_t(crossover)]));
    // The distance is truncated before the comparison, so 7.9 pixels still count as in reach and
    // 8.0 do not. Height plays no part.
    return int32_t(std::fabs(where.x - line)) < kCrossoverReach;
}

// Tests the full height of the view, so a click above a short column still finds its band. On a
// shared border the left band wins.
int32_t CMBDisplay::bandColumnAt(const CPoint& where) const
{
    const CRect& r = getViewSize();
    if (where.y < r.top || where.y > r.bottom)
        return -1;
    for (int32_t band = 0; band < kNumBands; ++band) {
        const CRect& column = bandRects_[size_t(band)];
        if (where.x >= column.left && where.x <= column.right)
            return band;
    }
    return -1;
}

// A null parameter leaves the text empty, which clears the previous readout.
void CMBDisplay::showReadout(Ostra::ParameterProperty* property)
{
    CFrame* frame = getFrame();
    if (!frame)
        return;
    char text[Ostra::kParameterTextCapacity] = {};
    if (property)
        Ostra::formatParameterValue(property, text, false, true, false);
    frame->setHintText(text);
}

void CMBDisplay::setSolo(int32_t band, float normalized)
{
    Ostra::ParameterProperty* solo = bandParameters_[size_t(kNumBands + band)];
    if (!solo)
        return;
    CFrame* frame = getFrame();
    // A gesture of its own, so the host records the change and the solo buttons follow.
    if (frame)
        frame->beginEdit(solo);
    solo->setNormalizedAndNotify(normalized);
    if (frame)
        frame->endEdit(solo);
    if (CMerrabelEditor* editor = getEditor())
        editor->parameterChanged(solo, this);
}

CMouseEventResult CMBDisplay::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    takePendingChanges();
    layoutBands();
    const CRect& r = getViewSize();
    // Without a solo parameter for the first band, the right button falls through and drags like
    // the left one.
    if ((buttons & kRButton) && bandParameters_[kNumBands]) {
        const int32_t clicked = bandColumnAt(where);
        if (clicked < 0)
            return kMouseEventHandled;
        const int32_t soloed = soloedBand();
        if (soloed < 0) {
            setSolo(clicked, 1.0f);
        } else if (soloed == clicked) {
            setSolo(clicked, 0.0f);
        } else {
            // The old solo goes off before the new one goes on, so this click never has both on at
            // once.
            setSolo(soloed, 0.0f);
            setSolo(clicked, 1.0f);
        }
        // Solo changes do not come back through parameterChanged, so the dimming needs its own
        // repaint.
        setDirty(true);
        return kMouseEventHandled;
    }

    const double width = r.getWidth();
    Ostra::ParameterProperty* clickedGain = nullptr;
    float clickedValue = -1.0f;
    // The upper crossover is tried first, here and in the hover test, so the highlighted line is
    // the one that gets grabbed. With lines at 200 and 206, a press at 203 takes the upper.
    if (crossoverInReach(1, where)) {
        activeParameter_ = crossovers_[1];
        dragKind_ = kCrossoverDrag;
        const double x1 = double(axisPosition(crossoverFrequencies_[0]));
        // The minus sign marks a lower limit. With the other line at 100 of 400 pixels, the limit
        // lies at 104, about 1491 Hz, and is stored as -1491. It is fixed for the whole drag.
        dragBound_ = -frequencyAt(std::clamp(x1 + kCrossoverGap, 0.0, width));
    } else if (crossoverInReach(0, where)) {
        activeParameter_ = crossovers_[0];
        dragKind_ = kCrossoverDrag;
        const double x2 = double(axisPosition(crossoverFrequencies_[1]));
        dragBound_ = frequencyAt(std::clamp(x2 - kCrossoverGap, 0.0, width));
    } else {
        for (int32_t band = 0; band < kNumBands; ++band) {
            const CRect& column = bandRects_[size_t(band)];
            if (!(where.x >= column.left && where.x <= column.right && where.y >= r.top && where.y <= r.bottom))
                continue;
            activeParameter_ = bandParameters_[size_t(band)];
            dragKind_ = kGainDrag;
            const bool onEdge = insideClosed(edgeHandles_[size_t(band)], where);
            clickedGain = onEdge ? nullptr : activeParameter_;
            // Height as a share from the bottom: 50 pixels below the top of a 200-pixel view gives
            // 0.75.
            clickedValue = float(1.0 - (where.y - r.top) / r.getHeight());
        }
    }
    if (!activeParameter_) {
        dragKind_ = kNoDrag;
        return kMouseEventNotHandled;
    }
    if (CFrame* frame = getFrame())
        frame->beginEdit(activeParameter_);
    // A click inside a column, not on its top edge, sets the gain from the click height.
    if (clickedGain)
        clickedGain->setNormalizedAndNotify(std::clamp(clickedValue, 0.0f, 1.0f));
    // Performs the first drag step at once, so a press without any movement also sets the value
    // and shows the readout. It relies on the edit having been opened above.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CMBDisplay::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    const CRect& r = getViewSize();
    if (activeParameter_ && dragKind_ != kNoDrag) {
        if (dragKind_ == kCrossoverDrag) {
            float f = frequencyAt(double(float(where.x - r.left)));
            if (dragBound_ > 0.0f)
                f = std::min(dragBound_, f);
            else if (dragBound_ < 0.0f)
                f = std::max(-dragBound_, f);
            activeParameter_->setValue(f);
        } else {
            const float y = float(where.y - r.top);
            // With a half height of 100, y = 50 gives 12 dB; y = 95 gives 1.2 dB, which snaps to
            // 0; y = -20 gives 28.8 dB, which the clamp cuts to 24.
            float g = (halfHeight_ - y) / halfHeight_ * kGainRange;
            g = std::clamp(g, gainBottom_, gainTop_);
            if (std::fabs(g) < kSnapDb)
                g = 0.0f;
            activeParameter_->setValue(g);
        }
        // Other views of the parameter follow.
        if (CMerrabelEditor* editor = getEditor())
            editor->parameterChanged(activeParameter_, this);
        showReadout(activeParameter_);
        return kMouseEventHandled;
    }
    (void)buttons;
    const int32_t hovered = crossoverInReach(1, where) ? 1 : crossoverInReach(0, where) ? 0 : -1;
    // Repaints only when the highlight changes, not on every movement of the mouse.
    if (hovered != hoveredCrossover_) {
        hoveredCrossover_ = hovered;
        setDirty(true);
    }
    Ostra::ParameterProperty* under = hovered == 1 ? crossovers_[1] : hovered == 0 ? crossovers_[0] : nullptr;
    if (hovered < 0)
        for (int32_t band = 0; band < kNumBands && !under; ++band)
            if (insideClosed(edgeHandles_[size_t(band)], where))
                under = bandParameters_[size_t(band)];
    showReadout(under);
    return kMouseEventNotHandled;
}

CMouseEventResult CMBDisplay::onMouseUp(CPoint& where, const CButtonState& /*buttons*/)
{
    if (activeParameter_)
        if (CFrame* frame = getFrame())
            frame->endEdit(activeParameter_);
    // Cleared after endEdit, which needs it, and before onMouseMoved, which would otherwise take
    // another drag step instead of refreshing highlight and readout for the release point.
    activeParameter_ = nullptr;
    dragKind_ = kNoDrag;
    CButtonState none = 0;
    onMouseMoved(where, none);
    return kMouseEventHandled;
}

CMouseEventResult CMBDisplay::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    // During a drag the highlight stays, even outside the view; onMouseUp works it out anew.
    if (hoveredCrossover_ >= 0 && !activeParameter_) {
        hoveredCrossover_ = -1;
        setDirty(true);
    }
    return CView::onMouseExited(where, buttons);
}

bool CMBDisplay::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CMBDisplay") == 0) || CView::isTypeOf(className);
}

}  // namespace Merra
