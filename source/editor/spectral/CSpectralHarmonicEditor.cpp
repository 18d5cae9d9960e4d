/*
 * Shows the spectral filter as bars over fixed harmonic ranges and turns the bar levels back into
 * a gain per harmonic. The constructor copies one column table into two parallel arrays, filter_
 * for the edited levels and voice_ for the playing spectrum, so an index names the same column in
 * the table and in both arrays. Levels flow in through refreshLevels, called at construction, on
 * showing and at the start of each draw. They flow out through buildFilter, which expands the bars
 * into a full gain list. Painting relies on the table for its labels and on the arrays for heights
 * and colours.
 */
#include "source/editor/spectral/CSpectralHarmonicEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/spectral/SpectralViewDrawing.h"

namespace Merra {

using namespace spectral;

namespace {
constexpr double kHarmonicLabelStrip = 18.0;
constexpr double kColumnGap = 1.5;
constexpr char kMultiplierKey[] = "editor.spectral.display.harmonic.color.bg_multiplier";
}  // namespace

// The ranges join without gap or overlap from 1 to 1023, so a harmonic in that span belongs to
// exactly one column. Powers of two are octaves and three times a power of two are fifths, up to
// 96; the runs between them are kOther. Harmonic 0 belongs to no column. A changed range must keep
// its neighbours adjoining, or harmonics fall silent or get written twice.
const CSpectralHarmonicEditor::column_t CSpectralHarmonicEditor::kColumnTable[kColumns] = {
    {1, 1, kOctave, "Base Octave"},   {2, 2, kOctave, "Octave 1"},   {3, 3, kFifth, "O1-7th"},
    {4, 4, kOctave, "Octave 2"},      {5, 5, kOther, "O2-trash"},    {6, 6, kFifth, "O2-7th"},
    {7, 7, kOther, "O2-trash"},       {8, 8, kOctave, "Octave 3"},   {9, 11, kOther, "O3-trash"},
    {12, 12, kFifth, "O3-7th"},       {13, 15, kOther, "O3-trash"},  {16, 16, kOctave, "Octave 4"},
    {17, 23, kOther, "O4-trash"},     {24, 24, kFifth, "O4-7th"},    {25, 31, kOther, "O4-trash"},
    {32, 32, kOctave, "Octave 5"},    {33, 47, kOther, "O5-trash"},  {48, 48, kFifth, "O5-7th"},
    {49, 63, kOther, "O5-trash"},     {64, 64, kOctave, "Octave 6"}, {65, 95, kOther, "O6-trash"},
    {96, 96, kFifth, "O6-7th"},       {97, 127, kOther, "O6-trash"}, {128, 128, kOctave, "Octave 7"},
    {129, 1023, kOther, "O7-trash"},
};

CSpectralHarmonicEditor::CSpectralHarmonicEditor(const CRect& size, CFrame* frame, CQuorvel* core)
    : CSpectralBarEditor(size, frame, core, kColumns, kHarmonicLabelStrip, kColumnGap)
{
    CSkinFile* skin = getSkinFile();
    const CSkinFile::spectral_layout_t& layout = skin->spectralLayout;
    // The skin's multiplier replaces the default of 0.35 only when the key exists, and it must be
    // read before the loop below, which scales the background colours with it.
    if (skin->hasKey(kMultiplierKey))
        backgroundMultiplier_ = skin->getFloat(kMultiplierKey);
    // Both colour lists are indexed by a column's kind, so their order has to follow the values of
    // Kind: octave, fifth, other.
    const CColor foreground[3] = {layout.harmonic_harmonic, layout.harmonic_fifth, layout.harmonic_trash};
    const CColor background[3] = {layout.harmonic_bg_harmonic, layout.harmonic_bg_fifth, layout.harmonic_bg_trash};
    for (int32_t k = 0; k < kColumns; ++k) {
        const column_t& column = kColumnTable[k];
        for (bar_t* bar : {&filter_[size_t(k)], &voice_[size_t(k)]}) {
            bar->first = column.first;
            bar->last = column.last;
            bar->kind = column.kind;
            bar->foreground = foreground[column.kind];
            bar->background = background[column.kind].scaled(backgroundMultiplier_);
        }
    }
    refreshLevels();
}

CView* CSpectralHarmonicEditor::newCopy() const { return new CSpectralHarmonicEditor(getViewSize(), nullptr, core_); }

bool CSpectralHarmonicEditor::isTypeOf(const char* className) const
{
    return std::strcmp(className, "CSpectralHarmonicEditor") == 0 || CView::isTypeOf(className);
}

void CSpectralHarmonicEditor::setVisible(bool visible)
{
    CView::setVisible(visible);
    if (visible)
        refreshLevels();
}

void CSpectralHarmonicEditor::buildFilter(float* gains) const
{
    // The zero fill is what cuts the harmonics outside the table: harmonic 0 and those above 1023
    // are not touched by the loop. For example, the column 9..11 at level 0.5 sets gains[9],
    // gains[10] and gains[11] to 0.5. The caller provides room for kFilterSize floats.
    std::fill(gains, gains + kFilterSize, 0.0f);
    for (const bar_t& bar : filter_)
        for (int32_t n = bar.first; n <= bar.last; ++n)
            gains[n] = bar.level;
}

void CSpectralHarmonicEditor::formatHint(int32_t bar, char* text, size_t size) const
{
    const float level = filter_[size_t(bar)].level;
    // A level of zero has no finite logarithm, so it takes the branch with the fixed text. A level
    // of 0.5 in the second column reads "Octave 1 - level -6.02dB".
    if (level > 0.0f)
        std::snprintf(text, size, "%s - level %.2fdB", kColumnTable[bar].name, 20.0 * std::log10(double(level)));
    else
        std::snprintf(text, size, "%s - level -oodB", kColumnTable[bar].name);
}

void CSpectralHarmonicEditor::draw(CDrawContext* context)
{
    refreshLevels();
    CSkinFile* skin = getSkinFile();
    const CSkinFile::spectral_layout_t& layout = skin->spectralLayout;
    drawLevelGrid(context, display_, getViewSize().left, 9.0, layout.grid_color, skin->kDisplayColor4);

    // Octave columns are "O0".."O7", fifths "7th", under the display.
    context->setFont(&kFontOswald, 9.0, 0);
    context->setFontColor(layout.grid_color);
    // Counts octave columns only, so the label number is independent of the column index: index 3
    // is the third octave column and becomes "O2", index 23 becomes "O7".
    int32_t octave = 0;
    for (int32_t k = 0; k < kColumns; ++k) {
        const int32_t kind = kColumnTable[k].kind;
        if (kind == kOther)
            continue;
        char label[8];
        if (kind == kOctave)
            std::snprintf(label, sizeof label, "O%d", octave++);
        else
            std::snprintf(label, sizeof label, "7th");
        // barWidth_ includes the gap to the right of a bar, so the middle of the visible part lies
        // half a gap left of the slot's middle. With a slot of 10 the bar spans 0 to 8.5 and its
        // centre is 5 - 0.75 = 4.25.
        const double centre = display_.left + (double(k) + 0.5) * barWidth_ - kColumnGap * 0.5;
        context->drawString(label, CRect(centre - 7.0, display_.bottom + 1.0, centre + 7.0, getViewSize().bottom),
                            true, kCenterText);
    }

    const double h = display_.getHeight();
    for (int32_t k = 0; k < kColumns; ++k) {
        const bar_t& voice = voice_[size_t(k)];
        const bar_t& filter = filter_[size_t(k)];
        const double left = display_.left + double(k) * barWidth_;
        const double right = left + barWidth_ - kColumnGap;
        // The order of painting matters: the background covers the whole slot, the voice fill
        // grows over it from the bottom, and the line for the filter level goes on top so that a
        // loud voice can't hide it.
        context->setFillColor(filter.background);
        context->drawRect(CRect(left, display_.top, right, display_.bottom), kDrawFilled);
        // The voice height can exceed the display, so it is capped at 1 to keep the fill from
        // rising above the top edge.
        const double voiceTop = display_.bottom - h * std::min(double(voice.height), 1.0);
        context->setFillColor(filter.foreground);
        context->drawRect(CRect(left, voiceTop, right, display_.bottom), kDrawFilled);
        const double y = display_.bottom - h * filter.height;
        context->setLineWidth(2.0);
        context->setFrameColor(layout.harmonic_bar_top);
        context->drawLine(left, y, right, y);
    }
    drawEditGuides(context);
    setDirty(false);
}

}  // namespace Merra
