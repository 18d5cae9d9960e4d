/*
 * Checks the adapter that presents a framework parameter to a VST3 host. Most tests put a
 * recording parameter behind the adapter and look at what reaches it: values with their origin,
 * and requests for display text. The adapter also keeps a value of its own for the host to read
 * back, and the tests follow when the two values move together and when they part. The last test
 * uses real parameter properties to send text out and read it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Vst3TestSupport.h"
#include "framework/ParameterProperty.h"
#include "framework/vst3/OstraVST3Parameter.h"

namespace {

using vst3test::utf8;

// A framework parameter that records what the adapter asks of it. Its plain values are twice
// its normalised ones.
class RecordingParameter : public Ostra::IPluginParameter {
public:
    // Shared by two logs: in sets the second field is the origin of the change, in displayRequests
    // it holds the display flags.
    struct Set {
        double value;
        int32_t origin;
    };

    Core::IString* getInternalName() override { return &internalName; }
    Core::IString* getName() override { return &name; }
    Core::IString* getUnit() override { return &unit; }
    double getNormalized() override { return value; }
    void setNormalized(double normalized, int32_t origin) override
    {
        value = normalized;
        sets.push_back({normalized, origin});
    }
    // A text of its own, so that an adapter calling this instead of getDisplayTextEx would fail
    // the display test.
    void getDisplayText(double, Core::IString* out) override { out->set("plain display"); }
    void setFromText(Core::IString*) override {}
    // Plain 0.25 becomes normalised 0.5 here, and fromNormalized halves it back. The results are
    // not limited to 0..1, which the typed text cases rely on.
    double toNormalized(double plain) override { return plain * 2.0; }
    double fromNormalized(double normalized) override { return normalized / 2.0; }
    int32_t getFlags() override { return flags; }
    // Not 0, so that the bypass case, which expects a default of 0.0, shows the adapter ignoring
    // this value.
    double getDefaultNormalized() override { return 0.3; }
    void getDisplayTextEx(double normalized, Core::IString* out, int32_t displayFlags) override
    {
        displayRequests.push_back({normalized, displayFlags});
        out->set(display.c_str());
    }

    Core::CStringBufferd<64> internalName;
    Core::CStringBufferd<256> name;
    Core::CStringBufferd<64> unit;
    int32_t flags = kFlagAutomatable;
    double value = 0.0;
    std::string display = "0.42 units";
    std::vector<Set> sets;
    std::vector<Set> displayRequests;
};

struct OstraVST3ParameterTest : testing::Test {
    RecordingParameter framework;

    OstraVST3ParameterTest() { framework.name.set("Filter Cutoff"); }
};

TEST_F(OstraVST3ParameterTest, InformationComesFromTheFrameworkParameter)
{
    // Only the automatable flag reaches the host's flags; the square law flag adds nothing. The
    // bypass row sets bit 16 on top of it, giving 0x10001, and reports a default of 0.0 in place
    // of the framework's 0.3.
    const struct {
        const char* name;
        int32_t frameworkFlags;
        int32_t stepCount;
        bool bypass;
        double defaultValue;
        int32_t flags;
    } cases[] = {
        {"automatable", Ostra::IPluginParameter::kFlagAutomatable, 0, false, 0.3, 0x1},
        {"not automatable", 0, 0, false, 0.3, 0x0},
        {"square law", Ostra::IPluginParameter::kFlagAutomatable | Ostra::IPluginParameter::kFlagSquareLaw, 0, false,
         0.3, 0x1},
        {"bypass", Ostra::IPluginParameter::kFlagAutomatable, 1, true, 0.0, 0x10001},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        framework.flags = row.frameworkFlags;
        // The adapter is reference counted: it is given up with release, not delete. The framework
        // parameter belongs to the fixture and outlives it.
        auto* adapter = new OstraVST3Parameter(&framework, 12, row.stepCount, row.bypass);
        const vst3::ParameterInfo& info = adapter->getInfo();
        EXPECT_EQ(info.id, 12u);
        EXPECT_EQ(utf8(info.title), "Filter Cutoff");
        EXPECT_EQ(utf8(info.shortTitle), "Filter Cutoff");
        EXPECT_EQ(utf8(info.units), "");
        EXPECT_EQ(info.stepCount, row.stepCount);
        EXPECT_EQ(info.defaultNormalizedValue, row.defaultValue);
        EXPECT_EQ(info.unitId, 0);
        EXPECT_EQ(info.flags, row.flags);
        EXPECT_EQ(adapter->getNormalized(), 0.0) << "0 until the host or the core sets one";
        EXPECT_FALSE(adapter->isEditing());
        EXPECT_EQ(adapter->getPrecision(), 4);
        adapter->release();
    }
    EXPECT_TRUE(framework.sets.empty()) << "construction sets nothing";
}

TEST_F(OstraVST3ParameterTest, LongAndNonAsciiNamesBecomeWholeUtf16Characters)
{
    // 130 characters: the title keeps 127 of them.
    std::string longName(130, 'x');
    // Two x bytes give way to the two UTF-8 bytes of one character, so the string stays 130 bytes
    // long but has 129 characters.
    longName.replace(0, 2, "\xC3\xA4");  // a-umlaut, one UTF-16 unit
    framework.name.set(longName.c_str());
    auto* adapter = new OstraVST3Parameter(&framework, 0, 0, false);
    const vst3::ParameterInfo& info = adapter->getInfo();
    EXPECT_EQ(info.title[0], u'\u00E4');
    // A String128 has 128 units. Index 126 holds the last character kept and index 127 the
    // terminator.
    EXPECT_EQ(info.title[126], u'x');
    EXPECT_EQ(info.title[127], 0);
    adapter->release();
}

TEST_F(OstraVST3ParameterTest, HostValuesGoToTheFrameworkParameterUnlessTheUserIsEditing)
{
    auto* adapter = new OstraVST3Parameter(&framework, 3, 0, false);
    // A host value goes two ways: into the framework parameter with origin 2, and into the
    // adapter's own value.
    EXPECT_TRUE(adapter->setNormalized(0.6));
    ASSERT_EQ(framework.sets.size(), 1u);
    EXPECT_EQ(framework.sets[0].value, 0.6);
    EXPECT_EQ(framework.sets[0].origin, 2) << "the host's origin";
    EXPECT_EQ(adapter->getNormalized(), 0.6);
    EXPECT_EQ(adapter->getFrameworkValue(), 0.6);

    // While editing is on, a host value is dropped but still answered with true, so both values
    // stay at 0.6. It is not kept for later either: 0.1 has to be sent again once editing ends.
    adapter->setEditing(true);
    EXPECT_TRUE(adapter->setNormalized(0.1)) << "answered as taken";
    EXPECT_EQ(framework.sets.size(), 1u) << "the drag in the editor wins";
    EXPECT_EQ(framework.value, 0.6);
    EXPECT_EQ(adapter->getNormalized(), 0.6);

    adapter->setEditing(false);
    EXPECT_TRUE(adapter->setNormalized(0.1));
    EXPECT_EQ(framework.value, 0.1);

    // The core's own reports change only what the host reads back.
    adapter->storeValue(0.9);
    EXPECT_EQ(adapter->getNormalized(), 0.9);
    EXPECT_EQ(framework.value, 0.1);
    adapter->release();
}

TEST_F(OstraVST3ParameterTest, DisplayTextsAreAskedWithFlagsTwelve)
{
    auto* adapter = new OstraVST3Parameter(&framework, 0, 0, false);
    vst3::String128 text;
    adapter->toString(0.25, text);
    EXPECT_EQ(utf8(text), "0.42 units");
    ASSERT_EQ(framework.displayRequests.size(), 1u);
    EXPECT_EQ(framework.displayRequests[0].value, 0.25);
    EXPECT_EQ(framework.displayRequests[0].origin, 12);

    // Three UTF-8 bytes must become one UTF-16 unit; copying byte by byte would give three.
    framework.display = "\xE2\x88\x9E dB";  // infinity sign
    adapter->toString(1.0, text);
    EXPECT_EQ(text[0], u'\u221E');
    EXPECT_EQ(utf8(text), "\xE2\x88\x9E dB");
    adapter->release();
}

TEST_F(OstraVST3ParameterTest, TypedTextIsReadAsAPlainNumber)
{
    // The number is read as plain and then converted, so 0.25 becomes 0.5 and -0.1 becomes -0.2
    // with no clamping. Leading blanks and trailing text such as a unit are accepted. Text before
    // the number, a sign apart from its digits, nan, inf and a value too large for a double are
    // refused.
    const struct {
        const char16_t* text;
        bool read;
        double normalized;
    } cases[] = {
        {u"0.25", true, 0.5},       {u"  0.125", true, 0.25}, {u"+0.2 Hz", true, 0.4},
        {u"-0.1", true, -0.2},      {u"3e-1", true, 0.6},     {u".5", true, 1.0},
        {u"abc", false, 0.0},       {u"", false, 0.0},        {u"- 1", false, 0.0},
        {u"Hz 0.25", false, 0.0},   {u"nan", false, 0.0},     {u"inf", false, 0.0},
        {u"1e999", false, 0.0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(utf8(row.text));
        framework.sets.clear();
        // Neither 0.7 nor the -5.0 below is a result of any row, so a refused text that still
        // wrote a value would be noticed.
        framework.value = 0.7;
        auto* adapter = new OstraVST3Parameter(&framework, 0, 0, false);
        double normalized = -5.0;
        EXPECT_EQ(adapter->fromString(row.text, normalized), row.read);
        if (row.read) {
            EXPECT_DOUBLE_EQ(normalized, row.normalized);
            ASSERT_EQ(framework.sets.size(), 1u);
            EXPECT_DOUBLE_EQ(framework.sets[0].value, row.normalized) << "the framework parameter is set too";
            EXPECT_EQ(framework.sets[0].origin, 2);
        } else {
            EXPECT_EQ(normalized, -5.0);
            EXPECT_TRUE(framework.sets.empty()) << "nothing changes";
        }
        // Reading text sets the framework parameter but leaves the adapter's own value at its
        // initial 0.
        EXPECT_EQ(adapter->getNormalized(), 0.0) << "the adapter's own value is the host's business";
        adapter->release();
    }
}

TEST_F(OstraVST3ParameterTest, PlainAndNormalisedValuesAreTheFrameworksConversions)
{
    auto* adapter = new OstraVST3Parameter(&framework, 0, 0, false);
    EXPECT_EQ(adapter->toPlain(0.5), 0.25);
    EXPECT_EQ(adapter->toNormalized(0.25), 0.5);
    adapter->release();
}

// Text round trips through real parameter properties whose display is the plain number: the
// text of a value reads back to a value that shows the same text, and to a plain value within
// what the text leaves out (half of the last printed digit, or a whole one where it truncates).
TEST(OstraVST3ParameterRoundTripTest, DisplayTextsReadBackToTheirValue)
{
    // The rows cover skews of both signs, a range whose minimum lies above its maximum, and a
    // display without decimals. textResolution is the largest plain difference the text can hide:
    // 0.05 for one printed decimal, 1.0 where the fraction is cut off.
    const struct {
        const char* name;
        int32_t unitKind;
        float min, max, skew;
        double textResolution;
    } cases[] = {
        {"time in ms", 0, 0.0f, 5000.0f, 0.0f, 0.05},
        {"frequency with skew", 4, 20.0f, 20000.0f, 0.9f, 0.05},
        {"negative skew", 5, -48.0f, 12.0f, -0.5f, 0.05},
        {"reversed range", 10, 10.0f, -10.0f, 0.0f, 0.05},
        {"semitones", 2, -24.0f, 24.0f, 0.0f, 0.05},
        {"whole numbers, truncated", 13, 0.0f, 16.0f, 0.0f, 1.0},
    };
    for (const auto& row : cases) {
        Ostra::ParameterProperty property;
        property.setUnitKind(row.unitKind);
        property.setMin(row.min);
        property.setMax(row.max);
        property.setSkew(row.skew);
        auto* adapter = new OstraVST3Parameter(&property, 0, 0, false);
        // Both ends are included, along with values that do not fall on a printed digit and so
        // lose something in the text.
        for (double value : {0.0, 0.013, 0.25, 0.5, 0.731, 0.99, 1.0}) {
            SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(value));
            vst3::String128 text;
            adapter->toString(value, text);
            double read = -1.0;
            ASSERT_TRUE(adapter->fromString(text, read)) << utf8(text);
            vst3::String128 again;
            adapter->toString(read, again);
            // The texts must match exactly even though the values may not: the value read back is
            // the one the text stands for, not the one it was made from.
            EXPECT_EQ(utf8(again), utf8(text));
            // Plain values are floats: up to 20000 they are exact to about 0.002.
            EXPECT_NEAR(adapter->toPlain(read), adapter->toPlain(value), row.textResolution + 0.005);
            // fromString also sets the property, which is why it can be asked here. The tolerance
            // allows for the float it stores.
            EXPECT_NEAR(property.getNormalized(), read, 1e-5) << "the property holds what was read";
        }
        adapter->release();
    }
}

}  // namespace
