/*
 * Checks the two directions between a parameter value and its text: formatting a value for
 * display, and reading typed text back into a value. Two tables carry most of the cases, and each
 * row is run on a freshly configured ParameterProperty, so no range, unit or hook passes from one
 * row to the next. The other tests cover what a table row cannot express: buffer limits, null
 * input, owner hooks and their precedence, and change notification. Expected strings are compared
 * whole, so a change in sign, spacing or number of decimals makes a row fail.
 */
#include "framework/ParameterDisplayText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using Ostra::ParameterProperty;

// A property of the given unit kind and range holding value.
void configure(ParameterProperty& p, int32_t kind, float min, float max, float value, const char* name = "Param")
{
    Ostra::EffectParameterRow row;
    row.key = "key";
    row.name = name;
    row.min = min;
    row.max = max;
    row.value = value;
    row.unitKind = kind;
    // setup clamps the value into min..max, so a test that needs a particular held value has to
    // give a range that contains it.
    p.setup(row);
}

// Asks for the text of v, which need not be the value p holds; only the formatter object hook
// looks at the held value instead.
std::string format(ParameterProperty& p, float v, int32_t flags)
{
    char out[Ostra::kParameterTextCapacity];
    // The filler makes a missing terminator visible as trailing x characters, which a buffer that
    // happened to hold zeros would hide.
    std::memset(out, 'x', sizeof out);
    p.formatValue(v, out, flags);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Built-in formats

struct FormatCase {
    const char* name;
    int32_t kind;
    float min, max;
    float value;
    // A bit set: 1 appends the unit, 2 puts the name and ": " in front, 4 drops the decimals. So 5
    // is unit plus whole number and turns 250 into "250ms", while 3 gives "Time: 250.0ms".
    int32_t flags;
    const char* expected;
};

// Kind 1 divides by max, so 0.5 of 0..2 is 25%, and it writes a plus only when min is negative.
// Kind 3 takes a gain: 20 * log10(0.5) = -6.02. Signs are settled after rounding, so -0.4 without
// decimals is "0" but -0.06 is "-0.1". Values of 42.25 and 3.25 are exact ties, which printf
// rounds to the even digit: 42.2 and 3.2. Kind 12 floors the note and counts octaves from -2: 60 /
// 12 - 2 gives "C 3", and -1 falls into octave -3.
const FormatCase kFormatCases[] = {
    {"ms_with_unit", 0, 0, 1000, 250, 1, "250.0ms"},
    {"ms_whole_with_unit", 0, 0, 1000, 250, 5, "250ms"},
    {"ms_name_and_unit", 0, 0, 1000, 250, 3, "Time: 250.0ms"},
    {"ms_bare", 0, 0, 1000, 250, 0, "250.0"},
    {"percent_bipolar_positive", 1, -1, 1, 0.5f, 0, "+50.00"},
    {"percent_bipolar_negative", 1, -1, 1, -0.5f, 0, "-50.00"},
    {"percent_unipolar", 1, 0, 1, 0.5f, 0, "50.00"},
    {"percent_of_max", 1, 0, 2, 0.5f, 1, "25.00%"},
    {"percent_whole", 1, -1, 1, 0.5f, 4, "+50"},
    {"percent_plain", 2, 0, 100, 42.25f, 1, "42.2%"},
    {"db_unity", 3, 0, 4, 1.0f, 0, "+0.00"},
    {"db_half", 3, 0, 4, 0.5f, 0, "-6.02"},
    {"db_half_whole_unit", 3, 0, 4, 0.5f, 5, "-6dB"},
    {"db_double", 3, 0, 4, 2.0f, 1, "+6.02dB"},
    {"db_below_minus_99", 3, 0, 4, 0.000001f, 0, "-oo"},
    {"db_zero_gain", 3, 0, 4, 0.0f, 1, "-oodB"},
    {"db_negative_gain_has_no_figure", 3, -1, 4, -0.5f, 0, "-oo"},
    {"db_plain_number", 4, -24, 24, -3.0f, 1, "-3.0dB"},
    // Just below zero, as a range's normalised third gives: zero, without a minus.
    {"plain_just_below_zero", 4, -12, 24, -0.00001f, 1, "0.0dB"},
    {"plain_negative_zero", 4, -12, 24, -0.0f, 0, "0.0"},
    {"plain_just_below_zero_whole", 4, -12, 24, -0.4f, 4, "0"},
    {"plain_minus_a_tenth", 4, -12, 24, -0.06f, 0, "-0.1"},
    {"percent_bipolar_just_below_zero", 1, -1, 1, -0.000001f, 0, "0.00"},
    {"db_just_below_unity", 3, 0, 4, 0.9999999f, 0, "0.00"},
    {"hz", 5, 20, 20000, 440, 1, "440.0Hz"},
    {"signed_percent_positive", 6, -1, 1, 0.5f, 0, "+50.00%"},
    {"signed_percent_negative", 6, -1, 1, -0.25f, 0, "-25.00%"},
    {"signed_percent_zero", 6, -1, 1, 0.0f, 0, "0.00%"},
    {"signed_percent_zero_min", 6, 0, 1, 0.0f, 4, "0%"},
    {"signed_percent_whole", 6, -1, 1, -0.25f, 5, "-25%"},  // kind 6 has no unit text
    {"semitones_up", 7, -24, 24, 1.5f, 0, "+1 +50 cent"},
    {"semitones_down", 7, -24, 24, -1.5f, 0, "-1 -50 cent"},
    {"semitones_zero", 7, -24, 24, 0.0f, 0, "0 0 cent"},
    {"semitones_whole_flag_ignored", 7, -24, 24, 2.25f, 5, "+2 +25 cent"},
    {"on", 8, 0, 1, 0.5f, 1, "On"},
    {"off", 8, 0, 1, 0.49f, 0, "Off"},
    {"pan_right", 9, -1, 1, 0.5f, 0, "Right 50"},
    {"pan_center", 9, -1, 1, 0.0f, 0, "Center"},
    {"pan_left", 9, -1, 1, -0.2f, 0, "Left 20"},
    {"plain_kind_10", 10, 0, 10, 3.25f, 0, "3.2"},
    {"note_c3", 12, 0, 127, 60, 0, "C 3"},
    {"note_c_sharp_3", 12, 0, 127, 61, 1, "C#3"},
    {"note_g8", 12, 0, 127, 127, 0, "G 8"},
    {"note_lowest", 12, 0, 127, 0, 0, "C -2"},
    {"note_fraction_rounds_down", 12, 0, 127, 60.99f, 0, "C 3"},
    {"note_negative", 12, -12, 127, -1, 0, "B -3"},
    {"whole_rounds_up_near", 13, 0, 10, 2.99f, 0, "3"},
    {"whole_truncates", 13, 0, 10, 2.97f, 0, "2"},
    {"whole_negative", 13, -10, 10, -1.99f, 0, "-2"},
    {"ratio", 14, 1, 20, 4, 0, " 1 : 4.00"},
    {"ratio_inf", 14, 1, 20, 10, 1, " 1 : inf"},
    {"unknown_kind_plain", 42, 0, 10, 1.25f, 5, "1"},
    {"name_with_empty_unit", 8, 0, 1, 1, 3, "Time: On"},
};

TEST(ParameterDisplayText, BuiltInFormatsOnTableOfCases)
{
    for (const FormatCase& row : kFormatCases) {
        SCOPED_TRACE(row.name);
        // A new property for each row keeps the unit text of the previous kind from reaching this
        // one.
        ParameterProperty p;
        configure(p, row.kind, row.min, row.max, row.value, "Time");
        EXPECT_EQ(format(p, row.value, row.flags), row.expected);
    }
}

TEST(ParameterDisplayText, EmptyNameStillWritesTheSeparator)
{
    // The separator follows flag 2 and not the length of the name, so an empty name still leaves
    // ": " in front of the value.
    ParameterProperty p;
    configure(p, 9, -1, 1, 0, "");
    EXPECT_EQ(format(p, 0.0f, 2), ": Center");
}

TEST(ParameterDisplayText, LongestNameAndUnitFitTheBuffer)
{
    ParameterProperty p;
    // The name is cut to 127 characters, and ": " brings the prefix to 129. In fixed notation 1e30
    // takes 31 digits plus ".0", and "ms" ends the text, so about 164 characters have to fit
    // together with the terminator.
    configure(p, 0, 0, 1e30f, 1e30f, std::string(200, 'n').c_str());
    const std::string text = format(p, 1e30f, 3);
    EXPECT_EQ(text.substr(0, 129), std::string(127, 'n') + ": ");
    EXPECT_LT(text.size(), static_cast<size_t>(Ostra::kParameterTextCapacity));
    EXPECT_EQ(text.substr(text.size() - 2), "ms");
}

TEST(ParameterDisplayText, OwnerTextOfKind11)
{
    ParameterProperty p;
    // Kind 11 shows the text that userData points to instead of a number. The flags still apply
    // around it, which is why the name appears even while there is no buffer.
    configure(p, 11, 0, 1, 0);
    EXPECT_EQ(format(p, 0.0f, 3), "Param: ");  // no owner buffer: empty value text
    char ownerText[Ostra::kParameterTextCapacity] = "Saw Lead";
    p.userData = ownerText;
    EXPECT_EQ(format(p, 0.0f, 1), "Saw Lead");
}

// ---------------------------------------------------------------------------------------------
// Host texts

TEST(ParameterDisplayText, HostTextHasNeitherNameNorUnitAndIsNotClamped)
{
    ParameterProperty p;
    // The held value 2 must not show up below, because host texts are built from the normalised
    // argument: 0.25 * 10 = 2.5, and 1.5 * 10 = 15.0 although max is 10.
    configure(p, 0, 0, 10, 2);
    char buffer[64];
    Core::CString out(buffer, sizeof buffer);
    p.getDisplayText(0.25, &out);
    EXPECT_STREQ(out.get(), "2.5");
    p.getDisplayTextEx(1.5, &out, 7);  // flags ignored; beyond the range is shown as computed
    EXPECT_STREQ(out.get(), "15.0");
}

TEST(ParameterDisplayText, HostTextFollowsTheSkewLaw)
{
    ParameterProperty p;
    configure(p, 0, 5, 5000, 5);
    // Has to follow configure, because setup stores the skew of its row over an earlier one.
    // Without skew the middle of 5..5000 would read 2502.5.
    p.setSkew(20.0f);
    char buffer[64];
    Core::CString out(buffer, sizeof buffer);
    p.getDisplayText(0.5, &out);
    EXPECT_STREQ(out.get(), "232.0");  // 232.05 ms sits at the middle of the scale
}

// ---------------------------------------------------------------------------------------------
// Owner hooks

void writeHookText(float v, char* out, bool withUnit) { std::sprintf(out, "hook %.0f%s", v, withUnit ? " u" : ""); }

// Ignores its inputs and writes a fixed word, so the result shows only which hook was chosen.
void writeHookTextEx(ParameterProperty*, float, char* out, bool, void*) { std::strcpy(out, "ex"); }

// Keeps the value it was handed. The start value -1 lies outside the 0..100 range of the test, so
// it cannot be mistaken for a real call.
struct RecordingFormatter : Ostra::IParameterValueFormatter {
    float seen = -1.0f;
    void format(float plainValue, char* out, bool) override
    {
        seen = plainValue;
        std::strcpy(out, "formatter");
    }
};

TEST(ParameterDisplayText, HooksReplaceTheBuiltInFormatsInOrder)
{
    ParameterProperty p;
    configure(p, 0, 0, 100, 7, "Depth");
    RecordingFormatter formatter;
    // All three hooks are set at once and then removed from the front. Each expectation therefore
    // shows which hook wins over those still installed: valueToText, then valueToTextEx, then the
    // formatter object.
    p.valueFormatter = &formatter;
    p.valueToTextEx = writeHookTextEx;
    p.valueToText = writeHookText;

    // valueToText first; the hook writes its unit itself and none is appended after it.
    EXPECT_EQ(format(p, 42.0f, 3), "Depth: hook 42 u");
    p.valueToText = nullptr;
    EXPECT_EQ(format(p, 42.0f, 1), "ex");
    p.valueToTextEx = nullptr;
    // The formatter object is given the current value, not the value asked about.
    EXPECT_EQ(format(p, 42.0f, 1), "formatter");
    EXPECT_EQ(formatter.seen, 7.0f);
}

// ---------------------------------------------------------------------------------------------
// Text entry

struct ParseCase {
    const char* name;
    int32_t kind;
    float min, max;
    const char* text;
    // The value held after conversion and clamping, not the bare number in the text.
    float expected;
};

// Text that does not start with a number reads as 0, and for kind 3 that means 0 dB, so "-oo" ends
// at gain 1. Otherwise decibels become a gain: 10^(-6/20) = 0.50118723. Notes give (octave + 2) *
// 12 + semitone + 0.02, so "C#3" is 60 + 1 + 0.02. An unknown letter counts as C, and a missing
// octave as 0: "A#" is 24 + 10 + 0.02. Percent entry divides by 100 whatever max is, while the
// display of kind 1 divides by max.
const ParseCase kParseCases[] = {
    {"plain_number", 0, 0, 1000, "250", 250.0f},
    {"comma_decimal", 2, 0, 1, "0,5", 0.5f},
    {"leading_space_and_unit", 0, 0, 1000, "  12.5ms", 12.5f},
    {"exponent", 5, 0, 20000, "1.5e3Hz", 1500.0f},
    {"no_number_is_zero", 0, -10, 10, "abc", 0.0f},
    {"clamped_high", 0, 0, 10, "99", 10.0f},
    {"clamped_low", 0, 0, 10, "-3", 0.0f},
    {"percent_of_one", 1, -1, 1, "50", 0.5f},
    {"percent_ignores_max", 1, 0, 4, "50", 0.5f},
    {"decibels", 3, 0, 4, "-6", 0.50118723f},
    {"decibels_zero", 3, 0, 4, "0 dB", 1.0f},
    {"decibels_no_number_is_unity", 3, 0, 4, "-oo", 1.0f},
    {"pan", 9, -1, 1, "-20", -0.2f},
    {"off_reads_as_number", 8, 0, 1, "Off", 0.0f},
    {"on_reads_as_number", 8, 0, 1, "On", 0.0f},
    {"cents_text_reads_first_number", 7, -24, 24, "+1 +50 cent", 1.0f},
    {"note_sharp", 12, 0, 127, "C#3", 61.02f},
    {"note_natural_spaced", 12, 0, 127, "C 3", 60.02f},
    {"note_lower_c", 12, 0, 127, "c3", 60.02f},
    {"note_lower_d", 12, 0, 127, "d3", 62.02f},
    {"note_lower_sharp", 12, 0, 127, "f#4", 78.02f},
    {"note_lowest", 12, 0, 127, "C -2", 0.02f},
    {"note_spaces_everywhere", 12, 0, 127, " G # 8 ", 127.0f},  // 127.02 clamped to the max
    {"note_unknown_name", 12, 0, 127, "H3", 60.02f},
    {"note_no_octave", 12, 0, 127, "A#", 34.02f},
    {"note_short_text_is_number", 12, 0, 127, "7", 7.0f},
    {"ratio", 14, 1, 20, " 1 : 4.00", 4.0f},
    {"ratio_inf", 14, 1, 20, " 1 : inf", 20.0f},
    {"ratio_minus_inf", 14, 1, 20, " 1 : -inf", 1.0f},
    {"ratio_bare_colon", 14, 1, 20, "1:4", 4.0f},
    {"ratio_number", 14, 1, 20, "8", 8.0f},
    {"inf_is_not_a_number", 0, -5, 5, "inf", 0.0f},
    {"nan_is_not_a_number", 0, -5, 5, "nan", 0.0f},
    {"hex_is_not_a_number", 0, 0, 100, "0x10", 0.0f},
    {"huge_number_clamps", 0, 0, 100, "1e999", 100.0f},
};

TEST(ParameterDisplayText, TextEntryOnTableOfCases)
{
    for (const ParseCase& row : kParseCases) {
        SCOPED_TRACE(row.name);
        ParameterProperty p;
        // Starting at max lets a row notice text that was not applied, as long as the row expects
        // something other than max.
        configure(p, row.kind, row.min, row.max, row.max);
        p.parseText(row.text);
        // The tolerance is relative above 1 and absolute below it: 0.015 for 1500, but 0.00001 for
        // 0.5. Results near zero would otherwise have almost no margin.
        EXPECT_NEAR(p.getValue(), row.expected, 1e-5f * std::max(1.0f, std::fabs(row.expected)));
    }
}

TEST(ParameterDisplayText, NullTextChangesNothing)
{
    ParameterProperty p;
    configure(p, 0, 0, 10, 3);
    p.parseText(nullptr);
    p.setFromText(nullptr);
    EXPECT_EQ(p.getValue(), 3.0f);
}

struct CountingListener : Ostra::ParameterChangeListener {
    int calls = 0;
    void parameterChanged(ParameterProperty*) override { ++calls; }
};

TEST(ParameterDisplayText, SetFromTextGoesThroughSetValue)
{
    ParameterProperty p;
    configure(p, 3, 0, 4, 1);
    CountingListener listener;
    // Passing false skips the immediate call on adding, so the count of 1 below belongs to the
    // text entry alone.
    p.addListener(&listener, false);
    char buffer[32] = "+6";
    Core::CString text(buffer, sizeof buffer);
    p.setFromText(&text);
    // The text is read as decibels before it is stored: 10^(6/20) = 1.9952623.
    EXPECT_NEAR(p.getValue(), 1.9952623f, 1e-6f);
    EXPECT_EQ(listener.calls, 1);
    // The listener is declared after p and so is destroyed first; removing it keeps p from holding
    // a pointer to a dead object.
    p.removeListener(&listener);
}

TEST(ParameterDisplayText, TextToValueHookGetsTheConvertedCopy)
{
    ParameterProperty p;
    // The range tells the two outcomes apart. A hook result of 77 fits into it unchanged, whereas
    // 77 taken as decibels would be a gain of about 7079 and end clamped at 100.
    configure(p, 3, 0, 100, 0);
    std::string seen;
    p.textToValue = [&seen](const char* text) {
        seen = text;
        return 77.0f;
    };
    p.parseText("1,5 x");
    EXPECT_EQ(seen, "1.5 x");
    EXPECT_EQ(p.getValue(), 77.0f);  // no decibel conversion after the hook
}

TEST(ParameterDisplayText, OwnerTextEntryOfKind11IsBoundedToTheOwnerBuffer)
{
    ParameterProperty p;
    // The value starts at 1, so the 0 checked below must come from parseText, which finds no owner
    // buffer to write to.
    configure(p, 11, 0, 1, 1);
    p.parseText("ignored without buffer");
    EXPECT_EQ(p.getValue(), 0.0f);

    // A heap buffer of exactly the capacity, so ASan reports any write past it.
    char* ownerText = new char[Ostra::kParameterTextCapacity];
    p.userData = ownerText;
    p.parseText("Pad,Warm");
    EXPECT_STREQ(ownerText, "Pad.Warm");  // the converted copy, as for every kind
    const std::string longText(1000, 'q');
    // Far longer than the buffer, so the copy has to stop at capacity - 1 characters and still
    // write the terminator.
    p.parseText(longText.c_str());
    EXPECT_EQ(std::string(ownerText), std::string(Ostra::kParameterTextCapacity - 1, 'q'));
    EXPECT_EQ(format(p, 0.0f, 0), std::string(Ostra::kParameterTextCapacity - 1, 'q'));
    // The buffer stays the test's property: userData is a borrowed pointer, and p does not free
    // it.
    delete[] ownerText;
}

TEST(ParameterDisplayText, NoteNamesRoundTripThroughDisplayAndEntry)
{
    ParameterProperty p;
    configure(p, 12, 0, 127, 0);
    // Entry adds 0.02 to the note and display rounds down, so 60 gives "C 3", which reads back as
    // 60.02 and would display as "C 3" again. Only 127 has no room for the offset and is clamped
    // to max.
    for (int note = 0; note <= 127; ++note) {
        SCOPED_TRACE(note);
        const std::string text = format(p, static_cast<float>(note), 0);
        p.parseText(text.c_str());
        EXPECT_NEAR(p.getValue(), std::min(note + 0.02f, 127.0f), 1e-4f) << text;
    }
}

// ---------------------------------------------------------------------------------------------
// Readouts

TEST(ParameterDisplayText, ReadoutJoinsTwoProperties)
{
    // The readout adds name and unit by itself and puts " / " between two properties. With one
    // pointer null the separator goes too, and with both null the result is an empty string.
    ParameterProperty gain, pan;
    configure(gain, 3, 0, 4, 1.0f, "Gain");
    configure(pan, 9, -1, 1, 0.0f, "Pan");
    char out[Ostra::kParameterTextCapacity];
    Ostra::formatParameterReadout(&gain, &pan, out);
    EXPECT_STREQ(out, "Gain: +0.00dB / Pan: Center");
    Ostra::formatParameterReadout(nullptr, &pan, out);
    EXPECT_STREQ(out, "Pan: Center");
    Ostra::formatParameterReadout(&gain, nullptr, out);
    EXPECT_STREQ(out, "Gain: +0.00dB");
    Ostra::formatParameterReadout(nullptr, nullptr, out);
    EXPECT_STREQ(out, "");
}

TEST(ParameterDisplayText, FormatParameterValueMapsItsFlags)
{
    ParameterProperty time;
    configure(time, 0, 0, 1000, 250, "Time");
    char out[Ostra::kParameterTextCapacity] = "untouched";
    // The first bool leaves the name out, the second adds the unit, the third keeps the decimals.
    // The first and third thus run opposite to bits 2 and 4 of formatValue. A null property leaves
    // the buffer as it was, unlike formatParameterReadout, which empties it.
    Ostra::formatParameterValue(nullptr, out, false, true, true);
    EXPECT_STREQ(out, "untouched");
    Ostra::formatParameterValue(&time, out, false, true, true);
    EXPECT_STREQ(out, "Time: 250.0ms");
    Ostra::formatParameterValue(&time, out, true, true, false);
    EXPECT_STREQ(out, "250ms");
    Ostra::formatParameterValue(&time, out, true, false, true);
    EXPECT_STREQ(out, "250.0");
}

}  // namespace
