// Host parameters as the two host formats read them back: every value set by a host reads back
// as the engine uses it (a stepped one at its step), from the instance that was set and from a
// fresh one that loaded its state (the parameters of oscillators that are off too), and a state
// saved again round-trips byte for byte.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "tools/quorvel-host/Vst3Host.h"
#include "tools/quorvel-host/VstHost.h"

namespace {

using quorvelhost::Vst3Host;
using quorvelhost::VstHost;

// The parameters the engine plays in whole steps, by name; the switch takes the nearer end.
struct SteppedName {
    const char* format;  // with the module number 1..8
    bool nearest;
};
const SteppedName kSteppedNames[] = {
    {"ARP%d Speed", false},  {"ARP%d Octaves", false}, {"ARP%d Pattern Length", false},
    {"STEP%d On/Off", true}, {"STEP%d Speed", false},  {"STEP%d Length", false},
    {"STEP%d Delay", false}, {"STEP%d Fade In/Out", false},
};

const SteppedName* steppedNameOf(const std::string& name)
{
    for (const SteppedName& stepped : kSteppedNames)
        for (int module = 1; module <= 8; ++module) {
            char text[64];
            std::snprintf(text, sizeof text, stepped.format, module);
            if (name == text)
                return &stepped;
        }
    return nullptr;
}

// A distinct value for every parameter, away from both ends and from the steps' edges.
float distinctValue(int32_t index) { return float(std::fmod(0.1 + index * 0.6180339887, 0.96) + 0.02); }

// The reader converts a saved plain value back to a normalised one: on a range that does not
// start at 0 that may move the value by a few float32 steps of the plain value, which on the
// ranges in use stay below a few steps of float32 at 1.0 in normalised terms.
bool withinFewFloatSteps(float a, float b) { return std::fabs(a - b) <= 4.0f * FLT_EPSILON; }

struct HostParameterReadBack : testing::Test {
    std::string module = hosttest::modulePath();
    std::string bundle = hosttest::bundlePath();
    std::vector<std::string> names;
    int32_t count = 0;

    void SetUp() override
    {
        ASSERT_FALSE(module.empty()) << "QUORVEL_TEST_BUILD_DIR is not set";
        VstHost host;
        ASSERT_TRUE(host.load(module)) << host.getError();
        count = host.getEffect()->numParams;
        for (int32_t i = 0; i < count; ++i)
            names.push_back(host.dispatchText(effGetParamName, i));
    }
};

TEST_F(HostParameterReadBack, BothFormatsReadBackTheValueTheEngineUses)
{
    VstHost vst2;
    ASSERT_TRUE(vst2.load(module)) << vst2.getError();
    Vst3Host vst3;
    ASSERT_TRUE(vst3.load(bundle)) << vst3.getError();
    ASSERT_TRUE(vst3.start(44100.0, 256));
    AEffect* effect = vst2.getEffect();
    for (int32_t i = 0; i < count; ++i) {
        ASSERT_EQ(vst3.parameterId(i), vst3::ParamID(i)) << "a VST3 id is the host index";
        effect->setParameter(effect, i, distinctValue(i));
        vst3.setParameter(vst3::ParamID(i), distinctValue(i));
    }
    vst3.processBlock({}, 256);

    int32_t stepped = 0;
    for (int32_t i = 0; i < count; ++i) {
        const std::string& name = names[size_t(i)];
        SCOPED_TRACE(name);
        const float set = distinctValue(i);
        const float read2 = effect->getParameter(effect, i);
        const double read3 = vst3.getParameter(vst3::ParamID(i));
        EXPECT_EQ(read2, float(read3)) << "one engine, one value in both formats";
        if (const SteppedName* step = steppedNameOf(name)) {
            ++stepped;
            const double plain = vst3.toPlain(vst3::ParamID(i), read3);
            const double asSet = vst3.toPlain(vst3::ParamID(i), set);
            EXPECT_NEAR(plain, std::round(plain), 1e-4) << "a whole step";
            if (step->nearest) {
                EXPECT_EQ(std::round(plain), std::round(asSet));
            } else {
                EXPECT_EQ(std::round(plain), std::trunc(asSet + 0.02)) << "the step at or below " << asSet;
            }
        } else {
            EXPECT_EQ(read2, set);
        }
    }
    EXPECT_EQ(stepped, 64) << "every stepped parameter was among those checked";
    vst3.stop();
}

TEST_F(HostParameterReadBack, Vst2StateComesBackInAFreshInstanceAndSavesAgainByteForByte)
{
    VstHost first;
    ASSERT_TRUE(first.load(module)) << first.getError();
    AEffect* a = first.getEffect();
    for (int32_t i = 0; i < count; ++i)
        a->setParameter(a, i, distinctValue(i));
    std::vector<uint8_t> state;
    ASSERT_TRUE(first.saveChunk(state));

    VstHost second;
    ASSERT_TRUE(second.load(module)) << second.getError();
    ASSERT_TRUE(second.loadChunk(state));
    AEffect* b = second.getEffect();
    // The last value the host heard of each parameter, as the load published them.
    std::vector<float> heard(size_t(count), -1.0f);
    for (const VstHost::Automation& automation : second.automation())
        if (automation.index >= 0 && automation.index < count)
            heard[size_t(automation.index)] = automation.value;
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(names[size_t(i)]);
        EXPECT_EQ(heard[size_t(i)], b->getParameter(b, i)) << "published after the load";
        EXPECT_TRUE(withinFewFloatSteps(a->getParameter(a, i), b->getParameter(b, i)))
            << a->getParameter(a, i) << " came back as " << b->getParameter(b, i);
    }

