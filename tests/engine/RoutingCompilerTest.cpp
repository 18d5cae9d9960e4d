#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "VoiceModuleDoubles.h"
#include "source/engine/routing/ProcessingEntry.h"

using namespace enginetest;

namespace {

std::vector<int32_t> kindsOf(const ProcessingEntry* block)
{
    std::vector<int32_t> kinds;
    for (int32_t e = 0; e < kRoutingBlockEntries && block[e].kind != kEntryEnd; ++e)
        kinds.push_back(block[e].kind);
    return kinds;
}

const ProcessingEntry* findEntry(const ProcessingEntry* block, int32_t kind)
{
    for (int32_t e = 0; e < kRoutingBlockEntries && block[e].kind != kEntryEnd; ++e)
        if (block[e].kind == kind)
            return &block[e];
    return nullptr;
}

route_t route(int32_t kind, int32_t index, uint8_t on = 1)
{
    route_t r{};
    r.kind = kind;
    r.index = index;
    r.flag.on = on;
    return r;
}

void setTable(route_t* table, const std::vector<route_t>& routes)
{
    std::memset(table, 0, sizeof(route_t) * kRouteTableCapacity);
    for (size_t i = 0; i < routes.size(); ++i)
        table[i] = routes[i];
}

class RoutingCompiler : public testing::Test {
protected:
    VoiceEngine voices;
    CModuleDispatcher& dispatcher() { return voices.dispatcher(); }
    route_t* oscTable(int32_t i) { return voices.engine.presets().oscRouteTable[i]; }
    route_t* drumTable(int32_t j) { return voices.engine.presets().drumRouteTable[j]; }
};

TEST_F(RoutingCompiler, DefaultOscillatorTableCompilesToTheVoicePath)
{
    const ProcessingEntry* block = dispatcher().getRoutingBlock(0);
    EXPECT_EQ(kindsOf(block), (std::vector<int32_t>{kEntryPitch, kEntryOscillator, kEntryFilter, kEntryAmp,
                                                    kEntryOscillatorStrip, kEntryOutput}));
    const ProcessingEntry* output = findEntry(block, kEntryOutput);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->index, 1);
    EXPECT_EQ(output->enabled, 1);
    EXPECT_TRUE(voices.slot(0).pitchAssigned);
    // Inactive oscillators compile to nothing.
    EXPECT_TRUE(kindsOf(dispatcher().getRoutingBlock(1)).empty());
}

TEST_F(RoutingCompiler, PitchRouteOrderDecidesWhetherPitchRendersFirst)
{
    setTable(oscTable(0), {route(kRouteFilter, 0), route(kRoutePitch, 0), route(kRouteAmp, 0), route(kRouteOutput, 1)});
    dispatcher().rebuildRoutingTable();
    EXPECT_EQ(kindsOf(dispatcher().getRoutingBlock(0)),
              (std::vector<int32_t>{kEntryOscillator, kEntryFilter, kEntryPitch, kEntryAmp, kEntryOscillatorStrip,
                                    kEntryOutput}));
    setTable(oscTable(0), {route(kRoutePitch, 3), route(kRouteAmp, 0), route(kRouteOutput, 1)});
    dispatcher().rebuildRoutingTable();
    const ProcessingEntry* block = dispatcher().getRoutingBlock(0);
    EXPECT_EQ(block[0].kind, kEntryPitch);
    EXPECT_EQ(block[0].index, 3);
    EXPECT_EQ(block[1].kind, kEntryOscillator);
}

TEST_F(RoutingCompiler, ATableCompilesToAtMostThirtyNineEntries)
{
    std::vector<route_t> routes;
    for (int32_t i = 0; i < 60; ++i) {
        route_t gain = route(kRouteGain, 0);
        gain.flag.gain = 1.0f;
        routes.push_back(gain);
    }
    routes.push_back(route(kRouteOutput, 1));
    setTable(oscTable(0), routes);
    dispatcher().rebuildRoutingTable();
    const std::vector<int32_t> kinds = kindsOf(dispatcher().getRoutingBlock(0));
    EXPECT_EQ(kinds.size(), size_t(kMaxCompiledEntries));
    EXPECT_EQ(kinds.front(), kEntryOscillator);
}

