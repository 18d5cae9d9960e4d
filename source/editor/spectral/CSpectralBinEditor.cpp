/*
 * Paints the spectral filter as one bar per harmonic and puts that strip in a horizontally zoomed
 * scroll view. Bars count from 0 and harmonics from 1, so bar i stands for harmonic i + 1
 * throughout. Each draw rereads the levels and the parent's scroll position before it paints, and
 * the grid and hover label use that position to stay in sight. In the other direction buildFilter
 * spreads the bar levels over a whole gain array. The scroll view creates the strip, hands it to
 * its content container and passes oscillator changes and randomizing on to it.
 */
#include "source/editor/spectral/CSpectralBinEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/spectral/SpectralViewDrawing.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"

namespace Merra {

using namespace spectral;

namespace {
constexpr double kBinLabelStrip = 15.0;
constexpr double kBinSpacing = 0.0;

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 6 & 5 is 4. The
// n > 0 test is needed because 0 & -1 is 0 as well.
bool isPowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }
}  // namespace

// Harmonics 1..32 each, then those nearest the semitones of octaves 5 to 7; a harmonic between
// two semitones carries both.
const CSpectralBinEditor::octave_label_t CSpectralBinEditor::kOctaveLabelTable[kOctaveLabels] = {
    {1, " Oct 0 -- -"},      {2, " Oct 1 -- -"},      {3, " Oct 1 + 7"},        {4, " Oct 2 -- -"},
    {5, " Oct 2 + 4"},       {6, " Oct 2 + 7"},       {7, " Oct 2 + 10"},       {8, " Oct 3 -- -"},
    {9, " Oct 3 + 2"},       {10, " Oct 3 + 4"},      {11, " Oct 3 + 5 / 6"},   {12, " Oct 3 + 7"},
    {13, " Oct 3 + 8 / 9"},  {14, " Oct 3 + 10"},     {15, " Oct 3 + 11"},      {16, " Oct 4 -- -"},
    {17, " Oct 4 + 1"},      {18, " Oct 4 + 2"},      {19, " Oct 4 + 3"},       {20, " Oct 4 + 4"},
    {21, " Oct 4 + 5"},      {22, " Oct 4 + 5 / 6"},  {23, " Oct 4 + 6"},       {24, " Oct 4 + 7"},
    {25, " Oct 4 + 8"},      {26, " Oct 4 + 8 / 9"},  {27, " Oct 4 + 9"},       {28, " Oct 4 + 10"},
    {29, " Oct 4 + 10 / 11"}, {30, " Oct 4 + 11"},    {31, " Oct 4 + 11 / 12"}, {32, " Oct 5 -- -"},
    {34, " Oct 5 + 1"},      {36, " Oct 5 + 2"},      {38, " Oct 5 + 3"},       {40, " Oct 5 + 4"},
    {42, " Oct 5 + 5"},      {45, " Oct 5 + 6"},      {48, " Oct 5 + 7"},       {51, " Oct 5 + 8"},
    {54, " Oct 5 + 9"},      {57, " Oct 5 + 10"},     {60, " Oct 5 + 11"},      {61, " Oct 5 + 11"},
    {64, " Oct 6 -- -"},     {68, " Oct 6 + 1"},      {72, " Oct 6 + 2"},       {76, " Oct 6 + 3"},
    {81, " Oct 6 + 4"},      {85, " Oct 6 + 5"},      {90, " Oct 6 + 6"},       {91, " Oct 6 + 6"},
    {96, " Oct 6 + 7"},      {102, " Oct 6 + 8"},     {107, " Oct 6 + 9"},      {108, " Oct 6 + 9"},
    {114, " Oct 6 + 10"},    {121, " Oct 6 + 11"},    {128, " Oct 7 -- -"},     {135, " Oct 7 + 1"},
    {136, " Oct 7 + 1"},     {144, " Oct 7 + 2"},     {152, " Oct 7 + 3"},      {161, " Oct 7 + 4"},
    {162, " Oct 7 + 4"},     {171, " Oct 7 + 5"},     {181, " Oct 7 + 6"},      {192, " Oct 7 + 7"},
    {203, " Oct 7 + 8"},     {215, " Oct 7 + 9"},     {228, " Oct 7 + 10"},     {241, " Oct 7 + 11"},
    {242, " Oct 7 + 11"},    {256, " Oct 8 -- -"},
};

