/*
 * Lets the user paint the filter as a curve and shows the spectrum of a playing voice behind it.
 * Mouse events feed applyStroke, which maps pixels to harmonics, changes gains_ and passes them to
 * writeWorking, which writes them to the engine and tells the frame. In the other direction,
 * readSpectra refreshes gains_ and voice_ from the engine at each draw, and the idle pass
 * refreshes voice_ alone. busy_ marks the time in which gains_ holds an edit not yet written, and
 * both readers stand back while it is set. The undo snapshots are taken at button press and
 * release, around the strokes.
 */
#include "source/editor/spectral/CWaveTable_SpectralEditor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CORE/Ticks.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CGraphicsPath.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/spectral/SpectralRandom.h"
#include "source/editor/spectral/SpectralViewDrawing.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"

namespace Merra {

using namespace spectral;

namespace {

// The raised-cosine blend between neighbouring bins, tabulated once.
constexpr int32_t kBlendSteps = 65535;

const std::array<float, kBlendSteps + 1>& blendTable()
{
    // Built on the first call and shared by all views. It rises from 0 at index 0 to 1 at index
    // 65535 with a flat slope at both ends, so the curve passes through each harmonic without a
    // corner.
    static const std::array<float, kBlendSteps + 1> table = [] {
        std::array<float, kBlendSteps + 1> t{};
        for (int32_t i = 0; i <= kBlendSteps; ++i)
            t[size_t(i)] = float((1.0 - std::cos(M_PI * double(i) / kBlendSteps)) * 0.5);
        return t;
    }();
    return table;
}

CRect freeDisplayOf(const CRect& size)
{
    return CRect(size.left + CWaveTable_SpectralEditor::kLabelStrip, size.top, size.right,
                 size.bottom - CWaveTable_SpectralEditor::kBottomStrip);
}

}  // namespace

CWaveTable_SpectralEditor::CWaveTable_SpectralEditor(const CRect& size, CFrame* frame, CQuorvel* core,
                                                     int32_t oscillator)
    : CView(size, frame), CSpectrumUndo(core), core_(core), oscillator_(oscillator), display_(freeDisplayOf(size))
{
    // These arrays have no initial values in the class, and the voice read inside setOscillator
    // may fail and leave voice_ alone, so both are filled first.
    std::fill(std::begin(gains_), std::end(gains_), 1.0f);
    std::fill(std::begin(voice_), std::end(voice_), 0.0f);
    setOscillator(0);
}

CWaveTable_SpectralEditor::~CWaveTable_SpectralEditor() = default;

CView* CWaveTable_SpectralEditor::newCopy() const
{
    return new CWaveTable_SpectralEditor(getViewSize(), nullptr, core_, oscillator_);
}

void CWaveTable_SpectralEditor::setOscillator(int32_t oscillator)
{
    // Out of range indices are clamped to 0..7, and the member is set first because every call
    // below works on oscillator_.
    oscillator_ = std::clamp(oscillator, 0, 7);
    voiceReader_ = core_ ? core_->getDisplayReadouts().watchOscillator(oscillator_) : ReadoutReader();
    displayCopy_ = displayCopyOf(core_, oscillator_);
    readSpectra();
    setDirty(true);
}

void CWaveTable_SpectralEditor::readSpectra()
{
    // Without this test a read in the middle of an edit would replace the changed gains with the
    // engine's old ones.
    if (busy_.load(std::memory_order_acquire))
        return;
    readFilter(core_, oscillator_, gains_);
    float voice[kFilterSize];
    if (readVoiceSpectrum(core_, oscillator_, voiceRow_, voice))
        for (int32_t i = 0; i < kFilterSize; ++i)
            voice_[i] = 2.0f * voice[i];
}

void CWaveTable_SpectralEditor::updateFromParameter(Ostra::IPluginParameter* /*parameter*/)
{
    readSpectra();
    setDirty(true);
}

bool CWaveTable_SpectralEditor::removed(CView* parent) { return CView::removed(parent); }

void CWaveTable_SpectralEditor::onSizeChanged()
{
    const CView* parent = getParentView();
    if (!parent)
        return;
    const CRect within = parent->getViewSize();
    // The view never grows beyond its parent and is placed at the origin. The display rectangle
    // must be derived again from the new size, since the mapping between pixels and gains depends
    // on it.
    CRect own(0, 0, std::min(getViewSize().getWidth(), within.getWidth()),
              std::min(getViewSize().getHeight(), within.getHeight()));
    CView::setViewSize(own, true);
    setMouseableArea(own);
    display_ = freeDisplayOf(own);
}

int32_t CWaveTable_SpectralEditor::columnOf(double x) const
{
    const double width = display_.getWidth();
    // Adding 0.02 before flooring lets coordinates just under a whole pixel count as that pixel.
    // With the display starting at 18, an x of 29.99 gives 30 - 18 = column 12. The upper clamp is
    // the width itself, one past the last pixel column.
    const double column = std::floor(x + 0.02) - std::floor(display_.left + 0.02);
    return int32_t(std::clamp(column, 0.0, width));
}

double CWaveTable_SpectralEditor::gainOfY(double y, bool snap) const
{
    const double h = display_.getHeight();
    // Clamping the height lets a drag above or below the display reach the top or bottom value and
    // stay there.
    return gainOfHeight(std::clamp(snappedHeight(y, display_.top, h, snap), 0.0, 1.0), h);
}

double CWaveTable_SpectralEditor::yOfGain(double gain) const
{
    // Heights count upwards while y grows downwards, hence the subtraction from the bottom edge.
    return display_.bottom - display_.getHeight() * heightOfGain(gain, display_.getHeight());
}

void CWaveTable_SpectralEditor::columnBins(int32_t column, int32_t& first, int32_t& last) const
{
    const double width = display_.getWidth();
    const double c = std::clamp(double(column), 0.0, width);
    first = harmonicOfColumn(c, width);
    // A column runs up to the harmonic before the next column's first. Where several columns share
    // a harmonic that would come out one too low, so the maximum keeps one bin: columns starting
    // at 3 and 3 give 3..3, columns starting at 200 and 204 give 200..203.
    last = std::max(first, harmonicOfColumn(std::min(c + 1.0, width + 1.0), width) - 1);
}

void CWaveTable_SpectralEditor::applyStroke(CPoint a, CPoint b, bool snap)
{
    busy_.store(true, std::memory_order_release);
    int32_t ca = columnOf(a.x), cb = columnOf(b.x);
    // The ends and their columns are swapped together, so the loop below can run left to right for
    // strokes drawn in either direction.
    if (ca > cb) {
        std::swap(a, b);
        std::swap(ca, cb);
    }
    const auto fillColumn = [this](int32_t column, float gain) {
        int32_t first = 0, last = 0;
        columnBins(column, first, last);
        // A column at the right edge can map beyond the editable bins, so the second test stops
        // the fill at kFreeBins.
        for (int32_t bin = first; bin <= last && bin < kFreeBins; ++bin)
            gains_[bin] = gain;
    };
    if (cb - ca < 2) {
        fillColumn(cb, float(gainOfY(b.y, snap)));
    } else {
        // The ends are at least two columns apart here, so the division can't be by zero. From
        // column 10 to 14, column 11 takes the y a quarter of the way from a to b.
        for (int32_t c = ca; c <= cb; ++c) {
            const double y = a.y + (b.y - a.y) * double(c - ca) / double(cb - ca);
            fillColumn(c, float(gainOfY(y, snap)));
        }
    }
    writeWorking();
    busy_.store(false, std::memory_order_release);
    setDirty(true);
}

void CWaveTable_SpectralEditor::writeWorking()
{
    // Applied on every write, whatever the edit did: bins from kFreeBins upwards are cut, and bin
    // 0, which the curve doesn't show, follows bin 1.
    std::fill(gains_ + kFreeBins, gains_ + kFilterSize, 0.0f);
    gains_[0] = gains_[1];
    // The frame is told only after a successful write, so other listeners don't read again for
    // nothing.
    if (writeFilter(core_, oscillator_, gains_))
        notifyFrame(this, Notify::OSCSpectrumChanged);
}

void CWaveTable_SpectralEditor::randomize() 
{
    uint64_t ticks = 0;
    // Only the low 32 bits of the tick count are kept as the seed.
    randomize(uint32_t(Core::read_tick_count(ticks)));
}

void CWaveTable_SpectralEditor::randomize(uint32_t seed)
{
    busy_.store(true, std::memory_order_release);
    SpectralRandom random(seed);
    // Bin 0 uses up the first number although writeWorking then overwrites it with bin 1's, so bin
    // 1 takes the second number of the sequence.
    for (int32_t i = 0; i < kFreeBins; ++i)
        gains_[i] = random.next();
    writeWorking();
    busy_.store(false, std::memory_order_release);
    setDirty(true);
}

void CWaveTable_SpectralEditor::updateHint(const CPoint& where, bool valueUnderMouse)
{
    CFrame* frame = getFrame();
    if (!frame)
        return;
    const double width = display_.getWidth();
    const double column = std::clamp(std::floor(where.x - display_.left), 0.0, width);
    // The clamp keeps the index inside gains_ for whatever the column map returns at the edges.
    const int32_t bin = std::clamp(harmonicOfColumn(column, width), 0, kFilterSize - 1);
    const double gain = valueUnderMouse ? double(gains_[bin]) : gainOfY(where.y, true);
    char text[64];
    // Caught before the logarithm, which has no finite value at zero.
    if (gain < 1e-11) {
        std::snprintf(text, sizeof text, "BIN: %i / -oodB", bin);
    } else {
        double level = 20.0 * std::log10(gain);
        // Outside line mode levels within 1 dB of zero are shown as zero: a gain of 0.9 is -0.92
        // dB and reads 0.00dB. Line mode draws without the snap and shows the exact figure.
        if (!lineMode_ && std::fabs(level) < 1.0)
            level = 0.0;
        std::snprintf(text, sizeof text, "BIN: %i / %.2fdB", bin, level);
    }
    frame->setHintText(text);
}

CMouseEventResult CWaveTable_SpectralEditor::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kAnyButton))
        return kMouseEventNotHandled;
    dragging_ = true;
    start_ = last_ = mouse_ = where;
    // The snapshot must come before the onMouseMoved call below, which already paints the first
    // point; otherwise undo would miss that change.
    beginUndo(oscillator_);
    // Needs exactly the left button and Alt; another button or a further modifier gives a normal
    // stroke. It is set before onMouseMoved, which branches on it.
    lineMode_ = (buttons & (kAnyButton | kAnyModifier)) == (kLButton | kAlt);
    onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CWaveTable_SpectralEditor::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    mouse_ = where;
    if (dragging_ && lineMode_) {
        setDirty(true);
    } else if (dragging_) {
        // Strokes run from the previous point to this one, so fast movements leave no unpainted
        // columns between events. last_ moves on only afterwards.
        applyStroke(last_, where, !(buttons & kShift));
        updateHint(where, false);
        last_ = where;
    } else {
        updateHint(where, true);
    }
    return kMouseEventHandled;
}

