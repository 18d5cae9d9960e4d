/*
 * Checks parameter descriptors and the parameters built on them, from the raw text functions up to
 * pooled storage. A descriptor supplies the range, the name formats, the value law and the text
 * callbacks; a parameter prints its names from it, keeps a normalised value in a float cell and
 * goes through the law to reach plain units. The first tests call the descriptor functions
 * directly, the middle ones drive single parameters, and the last ones put parameters in a store
 * or text pool beside standalone ones. Parameters take their descriptor by address, so it is
 * declared before them and outlives them.
 */
#include "source/engine/parameters/CQuorvelParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "source/engine/parameters/HostParameterStore.h"
#include "source/engine/parameters/param_descriptor_t.h"

namespace {

// The one initial argument fills both the initial and the default value. The two null callbacks
// select the default display and parse functions, and law 0 is the linear law. Stepping is no
// argument here, so a test that needs it sets the field afterwards.
param_descriptor_t makeDescriptor(float minValue, float maxValue, float initial, int32_t kind, int32_t law = 0,
                                  const char* id = "FLT_%2i_Type", const char* name = "FLT%i Type")
{
    param_descriptor_t d;
    initParamDescriptor(&d, id, name, "F%i.Type", "Filter %i Type", minValue, maxValue, initial, initial, kind, 0,
                        true, nullptr, nullptr, law);
    return d;
}

// Takes the value in plain units and calls the formatter directly, so neither the law nor a
// parameter's stepping plays a part.
std::string display(const param_descriptor_t& d, float value, int32_t flags)
{
    char buffer[kParamTextCapacity];
    formatDefaultParamText(buffer, &d, value, flags);
    return buffer;
}

// Takes a normalised value, unlike display(): the parameter applies its law before the text is
// made.
std::string hostText(CQuorvelParam& p, double normalized)
{
    char storage[kParamTextCapacity];
    // The CString writes into the local array, so the text has to be copied into the returned
    // string before the array goes out of scope.
    Core::CString out(storage, sizeof storage);
    p.getDisplayText(normalized, &out);
    return out.c_str();
}

}  // namespace

TEST(ParamDescriptor, InitClearsAndFillsDefaultsForMissingCallbacks)
{
    param_descriptor_t d;
    // These four fields are no arguments of the init function. They start with other values so
    // that the zeros and nulls checked below can only come from its clearing.
    d.auxCode = 5;
    d.unitText = "x";
    d.numericId = 7;
    d.aliasText = "x";
    // The initial value 0 and the default 0.5 differ here, which shows that defaultValue takes the
    // second of the two.
    initParamDescriptor(&d, "A", "B", "C", "D", -1, 1, 0, 0.5f, 4, 3, false, nullptr, nullptr, 4);
    EXPECT_EQ(d.displayCallback, &defaultParamDisplayText);
    EXPECT_EQ(d.parseCallback, &defaultParamParseText);
    EXPECT_EQ(d.auxCode, 0);
    EXPECT_EQ(d.numericId, 0);
    EXPECT_EQ(d.unitText, nullptr);
    EXPECT_EQ(d.aliasText, nullptr);
    EXPECT_EQ(d.isAutomatable, 0);
    EXPECT_EQ(d.moduleParamId, 3);
    EXPECT_EQ(d.lawFlags, 4);
    EXPECT_FLOAT_EQ(d.defaultValue, 0.5f);
}

