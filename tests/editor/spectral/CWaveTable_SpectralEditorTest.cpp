// The free view of the spectral filter: its scales as a table, strokes through the window on
// oscillator 2 (the 0 dB snap, Shift, fast drags, the cut above 512), the hint texts and the undo
// steps of its gestures.
#include "source/editor/spectral/CWaveTable_SpectralEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SpectralEditorFixtures.h"
#include "source/editor/spectral/SpectralRandom.h"
#include "source/editor/spectral/SpectralScale.h"
#include "source/presets/CUndoManager.h"

namespace spectraltest {

using Merra::CPoint;
namespace spectral = Merra::spectral;

TEST(SpectralScale, MapsGainsHeightsAndColumnsAsTheViewsDraw)
{
    // The 0 dB line of a 300 px display and the gain of its top row (+6 dB).
    EXPECT_NEAR(spectral::zeroDbFromBottom(300.0), 272.727, 1e-3);
    EXPECT_NEAR(spectral::gainOfHeight(1.0, 300.0), std::pow(10.0, 0.3), 1e-9);
    EXPECT_NEAR(std::pow(10.0, 0.3), 1.99526, 1e-5);
    EXPECT_NEAR(spectral::heightOfGain(1.0, 300.0), 272.727 / 300.0, 1e-6);
    // There and back through both functions, from near silence to 1.99, just under the top row's
    // 1.99526.
    for (double g : {0.0001, 0.25, 0.9, 1.0, 1.5, 1.99})
        EXPECT_NEAR(spectral::gainOfHeight(spectral::heightOfGain(g, 300.0), 300.0), g, 1e-9) << g;
    // A gain of 0 has no finite level in dB, so the bottom is checked apart and must be exactly 0
    // in both directions.
    EXPECT_EQ(spectral::heightOfGain(0.0, 300.0), 0.0);
    EXPECT_EQ(spectral::gainOfHeight(0.0, 300.0), 0.0);

    struct ColumnRow {
        double column;
        int32_t harmonic;
    };
    // The four rows fit 1 + 512 * (column / width)^3: a quarter of the width gives 1 + 8, half
    // gives 1 + 64, the full width 1 + 512. Low harmonics thus spread over many columns.
    for (const ColumnRow& row : {ColumnRow{0, 1}, ColumnRow{100, 9}, ColumnRow{200, 65}, ColumnRow{400, 513}})
        EXPECT_EQ(spectral::harmonicOfColumn(row.column, 400.0), row.harmonic) << row.column;
}

TEST(SpectralRandom, KeepsTheGivenMultipliersAndMakesOnlyOddOnes)
{
    const uint32_t* table = spectral::SpectralRandom::multipliers();
    EXPECT_EQ(table[0], 0x9E3779B1u);
    EXPECT_EQ(table[1], 0xFFE6CC59u);
    EXPECT_EQ(table[2], 0x2109F6DDu);
    EXPECT_EQ(table[3], 0x43977AB5u);
    std::vector<uint32_t> seen;
    for (int32_t i = 0; i < spectral::SpectralRandom::kMultipliers; ++i) {
        // An odd multiplier can be undone modulo 2^32, so multiplying by it maps no two inputs to
        // one; an even one would lose the top bit.
        EXPECT_EQ(table[i] & 1u, 1u) << i;
        seen.push_back(table[i]);
    }
    // std::unique compares neighbours only, so equal values must be brought together by sorting
    // first.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "64 different multipliers";

    // The same seed, the same values, all in 0..1 and not stuck.
    spectral::SpectralRandom a(12345), b(12345), c(12346);
    double sum = 0.0;
    bool differs = false;
    for (int32_t i = 0; i < 513; ++i) {
        const float x = a.next();
        EXPECT_EQ(x, b.next());
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(x, 1.0f);
        // The |= does not short-circuit, so c is drawn from in every turn and stays level with a
        // and b.
        differs |= x != c.next();
        sum += x;
    }
    EXPECT_TRUE(differs);
    EXPECT_NEAR(sum / 513.0, 0.5, 0.1) << "spread over the range";
}

// Every gain starts at 0.5, so a column a stroke did not touch can be told from one that was
// written or cleared.
class FreeSpectrumView : public SpectralPageTest {
protected:
    void SetUp() override
    {
        SpectralPageTest::SetUp();
        view = page->getFreeView();
        ASSERT_TRUE(view->isVisibleInHierarchy());
        ASSERT_EQ(view->getOscillator(), kShown);
        writeGains(kShown, 0.5f);
        // writeGains goes straight to the engine, past the view. Setting the same oscillator again
        // lets the view take up the new gains before a stroke builds on them.
        view->setOscillator(kShown);
    }
    const Merra::CRect& display() const { return view->getDisplayRect(); }
    // A point of the display at pixel column c and y, in frame coordinates.
    CPoint at(double column, double y) const { return inFrame(view, CPoint(display().left + column + 0.5, y)); }
    // y grows downwards while the scale counts from the bottom, hence the subtraction.
    double zeroDbY() const { return display().bottom - spectral::zeroDbFromBottom(display().getHeight()); }
    // The first harmonic pixel column c shows.
    int32_t harmonicAt(double column) const { return spectral::harmonicOfColumn(column, display().getWidth()); }

