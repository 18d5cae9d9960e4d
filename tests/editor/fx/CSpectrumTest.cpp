// The stereo shifter's band bars drawn on CPU pixels through both draw contexts: where each bar
// lies, how high a level fills it, and which bars a hand-over changes.
#include "source/editor/fx/CSpectrum.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CSkinFile.h"
#include "support/DisplayCanvas.h"

namespace {

// The three channels differ clearly, so a backend that swapped red and blue would fail the colour
// check.
const Merra::CColor kSpectrumBarColour(200, 120, 40, 255);
const Merra::CColor kSpectrumBackground(0, 0, 0, 255);

// A tolerance of 2 per channel admits small rounding differences. A half-covered pixel, near (100,
// 60, 20) on black, is neither inked nor untouched, and the tests use that to recognise a bar's
// edge.
bool spectrumInked(const Merra::CColor& c)
{
    return std::abs(int(c.red) - int(kSpectrumBarColour.red)) <= 2 &&
           std::abs(int(c.green) - int(kSpectrumBarColour.green)) <= 2 &&
           std::abs(int(c.blue) - int(kSpectrumBarColour.blue)) <= 2;
}

bool spectrumUntouched(const Merra::CColor& c) { return c.red == 0 && c.green == 0 && c.blue == 0; }

class CSpectrumDrawTest : public testing::TestWithParam<displaytest::Backend> {
protected:
    void SetUp() override
    {
        // The shared skin's bar colour is saved and replaced here and restored in the teardown, so
        // other tests see their own. The width of 132 holds twelve steps of 11 pixels.
        savedColour = Merra::getSkinFile()->kDisplayColor3;
        Merra::getSkinFile()->kDisplayColor3 = kSpectrumBarColour;
        Merra::CSpectrum::CInfo info;
        info.rect = Merra::CRect(0, 0, 132, 60);
        spectrum = static_cast<Merra::CSpectrum*>(info.build());
    }
    void TearDown() override
    {
        // The spectrum is never added to a frame, so the fixture releases it itself.
        spectrum->forget();
        Merra::getSkinFile()->kDisplayColor3 = savedColour;
    }
    // Each call draws on a new canvas of the backend under test, so no ink from an earlier paint
    // remains. Drawing also clears the dirty flag.
    std::unique_ptr<displaytest::Canvas> paint()
    {
        auto canvas = displaytest::makeCanvas(GetParam(), 132, 60);
        canvas->paint(kSpectrumBackground);
        spectrum->draw(canvas->context());
        canvas->finish();
        return canvas;
    }
    // The first fully inked row of a column from the top; -1 for none.
    static int firstInkedRow(const displaytest::Canvas& canvas, int x)
    {
        for (int y = 0; y < 60; ++y)
            if (spectrumInked(canvas.at(x, y)))
                return y;
        return -1;
    }
    void setAll(float value)
    {
        std::vector<float> values(12, value);
        spectrum->setValues(values.data(), 12);
    }

    Merra::CColor savedColour;
    Merra::CSpectrum* spectrum = nullptr;
};

TEST_P(CSpectrumDrawTest, TwelveBarsTenPixelsWideStepElevenFromHalfAPixelIn)
{
    setAll(1.0f);
    EXPECT_TRUE(spectrum->isDirty()) << "a hand-over asks for a paint";
    auto canvas = paint();
    EXPECT_FALSE(spectrum->isDirty());
    for (int bar = 0; bar < 12; ++bar) {
        SCOPED_TRACE(bar);
        // Spans 0.5 + 11 i to 10.5 + 11 i: columns 11 i + 1 to 11 i + 9 fully inked, the edge
        // columns half.
        for (int x = 11 * bar + 1; x <= 11 * bar + 9; ++x)
            EXPECT_TRUE(spectrumInked(canvas->at(x, 30))) << x;
        // Bar 1, for example, spans 11.5 to 21.5: columns 11 and 21 are each half covered and must
        // hold some ink, but not the full colour.
        EXPECT_FALSE(spectrumInked(canvas->at(11 * bar, 30)));
        EXPECT_FALSE(spectrumUntouched(canvas->at(11 * bar, 30)));
        EXPECT_FALSE(spectrumInked(canvas->at(11 * bar + 10, 30)));
    }
    EXPECT_FALSE(spectrumInked(canvas->at(131, 30))) << "the twelfth ends at 131.5";
    EXPECT_FALSE(spectrumUntouched(canvas->at(131, 30)));
    // Full height: the 0 dB line at 0.5, the -40 dB line at 59.5.
    EXPECT_EQ(firstInkedRow(*canvas, 5), 1);
    EXPECT_TRUE(spectrumInked(canvas->at(5, 58)));
    EXPECT_FALSE(spectrumInked(canvas->at(5, 0)));
    EXPECT_FALSE(spectrumInked(canvas->at(5, 59)));
}

TEST_P(CSpectrumDrawTest, LevelsFillFromMinus40To0dB)
{
    struct Row {
        const char* name;
        float value;
        int firstRow;  // -1: the bar is empty
    };
    // A level v is 20 log10(v) dB, and its bar's top lies at 59.5 - 59 (dB + 40) / 40. For 0.1
    // that is -20 dB and y = 30. For 0.005 it is about -46 dB, under the lower line, so nothing is
    // drawn.
    const Row rows[] = {
        // -20 dB: half of the 59 pixels between the lines, from 59.5 - 29.5 = 30.
        {"minus 20 dB fills half", 0.1f, 30},
        {"0 dB fills all", 1.0f, 1},
        {"above 0 dB is held at full", 2.0f, 1},
        {"silence draws nothing", 0.0f, -1},
        {"below -40 dB draws nothing", 0.005f, -1},
    };
    std::vector<float> values;
    for (const Row& row : rows)
        values.push_back(row.value);
    spectrum->setValues(values.data(), int32_t(values.size()));
    auto canvas = paint();
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        // Row i is handed over as bar i, and this is a column in the middle of that bar, clear of
        // its soft edges.
        const int x = 11 * int(i) + 5;
        EXPECT_EQ(firstInkedRow(*canvas, x), rows[i].firstRow);
        if (rows[i].firstRow < 0) {
            // An empty bar must leave the whole column black. The search for full ink alone would
            // miss a faint line at the bottom.
            for (int y = 0; y < 60; ++y)
                ASSERT_TRUE(spectrumUntouched(canvas->at(x, y))) << y;
        }
    }
}