CSpectralBinEditor::CSpectralBinEditor(const CRect& size, CFrame* frame, CQuorvel* core)
    : CSpectralBarEditor(size, frame, core, kBins, kBinLabelStrip, kBinSpacing)
{
    // A bar covers the range first to last; here both ends are the same harmonic, in the filter
    // bars and the voice bars alike. The ranges are filled in before the first refreshLevels.
    for (int32_t i = 0; i < kBins; ++i)
        for (bar_t* bar : {&filter_[size_t(i)], &voice_[size_t(i)]})
            bar->first = bar->last = i + 1;
    refreshLevels();
}

// The copy shares the core but has no frame, and its scroll offset starts again at 0.
CView* CSpectralBinEditor::newCopy() const { return new CSpectralBinEditor(getViewSize(), nullptr, core_); }

bool CSpectralBinEditor::isTypeOf(const char* className) const
{
    return std::strcmp(className, "CSpectralBinEditor") == 0 || CView::isTypeOf(className);
}

void CSpectralBinEditor::setViewSize(const CRect& rect, bool invalidate)
{
    // The new rectangle is stored first, so that layoutDisplay works from the new size. The mouse
    // area is moved along with it, or clicks would still be taken at the old place.
    CView::setViewSize(rect, invalidate);
    setMouseableArea(rect);
    layoutDisplay();
}

void CSpectralBinEditor::readScrollOffset()
{
    const CView* parent = getParentView();
    // Scrolling right moves the parent to a negative left edge: left = -120 gives an offset of
    // 120. A positive left edge, or no parent, gives 0.
    scrollOffset_ = parent ? std::max(0.0, -parent->getViewSize().left) : 0.0;
}

void CSpectralBinEditor::onSizeChanged()
{
    const CView* parent = getParentView();
    if (!parent)
        return;
    const CRect& own = getViewSize();
    // Only the right edge changes, to match the parent's width. The offset is read afterwards
    // because the parent may have moved as well; without a parent both size and offset stay as
    // they were.
    setViewSize(CRect(own.left, own.top, own.left + parent->getViewSize().getWidth(), own.bottom), true);
    readScrollOffset();
}

// The index into gains is the harmonic number, so gains[1] comes from bar 0 and gains[257] from
// bar 256. Slot 0 belongs to no harmonic and is silenced. From slot 258 on, the last bar's level
// is repeated; the caller must supply kFilterSize floats.
void CSpectralBinEditor::buildFilter(float* gains) const
{
    gains[0] = 0.0f;
    for (int32_t n = 1; n <= kBins; ++n)
        gains[n] = filter_[size_t(n - 1)].level;
    std::fill(gains + kBins + 1, gains + kFilterSize, filter_[size_t(kBins - 1)].level);
}

// Text must already be a terminated string, as its length decides where the label goes. A harmonic
// without a row, such as 33, leaves it unchanged.
void CSpectralBinEditor::appendOctaveLabels(int32_t harmonic, char* text, size_t size)
{
    for (const octave_label_t& row : kOctaveLabelTable)
        if (row.harmonic == harmonic) {
            const size_t used = std::strlen(text);
            // At least one character must fit beside the terminator. With size 96 and 20
            // characters used, snprintf gets 76 bytes and cuts a longer label short.
            if (used + 1 < size)
                std::snprintf(text + used, size - used, "%s", row.label);
        }
}

void CSpectralBinEditor::formatHint(int32_t bar, char* text, size_t size) const
{
    const float level = filter_[size_t(bar)].level;
    // The logarithm of zero has no finite value, so a closed bar gets its own text. Bar 6 at level
    // 0.5 reads "BIN7: -6.02dB Oct 2 + 10".
    if (level > 0.0f)
        std::snprintf(text, size, "BIN%i: %.2fdB", bar + 1, 20.0 * std::log10(double(level)));
    else
        std::snprintf(text, size, "BIN%i: -oodB", bar + 1);
    appendOctaveLabels(bar + 1, text, size);
}

