#pragma once

#include <cstdint>

struct mod_target_t;

// Route kinds of a generator's route table.
enum RouteKind : int32_t {
    kRouteEnd = 0,
    kRouteArpeggiator = 1,
    kRoutePitch = 2,
    kRouteFilter = 4,
    kRouteAmp = 5,
    kRouteSend = 6,
    kRouteOutput = 7,
    kRouteShaper = 8,
    kRouteMarker = 9,
    kRoutePlaceholder = 10,
    kRouteTranceGate = 11,
    kRouteGain = 12,
    kRouteModuleMarker = 13,
    kRouteDefaultOutput = 14,
    kRouteFilterMarker = 15,
};

// One record of a route table. The first 16 bytes are the stored form of a route.
struct route_t {
    int32_t kind;
    int32_t index;
    union {
        uint8_t on;   // enabled flag
        float gain;   // kind 12: the stage's gain
    } flag;
    float level;  // the send gain
    mod_target_t* target;  // attached by the routing compiler
    int64_t gainId;        // kind 12: 100..119 of the route-gain target; 0 or less for none
};
static_assert(sizeof(route_t) == 32, "the route record keeps its stored layout");

// The holder keeps 110 records per table; the routing uses the first 100, and the first
// record of kind 0 ends the table.
constexpr int32_t kRouteTableCapacity = 110;
constexpr int32_t kRouteTableUsed = 100;

// The first record of the kind (kind 0: the end of the table), or null; position -1 then.
route_t* findRouteEntry(int32_t kind, route_t* table, int32_t* position = nullptr);
route_t* findRouteEntryWithIndex(int32_t kind, int32_t index, route_t* table, int32_t* position = nullptr);
// Moves the records behind the position up by one place and zeroes the last record.
void removeRouteAt(route_t* table, int32_t position);
// Every output route to the bus becomes a placeholder without gain; true when one did.
bool retireOutputRoutes(route_t* table, int32_t bus);