CMouseEventResult CWaveTable_SpectralEditor::onMouseUp(CPoint& where, const CButtonState& /*buttons*/)
{
    if (!dragging_)
        return kMouseEventHandled;
    // A line touches the gains only now, in one stroke, and before endUndo so that the second
    // snapshot includes it.
    if (lineMode_)
        applyStroke(start_, where, false);
    endUndo();
    if (CFrame* frame = getFrame())
        frame->setHintText("");
    lineMode_ = false;
    dragging_ = false;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CWaveTable_SpectralEditor::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // During a drag the hint stays, since the stroke goes on outside the view.
    if (!dragging_)
        if (CFrame* frame = getFrame())
            frame->setHintText("");
    return kMouseEventHandled;
}

bool CWaveTable_SpectralEditor::readVoiceSpectrumBesideTheScope(float* voice)
{
    // With no voice the row is the editor's display copy, which the scope's tick renders under
    // the frame's lock: a busy frame leaves the read to the next idle pass.
    CFrame* frame = getFrame();
    // A failed try returns before the unlock below, so only a lock taken here is released. Without
    // a frame the read goes ahead unlocked.
    if (frame && !frame->tryLock())
        return false;
    const bool read = readVoiceSpectrum(core_, oscillator_, voiceRow_, voice);
    if (frame)
        frame->unlock();
    return read;
}

