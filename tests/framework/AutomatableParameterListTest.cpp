/*
 * Checks how the list numbers a core's automatable parameters and relays the host's values and
 * texts, with a fake core and fake parameters behind it. Each test fills a ParameterCore, hands it
 * to build and compares the list's answers with the fakes, whose public fields the tests read and
 * change directly. The core owns the parameters while the list hands out plain pointers to them,
 * so every test declares the core first and the list is destroyed before it.
 */
#include "framework/AutomatableParameterList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Ostra;

namespace {

// A parameter with given flags, a name and a unit; shows its value with two decimals.
class FakeParameter : public IPluginParameter {
public:
    FakeParameter(int32_t flags, const char* name, const char* unit) : flags(flags)
    {
        // The arguments hide the members of the same name, so this-> is needed to reach the
        // strings.
        this->name.set(name);
        this->unit.set(unit);
    }

    Core::IString* getInternalName() override { return &name; }
    Core::IString* getName() override { return &name; }
    Core::IString* getUnit() override { return &unit; }
    double getNormalized() override { return value; }
    void setNormalized(double normalized, int32_t origin) override
    {
        // The value changes at once, unlike in DeferredParameter. The origin is kept so that a
        // test can see what the list passed along with it.
        value = normalized;
        lastOrigin = origin;
    }
    void getDisplayText(double normalized, Core::IString* out) override
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.2f", normalized);
        out->set(text);
    }
    void setFromText(Core::IString*) override {}
    double toNormalized(double plain) override { return plain; }
    double fromNormalized(double normalized) override { return normalized; }
    int32_t getFlags() override { return flags; }
    double getDefaultNormalized() override { return 0.0; }
    void getDisplayTextEx(double normalized, Core::IString* out, int32_t) override { getDisplayText(normalized, out); }

    int32_t flags;
    double value = 0.0;
    // Stays -1 until a set arrives, which no origin expected by these tests equals.
    int32_t lastOrigin = -1;
    Core::CStringBufferd<128> name;
    Core::CStringBufferd<128> unit;  // longer than a host label
};

// A core that only owns parameters.
class ParameterCore : public IPluginBase {
public:
    void process(IProcessContext*) override {}
    void parameterChanged(IPluginParameter*) override {}
    int32_t getNumParameters() override { return static_cast<int32_t>(parameters.size()); }
    // The index is not checked: it must lie between 0 and getNumParameters() - 1. Ownership stays
    // with the core.
    IPluginParameter* getParameter(int32_t index) override { return parameters[index].get(); }
    void setSampleRate(double) override {}
    void setBlockSize(int32_t) override {}
    int32_t getChunk(void** data) override
    {
        *data = nullptr;
        return 0;
    }
    void setChunk(const void*, int32_t) override {}
    void beginSetChunk() override {}
    void endSetChunk() override {}
    void setBypass(bool) override {}
    void reset() override {}
    IPluginEditor* getEditor() override { return nullptr; }
    int32_t getLatency() override { return 0; }
    int32_t reserved15() override { return 36000; }
    void processMidi(MidiList&) override {}
    int32_t reserved17() override { return 0; }
    bool getOutputName(int32_t, Core::IString*) override { return false; }

    // Every parameter is a heap object of its own, so the returned pointer stays valid when later
    // calls make the vector grow.
    FakeParameter* add(int32_t flags, const char* name = "Parameter", const char* unit = "")
    {
        parameters.push_back(std::make_unique<FakeParameter>(flags, name, unit));
        return parameters.back().get();
    }

    std::vector<std::unique_ptr<FakeParameter>> parameters;
};

}  // namespace

TEST(AutomatableParameterList, ListsOnlyAutomatableParametersInCoreOrder)
{
    ParameterCore core;
    FakeParameter* first = core.add(2);
    FakeParameter* second = core.add(0);
    // Flag 2 decides and is tested as a bit: 6 is 2 + 4 and is listed, while 0 and 1 are not. This
    // parameter has core index 2 but host index 1, because the second one is skipped.
    FakeParameter* third = core.add(6);  // automatable with the square law
    FakeParameter* fourth = core.add(1);
    AutomatableParameterList list;
    list.build(&core);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.getParameter(0), first);
    EXPECT_EQ(list.getParameter(1), third);
    EXPECT_EQ(first->hostIndex, 0);
    EXPECT_EQ(third->hostIndex, 1);
    EXPECT_EQ(second->hostIndex, -1);
    EXPECT_EQ(fourth->hostIndex, -1);
    EXPECT_EQ(list.indexOf(third), 1);
    EXPECT_EQ(list.indexOf(second), -1);
}

TEST(AutomatableParameterList, RebuildRenumbersAfterTheCoreChanged)
{
    ParameterCore core;
    core.add(2);
    FakeParameter* later = core.add(0);
    AutomatableParameterList list;
    list.build(&core);
    EXPECT_EQ(list.count(), 1);
    // Changing the flags does not tell the list anything; rebuild has to ask the same core again.
    // The first parameter keeps index 0, so this one gets 1.
    later->flags = 2;
    list.rebuild();
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(later->hostIndex, 1);
}