TEST_P(CSpectrumDrawTest, AHandOverChangesOnlyTheBarsItCounts)
{
    setAll(1.0f);
    const float silence[3] = {0.0f, 0.0f, 0.0f};
    spectrum->setValues(silence, 3);
    auto canvas = paint();
    // The first three bars are emptied and the other nine keep the level from the earlier
    // hand-over.
    for (int bar = 0; bar < 12; ++bar)
        EXPECT_EQ(firstInkedRow(*canvas, 11 * bar + 5), bar < 3 ? -1 : 1) << bar;

    // The effect hands over 32 levels or more: only the first twelve have bars.
    std::vector<float> many(40, 0.0f);
    // The last bar gets a level of its own and everything after it is full, so a surplus level
    // written into a bar would show in the picture.
    many[11] = 0.1f;
    for (size_t i = 12; i < many.size(); ++i)
        many[i] = 1.0f;
    spectrum->setValues(many.data(), 40);
    canvas = paint();
    for (int bar = 0; bar < 11; ++bar)
        EXPECT_EQ(firstInkedRow(*canvas, 11 * bar + 5), -1) << bar;
    EXPECT_EQ(firstInkedRow(*canvas, 11 * 11 + 5), 30);

    const float none[1] = {1.0f};
    // The source holds 1 while the stored level is 0, so a value taken from a zero or negative
    // count would be noticed. The null pointer comes with a valid count, so the pointer has to be
    // checked by itself.
    spectrum->setValues(none, 0);
    spectrum->setValues(none, -5);
    spectrum->setValues(nullptr, 12);
    EXPECT_EQ(spectrum->getValues()[0], 0.0f) << "no count, no values: nothing changes";
}

TEST_P(CSpectrumDrawTest, ACopyDrawsTheSameBars)
{
    const float levels[2] = {0.1f, 1.0f};
    spectrum->setValues(levels, 2);
    auto* copy = static_cast<Merra::CSpectrum*>(spectrum->newCopy());
    auto canvas = displaytest::makeCanvas(GetParam(), 132, 60);
    canvas->paint(kSpectrumBackground);
    copy->draw(canvas->context());
    canvas->finish();
    EXPECT_EQ(firstInkedRow(*canvas, 5), 30);
    EXPECT_EQ(firstInkedRow(*canvas, 16), 1);
    // Only two levels were handed over, so the third bar is still at silence, in the copy as well.
    EXPECT_EQ(firstInkedRow(*canvas, 27), -1);
    EXPECT_TRUE(copy->isTypeOf("CSpectrum") && copy->isTypeOf("CControl") && copy->isTypeOf("CView"));
    EXPECT_FALSE(copy->isTypeOf("CMono2StereoDisplay"));
    copy->forget();
}

// Each test runs once per backend, and the generator puts Software or OpenGL at the end of its
// name.
INSTANTIATE_TEST_SUITE_P(Backends, CSpectrumDrawTest,
                         testing::Values(displaytest::Backend::kSoftware, displaytest::Backend::kOpenGL),
                         [](const testing::TestParamInfo<displaytest::Backend>& info) {
                             return info.param == displaytest::Backend::kSoftware ? "Software" : "OpenGL";
                         });

}  // namespace
