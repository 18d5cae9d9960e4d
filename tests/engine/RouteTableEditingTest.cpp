#include "source/engine/routing/RouteTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Tables as text: kinds in order, the index after a dot, "10x8" for eight placeholders.
std::vector<route_t> parseTable(const std::string& text)
{
    std::vector<route_t> table(kRouteTableCapacity, route_t{});
    std::stringstream in(text);
    std::string item;
    size_t n = 0;
    while (std::getline(in, item, ',')) {
        int32_t repeat = 1;
        const size_t x = item.find('x');
        if (x != std::string::npos)
            repeat = std::stoi(item.substr(x + 1));
        const int32_t kind = std::stoi(item);
        const size_t dot = item.find('.');
        const int32_t index = dot != std::string::npos ? std::stoi(item.substr(dot + 1)) : 0;
        for (int32_t r = 0; r < repeat; ++r) {
            table[n].kind = kind;
            table[n].index = index;
            table[n].flag.on = 1;
            ++n;
        }
    }
    return table;
}

std::string describe(const route_t* table)
{
    std::string text;
    for (int32_t i = 0; i < kRouteTableUsed && table[i].kind != kRouteEnd;) {
        const route_t& r = table[i];
        int32_t run = 1;
        if (r.kind == kRoutePlaceholder)
            while (i + run < kRouteTableUsed && table[i + run].kind == kRoutePlaceholder)
                ++run;
        if (!text.empty())
            text += ",";
        text += std::to_string(r.kind);
        if (r.kind == 4 || r.kind == 6 || r.kind == 7 || r.kind == 8 || r.kind == 14)
            text += "." + std::to_string(r.index);
        if (run > 1)
            text += "x" + std::to_string(run);
        i += run;
    }
    return text;
}

std::string normalised(const std::string& input, int32_t passes = 1)
{
    std::vector<route_t> table = input.empty() ? std::vector<route_t>(kRouteTableCapacity, route_t{}) : parseTable(input);
    for (int32_t p = 0; p < passes; ++p)
        applyRouteEntry(table.data());
    return describe(table.data());
}

struct NormalisationCase {
    const char* name;
    const char* input;
    int32_t passes;
    const char* expected;
};

const NormalisationCase kNormalisationCases[] = {
    {"EmptyTable", "", 1, "10x8,14.5"},
    {"FilterAlone", "4.0", 1, "15,4.0,13,9,15,10x8,14.5"},
    {"FilterAloneTwice", "4.0", 2, "15,4.0,13,9,15,13,9,10x8,14.5"},
    {"FilterAloneThreeTimes", "4.0", 3, "15,4.0,13,9,15,13,9,10x8,14.5"},
    {"FilterAloneFiveTimes", "4.0", 5, "15,4.0,13,9,15,13,9,10x8,14.5"},
    {"AmplifierAlone", "5", 1, "15,5,13,9,10x8,14.5"},
    {"AmplifierAloneTwice", "5", 2, "15,5,13,9,10x8,14.5"},
    {"SecondArpeggiatorDropped", "1,5,1", 1, "1,15,5,13,9,10x8,14.5"},
    {"ExistingOutputKeepsItsBus", "2,4.0,5,7.3", 1, "2,13,9,15,4.0,13,9,15,5,13,9,10x8,7.3"},
    {"ShaperAfterModuleMarker", "2,4.0,4.1,5,8.0,6.1,7.2", 1,
     "2,13,9,15,4.0,13,9,15,4.1,13,9,15,5,13,8.0,6.1,10x7,7.2"},
    {"SameShaperTwiceKeepsTheFirst", "8.1,8.1", 1, "8.1,13,10x8,14.5"},
    {"DifferentShapersBothStay", "8.1,8.2", 1, "8.1,13,8.2,10x8,14.5"},
    {"ThreeTranceGatesKeepTheFirst", "11,11,11", 1, "11,10x8,14.5"},
    // The later pitch route goes last, after the markers were placed: its markers stay.
    {"SecondPitchModuleDropped", "2,5,2", 1, "2,13,9,15,5,13,9,13,9,10x8,14.5"},
    {"SecondOutputDropped", "7.1,7.2", 1, "10x8,7.1"},
    {"RetiredOutputGetsTheDefault", "5,10,10", 1, "15,5,13,9,10x8,14.5"},
    {"NineSendsLeaveNoPlaceholder", "6.0,6.1,6.2,6.3,6.4,6.5,6.6,6.7,6.8,7.1", 1,
     "6.0,6.1,6.2,6.3,6.4,6.5,6.6,6.7,6.8,7.1"},
};