CMessageResult CWaveTable_SpectralEditor::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::kOnEditorIdle && isVisibleInHierarchy() && !busy_.load(std::memory_order_acquire)) {
        float voice[kFilterSize];
        if (readVoiceSpectrumBesideTheScope(voice)) {
            for (float& v : voice)
                v *= 2.0f;
            // Repaints only on a real change, so a steady sound or silence costs no drawing.
            if (std::memcmp(voice, voice_, sizeof voice) != 0) {
                std::memcpy(voice_, voice, sizeof voice);
                setDirty(true);
            }
        }
    }
    return CView::notify(sender, message);
}

double CWaveTable_SpectralEditor::curveHeight(const float* values, int32_t column) const
{
    const double width = display_.getWidth();
    const double x = width > 0 ? double(column) / width : 0.0;
    // Maps the width to harmonics 1..513 along a cubic. At a width of 400, column 40 gives 512 *
    // 0.001 + 1 = 1.512, column 100 gives 9 and column 200 gives 65.
    const double p = 512.0 * x * x * x + 1.0;
    const int32_t i = int32_t(p);
    const double f = p - double(i);
    const double h = display_.getHeight();
    const auto height = [&](int32_t bin) { return bin > 512 ? 0.0 : heightOfGain(values[bin], h); };
    const double a = height(i);
    // At harmonic 512 the curve holds its height instead of blending towards the zero beyond it,
    // and the bounds also keep the index within the values. The drop to zero comes at 513.
    const double b = i >= 512 ? a : height(i + 1);
    // The fraction is below 1, so the rounded index stays within the table. For p = 1.512 the
    // weight is about 0.52, a little over half way from harmonic 1's height to harmonic 2's.
    const double w = blendTable()[size_t(std::lround(f * kBlendSteps))];
    return a + (b - a) * w;
}