    Merra::CWaveTable_SpectralEditor* view = nullptr;
};

TEST_F(FreeSpectrumView, AClickNearZeroDbSetsUnityAndShiftTheExactGain)
{
    const double column = 120.0;
    const int32_t bin = harmonicAt(column);
    // 1.5 pixels below the line is a gain slightly under 1. With a single point, drag sends a
    // press and a release and no motion.
    drag({at(column, zeroDbY() + 1.5)});
    EXPECT_NEAR(gains(kShown)[size_t(bin)], 1.0f, 1e-5f) << "snapped onto 0 dB";

    drag({at(column, zeroDbY() + 1.5)}, gui::kXShiftMask);
    const double local = zeroDbY() + 1.5;
    // The y is rounded down to a whole pixel as the window's events are, and the tolerance below
    // leaves room for what rounding still changes.
    const auto exact = float(view->gainOfY(std::floor(local) , false));
    EXPECT_LT(gains(kShown)[size_t(bin)], 1.0f) << "with Shift the y's own gain";
    EXPECT_NEAR(gains(kShown)[size_t(bin)], exact, 0.02f);

    const std::vector<float> after = gains(kShown);
    // Index 0 has no column, as columns begin at harmonic 1, and is given the gain of index 1.
    EXPECT_EQ(after[0], after[1]);
    // These gains were 0.5 before the stroke, so the zeros show that an edit clears all above 512.
    for (int32_t i = 513; i < 2048; ++i)
        ASSERT_EQ(after[size_t(i)], 0.0f) << i;
    EXPECT_EQ(after[600 - 100], 0.5f) << "below 513 the other columns keep their gains";
}

TEST_F(FreeSpectrumView, AFastDragFillsTheColumnsBetweenOnALine)
{
    const double y0 = display().top + 20.0, y1 = display().bottom - 20.0;
    // Up here a harmonic is about one column wide, so each column's own height is seen.
    drag({at(450, y0), at(700, y1)});
    const std::vector<float> after = gains(kShown);
    for (double column : {500.0, 575.0, 650.0}) {
        // The height expected on the straight line: column 500 lies 0.2 of the way down, 575 half
        // way and 650 at 0.8.
        const double y = y0 + (y1 - y0) * (column - 450.0) / 250.0;
        EXPECT_NEAR(after[size_t(harmonicAt(column))], float(view->gainOfY(y, true)), 0.03f) << column;
    }
    EXPECT_GT(after[size_t(harmonicAt(500))], after[size_t(harmonicAt(650))]) << "falling from left to right";
    EXPECT_EQ(after[size_t(harmonicAt(200))], 0.5f) << "left of the drag unchanged";
}

TEST_F(FreeSpectrumView, TheHintNamesTheBinAndItsLevel)
{
    // A column in the middle of its harmonic's columns.
    const double column = 230.0;
    const int32_t bin = harmonicAt(column);
    // The next column must show the same harmonic, so that a hover rounded by one pixel still
    // names this bin.
    ASSERT_EQ(harmonicAt(column + 1), bin);
    std::vector<float> all(2048, 0.0f);
    all[size_t(bin)] = 1.1f;
    oscillator(kShown).manipulator.writeSpectrum(all.data());
    view->setOscillator(kShown);
    hover(at(column, display().top + 10));
    EXPECT_EQ(hint(), "BIN: " + std::to_string(bin) + " / 0.00dB") << "+0.83 dB shows as 0";
    hover(at(60, display().top + 10));
    // The other bins hold 0, whose level is minus infinity and is written as "-oo".
    EXPECT_EQ(hint(), "BIN: " + std::to_string(harmonicAt(60)) + " / -oodB");
}

TEST_F(FreeSpectrumView, EachChangingGestureIsOneStepThatUndoesTheRecordedOscillator)
{
    const std::vector<float> before = gains(kShown);
    // Two motions between press and release must still add up to one step.
    drag({at(50, display().top + 30), at(80, display().top + 40), at(140, display().top + 60)});
    ASSERT_EQ(steps(), 1);
    CUndoManager* undo = core().getUndoManager();
    const char* name = nullptr;
    undo->getStepName(0, &name);
    EXPECT_STREQ(name, "Edit WT Spectral-Filter");
    const std::vector<float> edited = gains(kShown);
    ASSERT_NE(edited, before);

    // A click that writes what is there already is no step.
    const double column = 300.0;
    drag({at(column, display().top + 50)});
    const int32_t afterClick = steps();
    drag({at(column, display().top + 50)});
    EXPECT_EQ(steps(), afterClick) << "nothing changed";

    // Undone while another oscillator is shown: oscillator 2 gets its exact gains back.
    writeGains(5, 0.25f);
    page->switchParameters(5);
    // The current index moves with each undo and is read again for the second. The two calls take
    // back the click at column 300 and then the stroke.
    undo->undoToStep(undo->getCurrentIndex());
    undo->undoToStep(undo->getCurrentIndex());
    EXPECT_EQ(gains(kShown), before);
    EXPECT_EQ(gains(5), std::vector<float>(2048, 0.25f)) << "the shown one untouched";
    // Redoes the first step alone, so the gains match the state saved before the click at column
    // 300.
    undo->applyStep(0);
    EXPECT_EQ(gains(kShown), edited);
}

TEST_F(FreeSpectrumView, AnAltLineIsWrittenAtTheReleaseWithoutTheSnap)
{
    const double yA = display().top + 40.0, yB = display().top + 120.0;
    send(gui::RawInput::kButtonPress, at(60, yA).x, at(60, yA).y, gui::kXMod1Mask, 1);
    // Taken after the press, so whatever the press itself wrote is not counted against the motion.
    const std::vector<float> pressed = gains(kShown);
    // As in X11, the state holds the buttons down before the event: the press lacks the button 1
    // mask, the motion and the release carry it.
    send(gui::RawInput::kMotion, at(260, yB).x, at(260, yB).y, gui::kXMod1Mask | gui::kXButton1Mask, 0);
    EXPECT_EQ(gains(kShown), pressed) << "nothing written while the line is drawn";
    send(gui::RawInput::kButtonRelease, at(260, yB).x, at(260, yB).y, gui::kXMod1Mask | gui::kXButton1Mask, 1);
    const std::vector<float> after = gains(kShown);
    // Columns 100 and 220 lie inside the line from 60 to 260, which runs downwards, so the left
    // one must be louder.
    EXPECT_GT(after[size_t(harmonicAt(100))], after[size_t(harmonicAt(220))]);
    EXPECT_EQ(steps(), 1);
}

}  // namespace spectraltest
