/*
 * Checks how a tempo-aware parameter turns typed text into a value and a value back into text. The
 * fixture holds one effect and borrows a property from it, and the tempo set on that effect
 * decides how long a note division lasts. Parsing goes from text to milliseconds and then through
 * the parameter's range. Display looks for a division whose length is close to the value and
 * otherwise shows a number with its unit. The free formatter functions are called directly where
 * the owner has to be absent or passed by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "InsertFXTestSupport.h"
#include "source/fx/CParameterProperty.h"
#include "source/fx/effects/CFXTapeStop.h"

namespace {

using fxtest::EffectRef;

// The tape stop's Power Down Length (5..5000 ms) is a CParameterProperty owned by the effect.
class CParameterPropertyTest : public fxtest::ContentLocationTest {
protected:
    CParameterPropertyTest() : effect(new CFXTapeStop)
    {
        effect->setSampleRate(44100.0f);
        // The effect keeps ownership, so this pointer is borrowed and lasts no longer than the
        // effect; the cast gives null if the property has another type.
        length = dynamic_cast<CParameterProperty*>(effect->getProperty(CFXTapeStop::kPowerDownLength));
    }

    std::string shown(float value)
    {
        char text[256] = {};
        length->formatValue(value, text, 0);
        return text;
    }

    EffectRef<CFXTapeStop> effect;
    CParameterProperty* length = nullptr;
};

TEST_F(CParameterPropertyTest, TheDivisionTableInSearchOrder)
{
    // Three blocks of 11 rows: the T form of a straight division lies 11 rows after it and the D
    // form 22 rows after it, as 4/1 at 10 and 4/1D at 32 show.
    ASSERT_EQ(NoteDivision::numRows(), 33);
    EXPECT_STREQ(NoteDivision::nameOf(0), "1/256");
    EXPECT_STREQ(NoteDivision::nameOf(10), "4/1");
    EXPECT_STREQ(NoteDivision::nameOf(11), "1/256T");
    EXPECT_STREQ(NoteDivision::nameOf(22), "1/256D");
    EXPECT_STREQ(NoteDivision::nameOf(32), "4/1D");
    // One past the last row gives an empty name, not null.
    EXPECT_STREQ(NoteDivision::nameOf(33), "");
    EXPECT_FLOAT_EQ(NoteDivision::lengthOf(NoteDivision::findByName("1/4"), 120.0f), 500.0f);
    EXPECT_FLOAT_EQ(NoteDivision::lengthOf(NoteDivision::findByName("4/1"), 120.0f), 8000.0f);
    EXPECT_FLOAT_EQ(NoteDivision::lengthOf(NoteDivision::findByName("1/256"), 120.0f), 7.8125f);
    EXPECT_EQ(NoteDivision::lengthOf(NoteDivision::findByName("1/4D"), 0.0f), 0.0f);
    EXPECT_EQ(NoteDivision::findByName("1/3"), -1);
}

TEST_F(CParameterPropertyTest, TypedTextsSetMillisecondsAtTheOwnersTempo)
{
    ASSERT_NE(length, nullptr);
    struct Row {
        const char* text;
        float bpm;
        float before;
        float expected;
    } const rows[] = {
        {"1/4", 120, 150, 500.0f},
        {"1/8T", 120, 150, 166.666672f},
        {"1/2D", 120, 150, 1500.0f},
        {"1 / 16", 120, 150, 125.0f},
        {"4/1", 60, 150, 5000.0f},      // 16,000 ms is clamped to the maximum
        {"1/256", 240, 150, 5.0f},      // 0.98 ms is clamped to the minimum
        {"/", 120, 321, 321.0f},        // names no row: nothing changes
        {"1/3", 120, 321, 321.0f},
        {"1/4X", 120, 321, 321.0f},
        {"250abc", 120, 150, 250.0f},   // the leading number
        {"77.5", 120, 150, 77.5f},
        {"99999", 120, 150, 5000.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        effect->setTempo(row.bpm);
        // A start value set for this row keeps the previous row's result out; 321 marks the texts
        // that must be refused.
        length->setValue(row.before);
        length->parseText(row.text);
        EXPECT_NEAR(length->getValue(), row.expected, 0.005f);
    }
}

TEST_F(CParameterPropertyTest, WithoutOwnerOrTextNothingChanges)
{
    length->setValue(200.0f);
    length->parseText(nullptr);
    EXPECT_EQ(length->getValue(), 200.0f);
    CInsertFX* owner = length->owner;
    length->owner = nullptr;
    length->parseText("1/4");
    // A plain number needs no tempo, yet without an owner it is refused just like the division.
    length->parseText("300");
    length->owner = owner;
    EXPECT_EQ(length->getValue(), 200.0f);
}

TEST_F(CParameterPropertyTest, TheDisplayShowsAMatchingDivision)
{
    struct Row {
        float bpm;
        float ms;
        const char* text;
    } const rows[] = {
        {120, 500.0f, "1/4"},       {120, 505.0f, "1/4"},     // within 1.5 %
        {120, 510.0f, "510.00ms"},  {120, 333.33f, "1/4T"},   {120, 1500.0f, "1/2D"},
        {120, 0.0f, "0.00ms"},      {0, 0.0f, "1/256"},       // every length is 0 at tempo 0
        {0, 150.0f, "150.00ms"},    {60, 4000.0f, "1/1"},
    };
    // 510 ms is 2 % away from the quarter's 500 ms and so stays a number. At tempo 0 a value of 0
    // matches the first row searched, 1/256.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        effect->setTempo(row.bpm);
        EXPECT_EQ(shown(row.ms), row.text);
    }

    // Starts non-empty, so that an emptied text can be told from an untouched buffer.
    char text[64] = "x";
    formatTimeOrDivision(length, 500.0f, text, true, nullptr);
    EXPECT_STREQ(text, "") << "no owner, no text";
}

TEST_F(CParameterPropertyTest, TheHertzFormatterShowsThePeriodsDivision)
{
    effect->setTempo(120.0f);
    char text[64] = {};
    // Zero has no period and is answered even without an owner, unlike the 2 Hz at the end of this
    // test.
    formatFrequencyOrDivision(nullptr, 0.0f, text, true, nullptr);
    EXPECT_STREQ(text, "0.00Hz");
    // The period 1000 / 2 = 500 ms is a quarter at 120 bpm; 5 Hz gives 200 ms, which is close to
    // no division and stays in hertz.
    formatFrequencyOrDivision(nullptr, 2.0f, text, true, effect.get());
    EXPECT_STREQ(text, "1/4");
    formatFrequencyOrDivision(nullptr, 5.0f, text, true, effect.get());
    EXPECT_STREQ(text, "5.00Hz");
    formatFrequencyOrDivision(nullptr, 8.0f, text, true, effect.get());
    EXPECT_STREQ(text, "1/16");
    formatFrequencyOrDivision(nullptr, 2.0f, text, true, nullptr);
    EXPECT_STREQ(text, "");
}

}  // namespace
