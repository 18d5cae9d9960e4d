#include "source/engine/routing/RouteTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "source/engine/modules/ModuleType.h"

namespace {

using Routes = std::vector<std::pair<int32_t, int32_t>>;

struct Table {
    explicit Table(Routes routes)
    {
        std::memset(records, 0, sizeof(records));
        for (size_t i = 0; i < routes.size(); ++i) {
            records[i].kind = routes[i].first;
            records[i].index = routes[i].second;
            records[i].flag.on = 1;
            records[i].level = 0.5f;
        }
    }
    Routes routes() const
    {
        Routes out;
        for (int32_t i = 0; i < kRouteTableUsed && records[i].kind != kRouteEnd; ++i)
            out.emplace_back(records[i].kind, records[i].index);
        return out;
    }
    route_t records[kRouteTableCapacity];
};

TEST(RouteTableTest, FindsTheFirstRouteOfAKindAndTheEnd)
{
    Table table({{9, -1}, {4, 1}, {4, 2}, {7, 3}});
    int32_t position = 99;
    EXPECT_EQ(findRouteEntry(kRouteFilter, table.records, &position), &table.records[1]);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(findRouteEntry(kRouteEnd, table.records, &position), &table.records[4]);
    EXPECT_EQ(position, 4);
    EXPECT_EQ(findRouteEntry(kRouteSend, table.records, &position), nullptr);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(findRouteEntryWithIndex(kRouteFilter, 2, table.records, &position), &table.records[2]);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(findRouteEntryWithIndex(kRouteFilter, 3, table.records), nullptr);
}

TEST(RouteTableTest, ModuleTypesNameTheRouteKindsOfTheirModules)
{
    const std::pair<int32_t, int32_t> rows[] = {
        {kModuleAmp, kRouteAmp},
        {kModuleFilter, kRouteFilter},
        {kModuleMasterFilter, kRouteFilter},
        {kModuleArpeggiator, kRouteArpeggiator},
        {kModuleTranceGate, kRouteTranceGate},
        {kModulePitch, kRoutePitch},
        {kModuleShaper, kRouteShaper},
        {kModuleFX, kRouteOutput},
        {kModuleSendFX, kRouteSend},
        // Modules that no route names.
        {kModuleOscillator, kRouteEnd},
        {kModuleLFO, kRouteEnd},
        {kModuleModEnvelope, kRouteEnd},
        {-1, kRouteEnd},
    };
    for (const auto& [type, kind] : rows)
        EXPECT_EQ(routeKindOfModuleType(type), kind) << "module type " << type;
}

TEST(RouteTableTest, RemovalMovesTheRestUpAndZeroesTheLastRecord)
{
    Table table({{4, 1}, {5, 0}, {7, 3}});
    table.records[kRouteTableUsed - 1].kind = 9;  // a full table's last record
    removeRouteAt(table.records, 0);
    EXPECT_EQ(table.routes(), (Routes{{5, 0}, {7, 3}}));
    EXPECT_EQ(table.records[kRouteTableUsed - 2].kind, 9);
    EXPECT_EQ(table.records[kRouteTableUsed - 1].kind, 0);
    removeRouteAt(table.records, -1);
    removeRouteAt(table.records, kRouteTableUsed);
    EXPECT_EQ(table.routes(), (Routes{{5, 0}, {7, 3}})) << "positions outside the table do nothing";
}

TEST(RouteTableTest, RetiredOutputsBecomePlaceholdersWithoutGain)
{
    Table table({{7, 2}, {6, 2}, {7, 3}, {7, 2}});
    EXPECT_TRUE(retireOutputRoutes(table.records, 2));
    EXPECT_EQ(table.routes(), (Routes{{10, 0}, {6, 2}, {7, 3}, {10, 0}}));
    EXPECT_EQ(table.records[0].level, 0.0f);
    EXPECT_EQ(table.records[0].flag.on, 1);
    EXPECT_EQ(table.records[1].level, 0.5f) << "sends to the bus stay";
    EXPECT_FALSE(retireOutputRoutes(table.records, 5));
}

}  // namespace