TEST(ParamDescriptor, DefaultDisplayByKind)
{
    // Here value is in plain units. In flags, 16 adds the unit and 8 asks for decimals; a
    // percentage shows two decimals even with flags 0, while milliseconds then print as a whole
    // number.
    struct Row {
        const char* name;
        int32_t kind;
        float value;
        int32_t flags;
        const char* expected;
    };
    // Integers are rounded, not truncated: 0.99 gives 1 and -2.99 gives -3. Pan and percent scale
    // by 100, so 0.125 reads 12.50. A switch is on only above 0.5; exactly 0.5 is off.
    const Row rows[] = {
        {"integer rounds up 0.99", 1, 0.99f, 16, "1"},
        {"integer negative", 1, -2.99f, 16, "-3"},
        {"signed positive", 2, 3.0f, 16, "+3"},
        {"signed zero", 2, 0.0f, 16, "0"},
        {"signed negative", 2, -4.0f, 16, "-4"},
        {"pan right", 4, 0.5f, 16, "Right 50"},
        {"pan left keeps its sign", 4, -0.5f, 16, "Left -50"},
        {"pan near centre", 4, 0.0001f, 16, "Center"},
        {"percent with unit", 6, 0.125f, 16, "12.50%"},
        {"percent without unit", 6, 0.125f, 0, "12.50"},
        {"milliseconds with unit", 7, 200.0f, 16, "200.00 ms"},
        {"milliseconds bare", 7, 200.4f, 0, "200"},
        {"hertz", 8, 440.0f, 16, "440.00 Hz"},
        {"decibel", 9, -6.0f, 16, "-6.00 db"},
        {"switch on", 10, 0.6f, 16, "on"},
        {"switch off", 10, 0.5f, 16, "off"},
        {"plain", 0, 3.4f, 0, "3"},
        {"plain with decimals", 0, 3.4f, 8, "3.40"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(display(makeDescriptor(-100, 100, 0, row.kind), row.value, row.flags), row.expected);
    }
    // Flag 1 puts the name in front and flag 2 the short name. Both appear as raw formats with
    // their %i, because a descriptor belongs to no instance that could fill it in.
    const param_descriptor_t d = makeDescriptor(0, 1, 0, 6);
    EXPECT_EQ(display(d, 0.5f, 1 | 16), "FLT%i Type 50.00%");
    EXPECT_EQ(display(d, 0.5f, 2), "F%i.Type 50.00");
}

TEST(ParamDescriptor, DefaultParseReadsDecimalNumbersAndPercent)
{
    const param_descriptor_t percent = makeDescriptor(0, 1, 0, 6);
    const param_descriptor_t plain = makeDescriptor(0, 100, 0, 7);
    // A comma counts as the decimal point, and the percent kind divides by 100: "12,5" is read as
    // 12.5 and becomes 0.125.
    EXPECT_FLOAT_EQ(defaultParamParseText("12,5", nullptr, &percent), 0.125f);
    // Reading stops after the number, so a unit typed behind it does no harm.
    EXPECT_FLOAT_EQ(defaultParamParseText("12.5 ms", nullptr, &plain), 12.5f);
    EXPECT_FLOAT_EQ(defaultParamParseText("abc", nullptr, &plain), 0.0f);
    // Text without a decimal number gives 0. The word "nan" is covered too, since the C library's
    // number parsers would accept it and a NaN would reach the value.
    EXPECT_FLOAT_EQ(defaultParamParseText("nan", nullptr, &plain), 0.0f);
    EXPECT_FLOAT_EQ(defaultParamParseText(nullptr, nullptr, &plain), 0.0f);
}

TEST(CQuorvelParam, NamesAndInitialValues)
{
    const param_descriptor_t type = makeDescriptor(0, 47, 0, 1);
    CQuorvelParam first(&type, kParamKindFilter, 0, 0, nullptr, "", true);
    CQuorvelParam second(&type, kParamKindFilter, 1, 0, nullptr, "", true);
    // The identifier prints the instance counted from 0 and padded to two places, hence the blank;
    // the shown name counts from 1, so instance 1 reads "FLT2".
    EXPECT_STREQ(first.getInternalName()->get(), "FLT_ 0_Type");
    EXPECT_STREQ(second.getInternalName()->get(), "FLT_ 1_Type");
    EXPECT_STREQ(second.getName()->get(), "FLT2 Type");
    EXPECT_EQ(first.getFlags(), 2);

    const param_descriptor_t unit = makeDescriptor(0, 1, 1, 6);
    const param_descriptor_t bipolar = makeDescriptor(-1, 1, 0, 6);
    // -7 is no normalised value, so a cell that the constructor failed to write would stand out.
    float cellA = -7.0f;
    float cellB = -7.0f;
    CQuorvelParam a(&unit, kParamKindFilter, 0, 1, nullptr, "", true, &cellA);
    CQuorvelParam b(&bipolar, kParamKindFilter, 0, 2, nullptr, "", true, &cellB);
    EXPECT_FLOAT_EQ(cellA, 1.0f);
    // The cell takes the normalised initial value, not the plain one: 0 in -1..1 is (0 + 1) / 2 =
    // 0.5.
    EXPECT_FLOAT_EQ(cellB, 0.5f);
    float untouched = 0.25f;
    // With false as the flag before the cell, construction leaves the cell's content alone, so a
    // value already there survives.
    CQuorvelParam c(&unit, kParamKindFilter, 0, 1, nullptr, "", false, &untouched);
    EXPECT_FLOAT_EQ(untouched, 0.25f);
}

TEST(CQuorvelParam, LawsAndTheirInverses)
{
    const param_descriptor_t square = makeDescriptor(0, 100, 0, 0, kParamLawSquare);
    const param_descriptor_t cubic = makeDescriptor(0, 100, 0, 0, kParamLawCubic);
    const param_descriptor_t linear = makeDescriptor(-10, 10, 0, 0);
    CQuorvelParam s(&square, kParamKindAnalogEnvelope, 0, 0, nullptr, "", true);
    CQuorvelParam c(&cubic, kParamKindAnalogEnvelope, 0, 0, nullptr, "", true);
    CQuorvelParam l(&linear, kParamKindAnalogEnvelope, 0, 0, nullptr, "", true);
    // Square law: 0.5 * 0.5 * 100 = 25, and back by the square root of 25 / 100. The cubic law
    // gives 0.125 * 100 = 12.5.
    EXPECT_DOUBLE_EQ(s.fromNormalized(0.5), 25.0);
    EXPECT_DOUBLE_EQ(s.toNormalized(25.0), 0.5);
    EXPECT_DOUBLE_EQ(c.fromNormalized(0.5), 12.5);
    // The way back takes a cube root, which need not be exact in binary, so a small tolerance
    // replaces the strict comparison.
    EXPECT_NEAR(c.toNormalized(12.5), 0.5, 1e-12);
    // Plain values outside the range are limited on the way to normalised: -20 in -10..10 would be
    // -0.5 and becomes 0.
    EXPECT_DOUBLE_EQ(l.toNormalized(-20.0), 0.0);
    EXPECT_DOUBLE_EQ(l.toNormalized(20.0), 1.0);
    // The descriptor offers the same conversions in float, and they have to agree with the
    // parameter's double versions.
    EXPECT_FLOAT_EQ(square.toPlain(0.5f), 25.0f);
    EXPECT_FLOAT_EQ(square.toNormalized(25.0f), 0.5f);
    EXPECT_FLOAT_EQ(cubic.toNormalized(12.5f), 0.5f);
}

TEST(CQuorvelParam, TextsGoThroughTheLawAndTheCallbacks)
{
    // With the square law over 0..5000, normalised 0.5 is 0.25 * 5000 = 1250 ms. Typing 1250 goes
    // back through the square root to 0.5.
    const param_descriptor_t ms = makeDescriptor(0, 5000, 0, 7, kParamLawSquare, "ENV_%2i_Attack", "Env%iAttack");
    float cell = 0.0f;
    CQuorvelParam p(&ms, kParamKindAnalogEnvelope, 2, 0, nullptr, "", true, &cell);
    EXPECT_EQ(hostText(p, 0.5), "1250.00 ms");
    // A writable array, as the CString is given its storage and size; sizeof counts the terminator
    // too.
    char typed[] = "1250";
    Core::CString text(typed, sizeof typed);
    p.setFromText(&text);
    EXPECT_FLOAT_EQ(cell, 0.5f);
    // A value entered as text carries origin 0; setNormalized records the origin it is given.
    EXPECT_EQ(p.getLastOrigin(), 0);
    p.setNormalized(1.5, 3);  // not limited on the way in
    EXPECT_FLOAT_EQ(cell, 1.5f);
    EXPECT_EQ(p.getLastOrigin(), 3);
    EXPECT_DOUBLE_EQ(p.getDefaultNormalized(), 0.0);
}

TEST(CQuorvelParam, FromDescriptorPrintsTheTextAloneAndAlwaysStartsAtTheInitialValue)
{
    param_descriptor_t d = makeDescriptor(-12, 12, 6, 0, 0, "DRUM_%s_transpose", "DRM %s Pitch");
    // The factory hands over ownership, so the unique_ptr deletes the parameter.
    std::unique_ptr<CQuorvelParam> p(CQuorvelParam::CQuorvelParamFromDescriptor(&d, 4, 3, "D#", 0, nullptr));
    EXPECT_STREQ(p->getInternalName()->get(), "DRUM_D#_transpose");
    EXPECT_STREQ(p->getName()->get(), "DRM D# Pitch");
    // The initial 6 in -12..12 is 18 / 24 = 0.75.
    EXPECT_FLOAT_EQ(static_cast<float>(p->getNormalized()), 0.75f);
    EXPECT_EQ(p->getInstance(), 3);
    // Until a host index is assigned, it reads -1.
    EXPECT_EQ(p->getHostIndex(), -1);

    // A format that asks for a number with the text is printed as it stands, never handed one.
    param_descriptor_t numbered = makeDescriptor(0, 1, 0, 6, 0, "X_%i_%s", "N %d");
    std::unique_ptr<CQuorvelParam> q(CQuorvelParam::CQuorvelParamFromDescriptor(&numbered, 4, 0, "C", 0, nullptr));
    EXPECT_STREQ(q->getInternalName()->get(), "X_%i_%s");
    EXPECT_STREQ(q->getName()->get(), "N %d");
}

// A stepped parameter holds the step the engine plays: whole steps after a margin of 0.02, a
// switch at the nearer end; the value read back is the step's own normalised value.
TEST(CQuorvelParam, ASteppedValueIsKeptAtTheStepTheEnginePlays)
{
    // Here set is the normalised value handed in, and expectedPlain is the step in plain units.
    struct Row {
        const char* name;
        float minValue, maxValue;
        ParamStepping stepping;
        double set;
        float expectedPlain;
    };
    // Whole steps are the floor of the plain value plus 0.02: 0.37 * 26 = 9.62 gives 9, 16.99 +
    // 0.02 passes 17, and 16.9 + 0.02 stays at 16. The margin keeps a step that rounding left
    // slightly low from dropping to the one below. Values outside the range end at the nearer
    // limit, and NaN at the minimum.
    const Row rows[] = {
        {"between two steps", 0, 26, kParamWholeSteps, 0.37, 9},
        {"just below a step, inside the margin", 2, 32, kParamWholeSteps, (16.99 - 2) / 30, 17},
        {"just below a step, outside the margin", 2, 32, kParamWholeSteps, (16.9 - 2) / 30, 16},
        {"on a step", 0, 8, kParamWholeSteps, 0.125, 1},
        {"the top", 0, 16, kParamWholeSteps, 1.0, 16},
        {"above the range", 0, 3, kParamWholeSteps, 1.7, 3},
        {"below the range", 2, 32, kParamWholeSteps, -0.4, 2},
        {"not a number", 2, 32, kParamWholeSteps, std::nan(""), 2},
        {"a switch above the middle", 0, 1, kParamSwitch, 0.51, 1},
        {"a switch at the middle", 0, 1, kParamSwitch, 0.5, 0},
        {"a switch below the middle", 0, 1, kParamSwitch, 0.2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        param_descriptor_t d = makeDescriptor(row.minValue, row.maxValue, row.minValue, 1);
        d.stepping = row.stepping;
        float cell = 0.0f;
        CQuorvelParam p(&d, kParamKindArpeggiator, 0, 0, nullptr, "", false, &cell);
        p.setNormalized(row.set, 2);
        // Compared exactly: the cell must hold the step's own normalised value computed in float,
        // for instance 9 / 26 and not the 0.37 that was set.
        EXPECT_EQ(cell, (row.expectedPlain - row.minValue) / (row.maxValue - row.minValue));
        EXPECT_EQ(p.getNormalized(), double(cell));
        EXPECT_FLOAT_EQ(float(p.fromNormalized(p.getNormalized())), row.expectedPlain);
    }

    // A continuous parameter keeps the host's value as it is, even outside the range.
    const param_descriptor_t plain = makeDescriptor(0, 26, 0, 1);
    // The same range as the first row above, but with stepping left as the init function sets it,
    // 0.37 stays 0.37.
    float cell = 0.0f;
    CQuorvelParam p(&plain, kParamKindArpeggiator, 0, 0, nullptr, "", false, &cell);
    for (const double value : {0.37, 1.5}) {
        p.setNormalized(value, 2);
        EXPECT_EQ(cell, float(value));
    }
}

// A store's parameters keep their texts in a pool of few blocks: each one reads exactly as a
// parameter of its own made of the same arguments, also where a text crosses into the pool's
// next block and where a printed text is cut at 63 characters.
TEST(CQuorvelParam, AStoresParametersReadAsParametersOfTheirOwn)
{
    // Longer than the 63 characters a text may have, and of one letter, so the expected cut is a
    // plain prefix.
    const std::string longName(80, 'n');
    struct Row {
        const char* idFormat;
        const char* nameFormat;
        const char* text;
        bool fromText;  // made as the drum slots are: the formats printed with the text alone
    };
    const Row rows[] = {
        {"FLT_%2i_Type", "FLT%i Type", "", false},
        {"", "", "", false},
        {"OSC_%2i_SampleStackSlot4RootShift", "Osc %i Sample Stack Slot 4 Root Shift %s", "x", false},
        {"ID_%i_%s_with_a_long_tail_that_runs_past_the_sixty_three_characters", longName.c_str(), "t", false},
        {"ID_%i_%s_with_a_long_tail_that_runs_past_the_sixty_three_characters", longName.c_str(), "t", true},
        {"DRUM_%s_transpose", "DRM %s Pitch", "C#", true},
        {"", "", "", true},
    };
    constexpr int32_t kRows = int32_t(std::size(rows));
    // The vector is filled before make takes an address from it; a later push_back could move the
    // descriptors and leave the parameters with dangling pointers.
    std::vector<param_descriptor_t> descriptors;
    for (const Row& row : rows)
        descriptors.push_back(makeDescriptor(0, 10, 5, 1, 0, row.idFormat, row.nameFormat));
    // Builds row k as instance r, in the store if one is given and standalone otherwise. The store
    // owns what it returns, and gives null when it is full; a standalone parameter belongs to the
    // caller.
    auto make = [&](int32_t r, int32_t k, HostParameterStore* store) -> CQuorvelParam* {
        const param_descriptor_t* d = &descriptors[size_t(k)];
        // The argument order differs: the factory takes the text before the index, the constructor
        // after it.
        if (!store)
            return rows[k].fromText
                       ? CQuorvelParam::CQuorvelParamFromDescriptor(d, kParamKindDrumKit, r, rows[k].text, k, nullptr)
                       : new CQuorvelParam(d, kParamKindFilter, r, k, nullptr, rows[k].text, true);
        // The FromText tag picks the overload that prints the formats with the text alone, as the
        // factory does.
        return rows[k].fromText ? store->add(CQuorvelParam::FromText{}, d, kParamKindDrumKit, r, k, nullptr, rows[k].text)
                                : store->add(d, kParamKindFilter, r, k, nullptr, rows[k].text, true);
    };

    constexpr int32_t kRounds = 120;  // about 40 KiB of texts: several of the pool's blocks
    HostParameterStore store;
    // 120 rounds of 7 rows make 840 parameters. The one extra place lets the next add succeed and
    // the add after that fail at the exact limit.
    store.reserve(kRounds * kRows + 1);
    for (int32_t r = 0; r < kRounds; ++r)
        for (int32_t k = 0; k < kRows; ++k)
            ASSERT_NE(make(r, k, &store), nullptr);
    ASSERT_EQ(store.size(), kRounds * kRows);
    EXPECT_NE(make(0, 0, &store), nullptr);
    EXPECT_EQ(make(0, 0, &store), nullptr) << "no record past the reserved room";

    for (int32_t r = 0; r < kRounds; ++r)
        for (int32_t k = 0; k < kRows; ++k) {
            SCOPED_TRACE(testing::Message() << "round " << r << ", row " << k);
            // The store keeps the order of adding, so round r, row k sits at r * kRows + k.
            CQuorvelParam* p = store[r * kRows + k];
            const std::unique_ptr<CQuorvelParam> alone(make(r, k, nullptr));
            EXPECT_STREQ(p->getInternalName()->get(), alone->getInternalName()->get());
            EXPECT_STREQ(p->getName()->get(), alone->getName()->get());
            EXPECT_EQ(p->getKind(), alone->getKind());
            EXPECT_EQ(p->getInstance(), r);
            EXPECT_EQ(p->getIndex(), k);
            EXPECT_EQ(p->getNormalized(), alone->getNormalized());
        }
    // These fixed strings are from round 1, so the instance is 1. They guard against an error that
    // the pooled and the standalone parameter would share.
    EXPECT_STREQ(store[kRows + 0]->getInternalName()->get(), "FLT_ 1_Type");
    EXPECT_STREQ(store[kRows + 2]->getName()->get(), "Osc 2 Sample Stack Slot 4 Root Shift x");
    EXPECT_STREQ(store[kRows + 5]->getInternalName()->get(), "DRUM_C#_transpose");
    // Rows 3 and 4 use the same overlong formats, once printed with number and text and once with
    // the text alone, so both ways of printing are held to the cut.
    for (int32_t k : {3, 4}) {
        EXPECT_EQ(std::strlen(store[k]->getInternalName()->get()), 63u) << "cut as its field of 64 cut it";
        EXPECT_EQ(std::string(store[k]->getName()->get()), longName.substr(0, 63));
    }
}

// A rewrite of a parameter's text stays in the room the text was made with: cut, terminated,
// and the texts placed after it untouched.
TEST(CQuorvelParam, ARewrittenTextStaysInItsRoom)
{
    const param_descriptor_t d = makeDescriptor(0, 1, 0, 6, 0, "AMP_%2i_Volume", "Amp %i Volume");
    // Declared before the parameters that keep texts in it, so it is destroyed after them.
    ParamTextPool pool;
    CQuorvelParam first(pool, &d, kParamKindAmplifier, 0, 0, nullptr, "", true);
    CQuorvelParam second(pool, &d, kParamKindAmplifier, 1, 0, nullptr, "", true);
    // Has no pool, yet must show the same limit as the pooled ones: its identifier is 13
    // characters long too.
    CQuorvelParam alone(&d, kParamKindAmplifier, 2, 0, nullptr, "", true);
    struct Row {
        const char* written;
        const char* identifier;  // what the first parameter's identifier reads after it
    };
    // The room is the length of the first text: "AMP_ 0_Volume" has 13 characters, so the long
    // text is cut to "A much longer". The last row follows shorter texts and still fits whole,
    // because writing a short text does not shrink the room. Null counts as empty.
    const Row rows[] = {
        {"A much longer identifier than the room", "A much longer"},
        {"short", "short"},
        {"", ""},
        {nullptr, ""},
        {"AMP_ 0_Volume", "AMP_ 0_Volume"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.written ? row.written : "(none)");
        first.getInternalName()->set(row.written);
        alone.getInternalName()->set(row.written);
        EXPECT_STREQ(first.getInternalName()->get(), row.identifier);
        EXPECT_STREQ(alone.getInternalName()->get(), row.identifier);
        // The neighbours are read after every write, since an overrun or a missing terminator
        // would show up in them.
        EXPECT_STREQ(first.getName()->get(), "Amp 1 Volume");
        EXPECT_STREQ(second.getInternalName()->get(), "AMP_ 1_Volume");
        EXPECT_STREQ(alone.getName()->get(), "Amp 3 Volume");
    }
    // A text made empty has no room to write into.
    const param_descriptor_t unnamed = makeDescriptor(0, 1, 0, 6, 0, "", "");
    // Made in the same pool after the others, so a write without room could land in texts that
    // belong to another parameter.
    CQuorvelParam empty(pool, &unnamed, kParamKindAmplifier, 0, 0, nullptr, "", true);
    empty.getName()->set("anything");
    EXPECT_STREQ(empty.getName()->get(), "");
    EXPECT_STREQ(second.getName()->get(), "Amp 2 Volume");
}
