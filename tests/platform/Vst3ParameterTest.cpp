/*
 * Checks the parameter classes from the single value up to the container. A parameter keeps a
 * normalized value from 0 to 1 and turns it into text or a plain step and back; a string list
 * derives its steps from the texts appended to it. The container shares ownership by reference
 * count, which the tests follow through a counter of destroyed objects, so the order of adding and
 * releasing matters there.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/vst3/Parameter.h"
#include "platform/vst3/Vst3String.h"

namespace {

// Converts a UTF-16 field for comparison with plain literals. A field of 128 units needs at most
// 384 bytes of UTF-8 and a terminator, so 512 never cuts it.
std::string text(const vst3::TChar* field)
{
    char buffer[512];
    vst3::copyToUtf8(field, buffer, sizeof buffer);
    return buffer;
}

// Raised by each CountedParameter destructor, because a released object can no longer be asked
// whether it exists. It is shared by the whole process, so a test that reads it must zero it
// first.
int destroyed = 0;

class CountedParameter : public vst3::Parameter {
public:
    CountedParameter(vst3::ParamID id, int32_t steps = 0) : Parameter(u"Counted", id, u"dB", 0.5, steps) {}
    ~CountedParameter() override { ++destroyed; }
};

TEST(ParameterTest, InformationAndValueOfANewParameter)
{
    vst3::Parameter parameter(u"Level", 9, u"dB", 0.75, 0, vst3::ParameterInfo::kCanAutomate, 3);
    // A reference into the parameter, so it is valid only as long as the parameter lives.
    const vst3::ParameterInfo& info = parameter.getInfo();
    EXPECT_EQ(info.id, 9u);
    EXPECT_EQ(text(info.title), "Level");
    EXPECT_EQ(text(info.shortTitle), "Level") << "the short title defaults to the title";
    EXPECT_EQ(text(info.units), "dB");
    EXPECT_EQ(info.defaultNormalizedValue, 0.75);
    EXPECT_EQ(info.unitId, 3);
    EXPECT_EQ(info.flags, 1);
    EXPECT_EQ(parameter.getNormalized(), 0.75) << "starts at its default";
    vst3::Parameter untitled(nullptr, 1);
    EXPECT_EQ(text(untitled.getInfo().title), "");
}

TEST(ParameterTest, ContinuousValuesClampAndPrintWithTheirPrecision)
{
    vst3::Parameter parameter(u"Mix", 1);
    // The result tells whether the stored value changed: 0.25 replaces the default here, and the
    // same value again on the next line changes nothing.
    EXPECT_TRUE(parameter.setNormalized(0.25));
    EXPECT_FALSE(parameter.setNormalized(0.25)) << "no change";
    EXPECT_TRUE(parameter.setNormalized(3.0));
    EXPECT_EQ(parameter.getNormalized(), 1.0);
    parameter.setNormalized(-1.0);
    EXPECT_EQ(parameter.getNormalized(), 0.0);

    vst3::String128 field;
    parameter.toString(0.25, field);
    EXPECT_EQ(text(field), "0.2500");
    parameter.setPrecision(1);
    parameter.toString(0.25, field);
    // 0.25 is exact in binary, so one decimal is a true tie between 0.2 and 0.3.
    EXPECT_EQ(text(field), "0.2") << "printf rounds half to even here";
    double value = 0.0;
    EXPECT_TRUE(parameter.fromString(u"0.4", value));
    EXPECT_EQ(value, 0.4);
    EXPECT_TRUE(parameter.fromString(u"7", value));
    EXPECT_EQ(value, 1.0) << "into the range";
    EXPECT_FALSE(parameter.fromString(u"loud", value));
    // NaN compares false with both ends of the range, so clamping alone would let it through; it
    // has to be refused as text.
    EXPECT_FALSE(parameter.fromString(u"nan", value));
}

// Three steps make four values, and each takes an equal quarter of the range: the plain value is
// the whole part of normalized * 4, at most 3. So 0.74 gives 2.96 and thus 2, while 1.0 gives 4
// and is held at 3. The way back divides by 3, and 2 / 3 lands inside the third quarter again.
TEST(ParameterTest, SteppedValuesAreWholeSteps)
{
    vst3::Parameter parameter(u"Mode", 2, nullptr, 0.0, 3);
    const struct {
        double normalized;
        double plain;
    } cases[] = {{0.0, 0}, {0.24, 0}, {0.25, 1}, {0.5, 2}, {0.74, 2}, {0.75, 3}, {1.0, 3}, {1.5, 3}, {-1.0, 0}};
    for (const auto& row : cases)
        EXPECT_EQ(parameter.toPlain(row.normalized), row.plain) << row.normalized;
    EXPECT_DOUBLE_EQ(parameter.toNormalized(2), 2.0 / 3.0);
    vst3::String128 field;
    parameter.toString(0.6, field);
    EXPECT_EQ(text(field), "2");
}

TEST(StringListParameterTest, EachTextIsOneStep)
{
    vst3::StringListParameter parameter(u"Bypass", 5, nullptr, 0x10001);
    // The step count is one less than the number of texts, and stays 0 while the list is empty.
    EXPECT_EQ(parameter.getInfo().stepCount, 0);
    parameter.appendString(u"Off");
    parameter.appendString(u"On");
    parameter.appendString(u"Auto");
    EXPECT_EQ(parameter.getInfo().stepCount, 2);
    EXPECT_EQ(parameter.getInfo().flags, 0x10001);

    vst3::String128 field;
    // Three texts share the range in thirds: 0.3 * 3 is 0.9, still "Off"; 0.5 * 3 is 1.5, "On".
    // Reading back gives index / steps, so "On" is 1 / 2.
    const struct {
        double normalized;
        const char* text;
    } cases[] = {{0.0, "Off"}, {0.3, "Off"}, {0.5, "On"}, {0.9, "Auto"}, {1.0, "Auto"}};
    for (const auto& row : cases) {
        parameter.toString(row.normalized, field);
        EXPECT_EQ(text(field), row.text) << row.normalized;
    }
    double value = -1.0;
    EXPECT_TRUE(parameter.fromString(u"On", value));
    EXPECT_EQ(value, 0.5);
    EXPECT_FALSE(parameter.fromString(u"on", value)) << "only the exact text";
    EXPECT_FALSE(parameter.fromString(u"On ", value));
    EXPECT_FALSE(parameter.fromString(nullptr, value));
}

TEST(ParameterContainerTest, HoldsAReferenceOnEachAndFindsThemByIdAndPosition)
{
    destroyed = 0;
    {
        vst3::ParameterContainer container;
        // A new parameter starts with one reference, which belongs to the test. The container
        // takes its own when it accepts the parameter, so the test gives its reference up
        // afterwards and may use the pointer as long as the container holds it.
        auto* first = new CountedParameter(0x4D427970);
        auto* second = new CountedParameter(7);
        EXPECT_EQ(container.addParameter(first), first);
        EXPECT_EQ(container.addParameter(second), second);
        first->release();
        second->release();
        EXPECT_EQ(destroyed, 0) << "the container keeps them";

        auto* twin = new CountedParameter(7);
        EXPECT_EQ(container.addParameter(twin), nullptr) << "one parameter per id";
        // The refused twin got no reference from the container, so this release is the last one
        // and destroys it at once.
        twin->release();
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(container.addParameter(nullptr), nullptr);

        EXPECT_EQ(container.getParameterCount(), 2);
        EXPECT_EQ(container.getParameter(7), second);
        EXPECT_EQ(container.getParameter(0x4D427970), first);
        EXPECT_EQ(container.getParameter(8), nullptr);
        EXPECT_EQ(container.getParameterByIndex(0), first);
        EXPECT_EQ(container.getParameterByIndex(1), second);
        EXPECT_EQ(container.getParameterByIndex(2), nullptr);
        EXPECT_EQ(container.getParameterByIndex(-1), nullptr);

        container.removeAll();
        // The twin and the two that were held.
        EXPECT_EQ(destroyed, 3);
        EXPECT_EQ(container.getParameter(7), nullptr);
        // The container is usable again after removeAll. This one is left inside, so that the end
        // of the block tests the destructor.
        auto* last = new CountedParameter(1);
        container.addParameter(last);
        last->release();
    }
    EXPECT_EQ(destroyed, 4) << "what it holds goes with the container";
}

}  // namespace