void CWaveTable_SpectralEditor::draw(CDrawContext* context)
{
    readSpectra();
    CSkinFile* skin = getSkinFile();
    const CSkinFile::spectral_layout_t& layout = skin->spectralLayout;
    drawLevelGrid(context, display_, getViewSize().left, 8.0, layout.grid_color, skin->kDisplayColor4);

    const CRect savedClip = context->getClipRectLocal();
    CRect clip = display_;
    // Intersecting with the clip already set keeps a partial repaint from drawing outside the area
    // asked for.
    clip.bound(savedClip);
    context->setClipRect(clip);
    const int32_t width = int32_t(display_.getWidth());
    const double h = display_.getHeight();
    const auto tracePath = [&](CGraphicsPath& path, const float* values) {
        for (int32_t c = 0; c < width; ++c) {
            // Starts one pixel outside the display so that the clip hides the end of the stroked
            // line; the far end runs 20 pixels past the right edge for the same reason.
            const double x = c == 0 ? display_.left - 1.0 : display_.left + c;
            const double y = display_.bottom - h * curveHeight(values, c);
            if (c == 0)
                path.moveTo(float(x), float(y));
            else
                path.lineTo(float(x), float(y));
        }
        path.lineTo(float(display_.right + 20.0), float(display_.bottom - h * curveHeight(values, width)));
    };
    {
        CGraphicsPath ghost(context, true);
        ghost.setLineWidth(1.25f);
        ghost.setColor(layout.free_ghost);
        tracePath(ghost, voice_);
        ghost.drawPath(kDrawStroked, false, false);
    }
    {
        CGraphicsPath filter(context, true);
        tracePath(filter, gains_);
        // Closes the shape below and beside the display, where the clip cuts it off, so no edge of
        // the fill shows inside.
        filter.lineTo(float(display_.right + 20.0), float(display_.bottom + 20.0));
        filter.lineTo(float(display_.left - 1.0), float(display_.bottom + 20.0));
        context->setFillColor(layout.free_fill_hi);
        filter.fillGradientRect(CPoint(display_.left, display_.top), CPoint(display_.left, display_.bottom),
                                layout.free_fill_hi, layout.free_fill_lo, 1.0f);
        filter.drawPath(kDrawFilled, true, false);
    }
    {
        CGraphicsPath outline(context, true);
        outline.setLineWidth(1.25f);
        outline.setColor(layout.free_bar_top);
        tracePath(outline, gains_);
        outline.drawPath(kDrawStroked, false, false);
    }
    // Restored before the line preview, which may therefore reach outside the display when the
    // mouse does.
    context->setClipRect(savedClip);

    if (dragging_ && lineMode_) {
        context->setLineWidth(2.0);
        context->setFrameColor(skin->kDisplayTextColor);
        context->drawLine(start_.x, start_.y, mouse_.x, mouse_.y);
    }
    setDirty(false);
}

}  // namespace Merra