TEST(AutomatableParameterList, NullCoreGivesAnEmptyList)
{
    ParameterCore core;
    core.add(2);
    AutomatableParameterList list;
    list.build(&core);
    // The null core replaces the one from the first build. The rebuild below must stay empty too,
    // which it would not if the list still remembered the old core and its one parameter.
    list.build(nullptr);
    EXPECT_EQ(list.count(), 0);
    list.rebuild();
    EXPECT_EQ(list.count(), 0);
}

TEST(AutomatableParameterList, ValuesGoThroughTheParameterAsHostChanges)
{
    ParameterCore core;
    FakeParameter* parameter = core.add(2);
    AutomatableParameterList list;
    list.build(&core);
    list.setNormalized(0, 0.25);
    EXPECT_DOUBLE_EQ(parameter->value, 0.25);
    // The list passes origin 2 for a change made by the host.
    EXPECT_EQ(parameter->lastOrigin, 2);
    EXPECT_DOUBLE_EQ(list.getNormalized(0), 0.25);
    list.markEditing(0);
    EXPECT_TRUE(list.isEditing(0));
    list.clearEditing(0);
    EXPECT_FALSE(list.isEditing(0));
}

namespace {

// A parameter whose sets reach it later, as a core's do while it renders.
class DeferredParameter : public FakeParameter {
public:
    DeferredParameter() : FakeParameter(2, "Deferred", "") {}
    void setNormalized(double normalized, int32_t) override { waiting = normalized; }
    // Announces the value a set will end in, here the requested one, while getNormalized still
    // returns the old one until land is called.
    double valueAfterSet(double normalized) override { return normalized; }
    void land() { value = waiting; }

    double waiting = 0.0;
};

}  // namespace

TEST(AutomatableParameterList, TheHostReadsBackItsSetUntilTheParameterMoves)
{
    ParameterCore core;
    // Pushed by hand because add makes plain FakeParameter objects only; that also makes the
    // downcast on the next line valid.
    core.parameters.push_back(std::make_unique<DeferredParameter>());
    auto* parameter = static_cast<DeferredParameter*>(core.parameters.back().get());
    parameter->value = 0.2;
    AutomatableParameterList list;
    list.build(&core);

    list.setNormalized(0, 0.7);
    EXPECT_DOUBLE_EQ(parameter->value, 0.2) << "not there yet";
    EXPECT_DOUBLE_EQ(list.getNormalized(0), 0.7) << "what the host set";
    parameter->land();
    EXPECT_DOUBLE_EQ(list.getNormalized(0), 0.7);
    // Another source moves it back: the host sees the parameter again.
    parameter->value = 0.2;
    // 0.2 is also the value from before the set. A list that only compared the parameter with that
    // earlier value would take the set as still under way and answer 0.7, so it has to let go of
    // the held value once the set has landed.
    EXPECT_DOUBLE_EQ(list.getNormalized(0), 0.2);
}

TEST(AutomatableParameterList, NamesAreCutToTheBufferAndAlwaysTerminated)
{
    ParameterCore core;
    core.add(2, "Filter Cutoff");  // 13 characters
    AutomatableParameterList list;
    list.build(&core);
    struct Row {
        int32_t length;
        std::string expected;
    };
    // The length counts the terminator: 8 leaves seven characters, "Filter " with its space, 14 is
    // just enough for all 13, and 1 has room for the terminator alone.
    for (const Row& row : {Row{8, "Filter "}, Row{14, "Filter Cutoff"}, Row{64, "Filter Cutoff"}, Row{1, ""}}) {
        SCOPED_TRACE(row.length);
        char buffer[64];
        std::memset(buffer, 'x', sizeof(buffer));
        list.getName(0, buffer, row.length);
        EXPECT_EQ(std::string(buffer), row.expected);
    }
    // With length 0 there is no room even for a terminator, so nothing may be written. The array
    // is not terminated either, hence the check of a single character.
    char untouched[2] = {'x', 'x'};
    list.getName(0, untouched, 0);
    EXPECT_EQ(untouched[0], 'x');
}

TEST(AutomatableParameterList, DisplayAndLabelComeFromTheParameter)
{
    ParameterCore core;
    core.add(2, "Gain", "dB");
    core.add(2, "Long", "a unit text that is longer than sixty-four characters, far longer than a host label");
    AutomatableParameterList list;
    list.build(&core);
    char display[AutomatableParameterList::kTextLength];
    list.getDisplay(0, 0.5, display);
    EXPECT_STREQ(display, "0.50");
    char label[AutomatableParameterList::kTextLength];
    list.getLabel(0, label);
    EXPECT_STREQ(label, "dB");
    list.getLabel(1, label);
    // The unit has 83 characters, so it fills the label up to the terminator as long as
    // kTextLength is at most 84. A larger kTextLength would need a longer text here.
    EXPECT_EQ(std::strlen(label), size_t{AutomatableParameterList::kTextLength - 1});
}
