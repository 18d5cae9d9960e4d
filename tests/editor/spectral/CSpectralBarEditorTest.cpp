// The harmonic and the bin views through the window on oscillator 2: what an edit of a column or
// a bin writes, right-button and fast drags, the Alt line applied at the release, the hints with
// the octave labels, and the harmonic view's column colours on the CPU canvas.
#include "source/editor/spectral/CSpectralHarmonicEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SpectralEditorFixtures.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/spectral/CSpectralBinEditor.h"
#include "source/editor/spectral/SpectralScale.h"
#include "support/DisplayCanvas.h"

namespace spectraltest {

using Merra::CPoint;
namespace spectral = Merra::spectral;

// Starts each case with the harmonic view showing kShown at a uniform gain of 0.5, so an edit
// stands out against a known level. The page owns the view; the fixture just borrows the pointer
// once the base SetUp has built the page.
class HarmonicView : public SpectralPageTest {
protected:
    void SetUp() override
    {
        SpectralPageTest::SetUp();
        writeGains(kShown, 0.5f);
        setKind(Merra::CSpectralEditor::kHarmonic);
        view = page->getHarmonicView();
        ASSERT_TRUE(view->isVisibleInHierarchy());
        ASSERT_FALSE(page->getFreeView()->isVisible());
    }
    // The middle of column k at a height fraction, in frame coordinates.
    CPoint column(int32_t k, double height) const
    {
        // Adding 0.5 aims at the middle of the column, so rounding to whole window pixels does not
        // reach a neighbour: column 3 is hit 3.5 bar widths from the left. Height counts upwards,
        // 0 at the bottom edge and 1 at the top.
        const Merra::CRect& d = view->getDisplayRect();
        return inFrame(view, CPoint(d.left + (k + 0.5) * view->getBarWidth(), d.bottom - height * d.getHeight()));
    }
    Merra::CSpectralHarmonicEditor* view = nullptr;
};

TEST_F(HarmonicView, TheLastColumnSetsItsHarmonicsToOneLevelAndCutsTheRest)
{
    // 1.7 replaces the 0.5 of SetUp, so gains the edit writes, including the zeros from 1024 up,
    // differ from those it leaves alone.
    writeGains(kShown, 1.7f);
    view->setOscillator(kShown);
    drag({column(24, 0.4)});
    const std::vector<float> after = gains(kShown);
    const float level = after[129];
    EXPECT_NEAR(level, float(spectral::gainOfHeight(0.4, view->getDisplayRect().getHeight())), 0.01f);
    for (int32_t n = 129; n <= 1023; ++n)
        ASSERT_EQ(after[size_t(n)], level) << n;
    for (int32_t n = 1024; n < 2048; ++n)
        ASSERT_EQ(after[size_t(n)], 0.0f) << n;
    // Entry 0 has no column of its own and has to stay equal to entry 1 after an edit.
    EXPECT_EQ(after[0], after[1]);
    EXPECT_NEAR(after[64], 1.7f, 1e-6f) << "every other column keeps its largest gain";
}

TEST_F(HarmonicView, EntryShowsTheLargestGainOfEachColumn)
{
    std::vector<float> all(2048, 0.2f);
    all[40] = 1.3f;  // inside "O5-trash" (33..47)
    oscillator(kShown).manipulator.writeSpectrum(all.data());
    // The harmonic view is already showing, so the detour through the free view is what makes the
    // second call a real entry that reads the new gains.
    setKind(Merra::CSpectralEditor::kFree);
    setKind(Merra::CSpectralEditor::kHarmonic);
    EXPECT_NEAR(view->getFilterBar(16).level, 1.3f, 1e-6f);
    EXPECT_NEAR(view->getFilterBar(15).level, 0.2f, 1e-6f);
    // Column 16 shows 1.3 while 33..47 except 40 hold 0.2. Writing the shown level back on entry
    // would flatten them, hence the exact comparison of all 2048 gains.
    EXPECT_EQ(gains(kShown), all) << "a kind button changes no gain";
    EXPECT_EQ(oscillator(kShown).manipulatorMode, Merra::CSpectralEditor::kHarmonic);
}

TEST_F(HarmonicView, DragsFillRightDragsKeepTheirColumnAndAltLinesWaitForTheRelease)
{
    // A fast drag from column 3 to 8: 4..7 between the two heights, 3 its own, 8 the mouse's.
    drag({column(3, 0.9), column(8, 0.3)});
    // The heights reached are read back, because the line between them starts from the rounded
    // mouse positions and not from 0.9 and 0.3.
    const double h3 = view->getFilterBar(3).height, h8 = view->getFilterBar(8).height;
    // Window pixels are whole: within one pixel of the asked height.
    const double pixel = 1.0 / view->getDisplayRect().getHeight();
    EXPECT_NEAR(h3, 0.9, pixel);
    EXPECT_NEAR(h8, 0.3, pixel);
    for (int32_t k = 4; k <= 7; ++k) {
        // With exactly 0.9 and 0.3, column 4 would be one fifth of the way, 0.9 - 0.6 / 5 = 0.78.
        EXPECT_NEAR(view->getFilterBar(k).height, h3 + (h8 - h3) * (k - 3) / 5.0, 1e-5) << k;
        EXPECT_EQ(gains(kShown)[size_t(Merra::CSpectralHarmonicEditor::kColumnTable[k].first)],
                  view->getFilterBar(k).level);
    }

    // The right button across the display: only the column where it started.
    const std::vector<float> before = gains(kShown);
    // The drag ends over column 20 at height 0.1: the column stays pinned to 12 while the height
    // keeps following the mouse.
    drag({column(12, 0.8), column(14, 0.2), column(20, 0.1)}, 0, 3);
    const std::vector<float> after = gains(kShown);
    for (int32_t k = 0; k < 25; ++k) {
        const int32_t first = Merra::CSpectralHarmonicEditor::kColumnTable[k].first;
        if (k == 12) {
            const double h = view->getDisplayRect().getHeight();
            // The one-pixel tolerance is in height, so it is converted to gains on both sides of
            // 0.1 before comparing.
            EXPECT_GT(after[size_t(first)], spectral::gainOfHeight(0.1 - pixel, h));
            EXPECT_LT(after[size_t(first)], spectral::gainOfHeight(0.1 + pixel, h)) << "the height where it ended";
        } else {
            EXPECT_EQ(after[size_t(first)], before[size_t(first)]) << k;
        }
    }

    // Alt from column 2 to 10: nothing while dragging, a straight line at the release.
    const std::vector<float> pressed = gains(kShown);
    // The three events are sent one by one so that the gains can be checked between the motion and
    // the release.
    send(gui::RawInput::kButtonPress, column(2, 0.2).x, column(2, 0.2).y, gui::kXMod1Mask, 1);
    send(gui::RawInput::kMotion, column(10, 0.9).x, column(10, 0.9).y, gui::kXMod1Mask | gui::kXButton1Mask, 0);
    EXPECT_EQ(gains(kShown), pressed);
    send(gui::RawInput::kButtonRelease, column(10, 0.9).x, column(10, 0.9).y, gui::kXMod1Mask | gui::kXButton1Mask,
         1);
    // Both ends are read back for the same rounding reason; column 6, halfway, must then lie at a
    // + (b - a) * 4 / 8.
    const double a = view->getFilterBar(2).height, b = view->getFilterBar(10).height;
    EXPECT_LT(a, b);
    for (int32_t k = 2; k <= 10; ++k)
        EXPECT_NEAR(view->getFilterBar(k).height, a + (b - a) * (k - 2) / 8.0, 1e-5) << k;
    EXPECT_EQ(steps(), 3) << "three gestures, three steps";
}

TEST_F(HarmonicView, HintsNameTheColumnAndASilentOneShowsMinusInfinity)
{
    std::vector<float> all(2048, 1.0f);
    // A column shows its largest gain, so one silent harmonic gives minus infinity just because
    // column 4 holds harmonic 5 alone; a second harmonic at 1.0 would make it 0.00dB.
    all[5] = 0.0f;
    oscillator(kShown).manipulator.writeSpectrum(all.data());
    // The spectrum was written straight to the manipulator, so the view has to reread its levels
    // before the hints are checked.
    view->refreshLevels();
    hover(column(4, 0.5));
    EXPECT_EQ(hint(), "O2-trash - level -oodB");
    hover(column(0, 0.5));
    EXPECT_EQ(hint(), "Base Octave - level 0.00dB");
}

TEST_F(HarmonicView, ColumnsAreDrawnInTheColoursOfTheirKind)
{
    // Zero gains keep the columns' own bars down, leaving the voice bars and the background to be
    // sampled.
    writeGains(kShown, 0.0f);
    view->refreshLevels();
    // No note: the voice bars show row 0 of the editor's copy, neutral up to 0 dB, so the
    // background shows above them.
    ASSERT_GT(view->getVoiceBar(3).height, 0.6f);
    // These bounds make the sample heights below valid: 0.3 falls inside the voice bar and 0.97
    // above it.
    ASSERT_LT(view->getVoiceBar(3).height, 0.95f);
    // The canvas takes the whole frame, so the frame coordinates from column() serve directly as
    // pixel positions.
    displaytest::AggCanvas canvas(1743, 1118);
    canvas.paint(Merra::CColor(0, 0, 0, 255));
    frame()->draw(canvas.context());
    canvas.finish();
    const Merra::CSkinFile::spectral_layout_t& layout = Merra::getSkinFile()->spectralLayout;
    const float multiplier = view->getBackgroundMultiplier();
    struct ColourRow {
        int32_t column;
        Merra::CColor background;
        Merra::CColor bar;
    };
    // Allows a difference of 2 per channel, which absorbs rounding in scaling and blending.
    const auto expectPixel = [&](const CPoint& p, const Merra::CColor& c, const char* what) {
        const Merra::CColor seen = canvas.at(int(p.x), int(p.y));
        EXPECT_NEAR(seen.red, c.red, 2) << what;
        EXPECT_NEAR(seen.green, c.green, 2) << what;
        EXPECT_NEAR(seen.blue, c.blue, 2) << what;
    };
    for (const ColourRow& row :
         {ColourRow{3, layout.harmonic_bg_harmonic.scaled(multiplier), layout.harmonic_harmonic},
          ColourRow{5, layout.harmonic_bg_fifth.scaled(multiplier), layout.harmonic_fifth},
          ColourRow{4, layout.harmonic_bg_trash.scaled(multiplier), layout.harmonic_trash}}) {
        SCOPED_TRACE(row.column);
        expectPixel(column(row.column, 0.97), row.background, "background above the voice bar");
        expectPixel(column(row.column, 0.3), row.bar, "the voice bar");
    }
    // Were these two backgrounds equal, the rows above could not notice a fifth drawn as an
    // ordinary column.
    EXPECT_NE(layout.harmonic_bg_fifth.scaled(multiplier).green, layout.harmonic_bg_trash.scaled(multiplier).green)
        << "fifths and other columns tell apart";
}

// The bin editor sits inside a scroll view that zooms it, so both are kept: the scroll view for
// the zoom, the editor for bar positions and edits.
class BinView : public SpectralPageTest {
protected:
    void SetUp() override
    {
        SpectralPageTest::SetUp();
        writeGains(kShown, 0.5f);
        // The page is pointed at kShown before the kind is chosen, so the bin view opens on the
        // oscillator whose gains were just written.
        page->switchParameters(kShown);
        setKind(Merra::CSpectralEditor::kBins);
        scroll = page->getBinView();
        view = scroll->getBinEditor();
        ASSERT_TRUE(view->isVisibleInHierarchy());
    }
    // Entries count from 0 and harmonics from 1: entry 10 is harmonic 11, and entry 256 is
    // harmonic 257.
    CPoint bin(int32_t entry, double height) const
    {
        const Merra::CRect& d = view->getDisplayRect();
        return inFrame(view, CPoint(d.left + (entry + 0.5) * view->getBarWidth(), d.bottom - height * d.getHeight()));
    }
    Merra::CScrollSpectralBinEditor* scroll = nullptr;
    Merra::CSpectralBinEditor* view = nullptr;
};

TEST_F(BinView, TheLastBinCarriesTheHarmonicsAboveIt)
{
    EXPECT_NEAR(scroll->getZoom(), 1.0 / 7.0, 1e-6) << "zoomed seven times at first";
    EXPECT_NEAR(view->getViewSize().getWidth(), 7.0 * scroll->getViewSize().getWidth(), 1.0);
    // At the first zoom a seventh of the editor is visible, about 36 of its 257 bins, so the last
    // bin must be brought into the window before the mouse can reach it.
    scroll->setZoom(1.0f);
    ASSERT_NEAR(view->getViewSize().getWidth(), scroll->getViewSize().getWidth(), 1.0);
    drag({bin(256, 0.3)});
    const std::vector<float> after = gains(kShown);
    const float level = after[257];
    EXPECT_LT(level, 0.5f);
    for (int32_t n = 258; n < 2048; ++n)
        ASSERT_EQ(after[size_t(n)], level) << n;
    // The neighbouring bin must keep its gain exactly; the level spreads upwards from 257 and not
    // down.
    EXPECT_EQ(after[256], 0.5f);
    EXPECT_EQ(after[0], after[1]);
    EXPECT_EQ(steps(), 1);
}

TEST_F(BinView, HintsCarryTheOctaveLabelsOfTheHarmonic)
{
    hover(bin(10, 0.5));
    const std::string eleven = hint();
    EXPECT_EQ(eleven.rfind("BIN11: ", 0), 0u) << eleven;
    // Harmonic 11 lies 12 * log2(11 / 8) = 5.51 semitones above octave 3, between two steps, and
    // its label names both. The suffix is 14 characters long.
    EXPECT_EQ(eleven.substr(eleven.size() - 14), " Oct 3 + 5 / 6");
    hover(bin(32, 0.5));
    EXPECT_EQ(hint(), "BIN33: -6.02dB") << "33 has no row";
    hover(bin(20, 0.5));
    // A gain of 0.5 is 20 * log10(0.5) = -6.02 dB; harmonic 21 is 4.71 semitones above octave 4,
    // labelled 5.
    EXPECT_EQ(hint(), "BIN21: -6.02dB Oct 4 + 5");
}

TEST_F(BinView, ARightDragChangesOnlyItsStartBin)
{
    const std::vector<float> before = gains(kShown);
    drag({bin(5, 0.9), bin(9, 0.1)}, 0, 3);
    const std::vector<float> after = gains(kShown);
    for (int32_t n = 1; n < 300; ++n) {
        // Entry 5 edits harmonic 6. Entry 9, where the drag ends, is harmonic 10 and must stay
        // unchanged like those passed on the way.
        if (n != 6) {
            ASSERT_EQ(after[size_t(n)], before[size_t(n)]) << n;
        }
    }
    EXPECT_NE(after[6], before[6]);
}

TEST(SpectralBinLabels, TableHoldsItsRowsInOrder)
{
    const auto& table = Merra::CSpectralBinEditor::kOctaveLabelTable;
    EXPECT_EQ(table[0].harmonic, 1);
    EXPECT_EQ(table[Merra::CSpectralBinEditor::kOctaveLabels - 1].harmonic, 256);
    // Strictly rising harmonics also rule out duplicate rows.
    for (int32_t i = 1; i < Merra::CSpectralBinEditor::kOctaveLabels; ++i)
        EXPECT_LT(table[i - 1].harmonic, table[i].harmonic) << i;
    // The buffer starts as an empty string because labels are appended to existing text; for 33,
    // which has no row, it must come back unchanged.
    char text[64] = "";
    Merra::CSpectralBinEditor::appendOctaveLabels(33, text, sizeof text);
    EXPECT_STREQ(text, "");
}

}  // namespace spectraltest