class RouteTableNormalisation : public testing::TestWithParam<NormalisationCase> {};

TEST_P(RouteTableNormalisation, GivesTheCanonicalLayout)
{
    EXPECT_EQ(normalised(GetParam().input, GetParam().passes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(RouteTable, RouteTableNormalisation, testing::ValuesIn(kNormalisationCases),
                         [](const testing::TestParamInfo<NormalisationCase>& info) { return info.param.name; });

TEST(RouteTable, DefaultOutputAndMarkersCarryTheirFields)
{
    std::vector<route_t> table = parseTable("5");
    applyRouteEntry(table.data());
    int32_t position = -1;
    const route_t* output = findRouteEntry(kRouteDefaultOutput, table.data(), &position);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->index, 5);
    EXPECT_EQ(output->flag.on, 0);
    EXPECT_FLOAT_EQ(output->level, 1.0f);
    const route_t* marker = findRouteEntry(kRouteModuleMarker, table.data());
    ASSERT_NE(marker, nullptr);
    EXPECT_FLOAT_EQ(marker->flag.gain, 1.0f);
}

TEST(RouteTable, RemovingAKindAndAppendingAnOutput)
{
    std::vector<route_t> table = parseTable("6.1,8.0,6.2,8.1,7.1");
    removeRouteEntry(kRouteSend, table.data());
    removeRouteEntry(kRouteShaper, table.data());
    findRouteTableEnd(table.data(), 3);
    EXPECT_EQ(describe(table.data()), "7.1,7.3");
    EXPECT_EQ(table[1].flag.on, 1);
    EXPECT_FLOAT_EQ(table[1].level, 1.0f);
}

// Tables come from presets: a full table keeps its end record when an insertion comes, and a
// table without any end record is walked no further than 100 records.
TEST(RouteTable, InsertingIntoAFullTableDropsTheLastRouteNotTheEnd)
{
    std::vector<route_t> table(kRouteTableCapacity, route_t{});
    for (int32_t i = 0; i < kMaxRoutes; ++i) {
        table[size_t(i)].kind = kRouteSend;
        table[size_t(i)].index = i;
    }
    route_t record{};
    record.kind = kRouteAmp;
    insertRouteEntry(table.data(), 0, record);
    EXPECT_EQ(countRoutes(table.data()), kMaxRoutes);
    EXPECT_EQ(table[0].kind, kRouteAmp);
    EXPECT_EQ(table[98].index, 97);  // route 98 fell out
    EXPECT_EQ(table[99].kind, kRouteEnd);
}

TEST(RouteTable, ATableWithoutAnEndRecordIsNormalisedWithinItsHundredRecords)
{
    std::vector<route_t> table(kRouteTableCapacity, route_t{});
    for (size_t i = 0; i < table.size(); ++i) {
        table[i].kind = (i % 2) ? kRouteShaper : kRouteFilter;
        table[i].index = int32_t(i % 4);
        table[i].flag.on = 1;
    }
    applyRouteEntry(table.data());
    EXPECT_LT(countRoutes(table.data()), kRouteTableUsed);
    EXPECT_EQ(table[size_t(countRoutes(table.data()))].kind, kRouteEnd);
    EXPECT_NE(findRouteEntry(kRouteDefaultOutput, table.data()), nullptr);
    EXPECT_EQ(table[kRouteTableUsed].kind, kRouteFilter);  // records past the used hundred stay
}

}  // namespace