// A shorter table after a full one leaves no entry of the old one behind, in the live block or
// in what the next build starts from.
TEST_F(RoutingCompiler, AShorterTableClearsEveryEntryTheLongerOneLeft)
{
    std::vector<route_t> routes;
    for (int32_t i = 0; i < 60; ++i) {
        route_t gain = route(kRouteGain, 0);
        gain.flag.gain = 0.5f;
        routes.push_back(gain);
    }
    setTable(oscTable(0), routes);
    dispatcher().rebuildRoutingTable();
    ASSERT_EQ(kindsOf(dispatcher().getRoutingBlock(0)).size(), size_t(kMaxCompiledEntries));

    for (const std::vector<route_t>& shorter :
         {std::vector<route_t>{route(kRouteAmp, 0), route(kRouteOutput, 1)}, std::vector<route_t>{}}) {
        setTable(oscTable(0), shorter);
        dispatcher().rebuildRoutingTable();
        const ProcessingEntry* block = dispatcher().getRoutingBlock(0);
        const size_t used = kindsOf(block).size();
        ASSERT_LT(used, size_t(kMaxCompiledEntries));
        for (size_t e = used; e < size_t(kMaxCompiledEntries); ++e) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(&block[e]);
            for (size_t b = 0; b < sizeof(ProcessingEntry); ++b)
                ASSERT_EQ(bytes[b], 0) << "entry " << e << " byte " << b;
        }
        EXPECT_EQ(block[kMaxCompiledEntries].kind, kEntryEnd);
    }
}

TEST_F(RoutingCompiler, ADisabledOutputWhateverItsIndexFeedsBusFive)
{
    for (int32_t index : {3, 99, -5}) {
        SCOPED_TRACE(index);
        setTable(oscTable(0), {route(kRouteAmp, 0), route(kRouteOutput, index, 0)});
        dispatcher().rebuildRoutingTable();
        const ProcessingEntry* output = findEntry(dispatcher().getRoutingBlock(0), kEntryOutput);
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(output->index, kDefaultOutputBus);
        EXPECT_EQ(output->enabled, 0);
    }
}

TEST_F(RoutingCompiler, DrumOutputRoutesEnableTheirPairsAndARebuildDisablesTheRest)
{
    const uint8_t* enables = voices.engine.core().getOutputEnables();
    setTable(drumTable(2), {route(kRouteOutput, kDrumOutputBase + 4)});
    setTable(drumTable(7), {route(kRouteOutput, kDrumOutputBase + 11)});
    dispatcher().rebuildRoutingTable();
    EXPECT_EQ(enables[5 + 4], 1);
    EXPECT_EQ(enables[5 + 11], 1);
    EXPECT_EQ(enables[5 + 3], 0);
    EXPECT_EQ(kindsOf(dispatcher().getRoutingBlock(8 + 2)),
              (std::vector<int32_t>{kEntryDrumKit, kEntryDrumKitStrip, kEntryOutput}));

    setTable(drumTable(7), {route(kRouteOutput, 1)});
    dispatcher().rebuildRoutingTable();
    EXPECT_EQ(enables[5 + 4], 1);
    EXPECT_EQ(enables[5 + 11], 0);
}

// Indexes that name nothing count as absent; a gain stage that is not a finite level is silent.
TEST_F(RoutingCompiler, RoutesNamingNothingCompileToNoEntry)
{
    route_t nanGain = route(kRouteGain, 0);
    nanGain.flag.gain = std::numeric_limits<float>::quiet_NaN();
    route_t negativeGain = route(kRouteGain, 0);
    negativeGain.flag.gain = -2.0f;
    setTable(oscTable(0), {route(kRouteFilter, 99), route(kRouteFilter, -5), route(kRouteAmp, 99), route(kRouteAmp, -5),
                           route(kRouteShaper, 99), route(kRouteShaper, -5), route(kRouteTranceGate, 99),
                           route(kRouteTranceGate, -5), route(kRouteSend, 99), route(kRouteSend, -5), nanGain,
                           negativeGain, route(kRouteOutput, 99)});
    dispatcher().rebuildRoutingTable();
    const ProcessingEntry* block = dispatcher().getRoutingBlock(0);
    EXPECT_EQ(kindsOf(block), (std::vector<int32_t>{kEntryOscillator, kEntryGain, kEntryGain}));
    for (int32_t e = 1; e <= 2; ++e)
        EXPECT_EQ(block[e].targetGain, 0.0f);
}

TEST_F(RoutingCompiler, SendsReadTheirRouteGainAndTheMainSendGoesToBusSix)
{
    route_t send = route(kRouteSend, 2);
    send.level = 0.4f;
    route_t mainSend = route(kRouteSend, 8);
    setTable(oscTable(0), {route(kRouteAmp, 0), send, mainSend, route(kRouteOutput, 1)});
    dispatcher().rebuildRoutingTable();
    const ProcessingEntry* block = dispatcher().getRoutingBlock(0);
    EXPECT_EQ(kindsOf(block), (std::vector<int32_t>{kEntryOscillator, kEntryAmp, kEntryOscillatorStrip, kEntrySend,
                                                    kEntrySend, kEntryOutput}));
    EXPECT_EQ(block[3].busKind, 1);
    EXPECT_EQ(block[3].index, 2);
    EXPECT_FLOAT_EQ(float(block[3].smoothedGain), 0.4f);
    EXPECT_NE(block[3].target, nullptr);
    EXPECT_EQ(block[4].busKind, 0);
    EXPECT_EQ(block[4].target, nullptr);
}

}  // namespace