    std::vector<uint8_t> session;
    ASSERT_TRUE(second.saveChunk(session));
    VstHost third;
    ASSERT_TRUE(third.load(module)) << third.getError();
    ASSERT_TRUE(third.loadChunk(session));
    std::vector<uint8_t> again;
    ASSERT_TRUE(third.saveChunk(again));
    EXPECT_EQ(again, session);
}

TEST_F(HostParameterReadBack, Vst3StateComesBackInAFreshInstanceAndSavesAgainByteForByte)
{
    Vst3Host first;
    ASSERT_TRUE(first.load(bundle)) << first.getError();
    ASSERT_TRUE(first.start(48000.0, 128));
    for (int32_t i = 0; i < count; ++i)
        first.setParameter(vst3::ParamID(i), distinctValue(i));
    first.processBlock({}, 128);
    std::vector<uint8_t> state;
    ASSERT_TRUE(first.saveState(state));

    // A host that keeps its own copy of every value (Ardour does) reads them all again when
    // asked to, and sends what it read back with its next block.
    Vst3Host second;
    ASSERT_TRUE(second.load(bundle)) << second.getError();
    ASSERT_TRUE(second.start(48000.0, 128));
    const size_t restartsBefore = second.componentHandler().restartFlags.size();
    ASSERT_TRUE(second.loadState(state));
    bool reread = false;
    for (size_t r = restartsBefore; r < second.componentHandler().restartFlags.size(); ++r)
        reread = reread || (second.componentHandler().restartFlags[r] & vst3::kParamValuesChanged) != 0;
    EXPECT_TRUE(reread) << "the host is asked to read the values again";
    EXPECT_TRUE(second.componentHandler().editsOutsideGestures.empty()) << "a load is no edit of the user's";
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(names[size_t(i)]);
        const auto before = float(first.getParameter(vst3::ParamID(i)));
        const auto after = float(second.getParameter(vst3::ParamID(i)));
        EXPECT_TRUE(withinFewFloatSteps(before, after)) << before << " came back as " << after;
        second.setParameter(vst3::ParamID(i), second.getParameter(vst3::ParamID(i)));
    }
    second.processBlock({}, 128);
    second.stop();

    std::vector<uint8_t> session;
    ASSERT_TRUE(second.saveState(session));
    Vst3Host third;
    ASSERT_TRUE(third.load(bundle)) << third.getError();
    ASSERT_TRUE(third.start(48000.0, 128));
    ASSERT_TRUE(third.loadState(session));
    third.processBlock({}, 128);
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(names[size_t(i)]);
        const auto before = float(first.getParameter(vst3::ParamID(i)));
        const auto after = float(third.getParameter(vst3::ParamID(i)));
        EXPECT_TRUE(withinFewFloatSteps(before, after)) << "after the host's values went back: " << after;
    }
    std::vector<uint8_t> again;
    ASSERT_TRUE(third.saveState(again));
    EXPECT_EQ(again, session);
    third.stop();
    first.stop();
}

}  // namespace