void CSpectralBinEditor::draw(CDrawContext* context)
{
    // Both are read on every draw, so the picture follows changes that did not pass through this
    // view.
    refreshLevels();
    readScrollOffset();
    CSkinFile* skin = getSkinFile();
    const CSkinFile::spectral_layout_t& layout = skin->spectralLayout;

    const double h = display_.getHeight();
    for (int32_t i = 0; i < kBins; ++i) {
        const double left = display_.left + double(i) * barWidth_;
        const double right = left + barWidth_ - kBinSpacing;
        const bool hovered = i == hovered_;
        // Harmonics 1, 2, 4 and so on up to 256, the octaves of the fundamental, get the other
        // background.
        context->setFillColor(isPowerOfTwo(i + 1) ? layout.bin_bg_harmonic : layout.bin_bg_normal);
        context->drawRect(CRect(left, display_.top, right, display_.bottom), kDrawFilled);
        // The filled bar shows the voice level, capped at the display's top; the line drawn later
        // at y shows the filter level. With h = 200 a voice height of 0.25 fills the lowest 50
        // units.
        const CRect bar(left, display_.bottom - h * std::min(double(voice_[size_t(i)].height), 1.0), right,
                        display_.bottom);
        if (hovered) {
            context->setFillColor(layout.bin_mouse_over);
            context->drawRect(bar, kDrawFilled);
        } else if (bar.getHeight() > 0.0) {
            // The gradient is the next fill's paint, top to bottom.
            context->fillRectLinearGradient(CRect(bar.left, bar.top, bar.left, bar.bottom), layout.bin_normal,
                                            layout.bin_normal.scaled(0.1f), 1.0);
            context->drawRect(bar, kDrawFilled);
        }
        const double y = display_.bottom - h * filter_[size_t(i)].height;
        context->setLineWidth(2.0);
        context->setFrameColor(layout.bin_bar_top);
        context->drawLine(left, y, right, y);
    }

    // The grid and its labels stay at the visible left edge.
    CRect shifted = display_;
    shifted.left += scrollOffset_;
    drawLevelGrid(context, shifted, getViewSize().left + scrollOffset_, 8.0, layout.grid_color, skin->kDisplayColor4);

    if (hovered_ >= 0) {
        char text[96];
        std::snprintf(text, sizeof text, "BIN-%i", hovered_ + 1);
        appendOctaveLabels(hovered_ + 1, text, sizeof text);
        context->setFont(&kFontOswald, 10.0, 0);
        context->setFontColor(skin->kDisplayTextColor);
        const double centre = display_.left + (double(hovered_) + 0.5) * barWidth_;
        const double half = context->getStringWidth(text) * 0.5 + 2.0;
        CRect label(centre - half, display_.bottom, centre + half, getViewSize().bottom);
        // A centred label can stick out at the edge. With bars 10 wide and text 40 wide, the first
        // bar's label would start 17 units left of the display, so it is pushed back to the
        // visible left edge.
        label.moveInside(CRect(display_.left + scrollOffset_, display_.bottom, display_.right, getViewSize().bottom));
        context->drawString(text, label, true, kCenterText);
    }
    drawEditGuides(context);
    setDirty(false);
}

// ---- the scroll view -----------------------------------------------------------------------------

CScrollSpectralBinEditor::CScrollSpectralBinEditor(const CRect& size, const CRect& containerSize, CFrame* frame,
                                                   CQuorvel* core)
    : CZoomScrollView(size, containerSize, frame, kScrollOptions, kScrollbarHeight)
{
    setTransparency(true);
    if (CScrollViewScrollbar* bar = getHorizontalScrollbar())
        bar->setDrawer(this);
    // The strip leaves room for the scroll bar: a height of 200 gives 188, and a height below 12
    // gives 0 instead of a negative one.
    binEditor_ = new CSpectralBinEditor(
        CRect(0, 0, containerSize.getWidth(), std::max(0.0, size.getHeight() - kScrollbarHeight)), frame, core);
    // From here on the content container owns the editor; binEditor_ is a plain pointer that must
    // not be deleted here.
    addView(binEditor_);
    setZoom(kInitialZoom);
    // Not attached yet, so the editor cannot follow its parent by itself this once.
    const CRect content = getContentContainer()->getViewSize();
    const CRect own = binEditor_->getViewSize();
    // The width is taken after setZoom, so the strip starts out as wide as the zoomed content.
    binEditor_->setViewSize(CRect(own.left, own.top, own.left + content.getWidth(), own.bottom), false);
}

CScrollSpectralBinEditor::~CScrollSpectralBinEditor() = default;

void CScrollSpectralBinEditor::setOscillator(int32_t oscillator)
{
    if (binEditor_)
        binEditor_->setOscillator(oscillator);
}

void CScrollSpectralBinEditor::randomize()
{
    if (binEditor_)
        binEditor_->randomize();
}

void CScrollSpectralBinEditor::drawBackground(CDrawContext* context, const CRect& track, int32_t direction,
                                              CScrollViewScrollbar* bar)
{
    // Both drawing callbacks hand over to the shared drawer with their arguments unchanged; this
    // class keeps no scroll bar look of its own.
    getBrowserScrollBarDrawer()->drawBackground(context, track, direction, bar);
}

void CScrollSpectralBinEditor::drawScroller(CDrawContext* context, const CRect& scroller, int32_t direction,
                                            CScrollViewScrollbar* bar)
{
    getBrowserScrollBarDrawer()->drawScroller(context, scroller, direction, bar);
}

}  // namespace Merra
