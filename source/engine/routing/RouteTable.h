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
// record of kind 0 ends the table. Tables come from presets, so every walk also stops after
// 100 records when no end record comes.
constexpr int32_t kRouteTableCapacity = 110;
constexpr int32_t kRouteTableUsed = 100;
constexpr int32_t kMaxRoutes = kRouteTableUsed - 1;
// The bus a default or disabled output feeds.
constexpr int32_t kDefaultOutputBus = 5;

// Number of routes before the end record (at most 100 when a table has none).
int32_t countRoutes(const route_t* table);
// The first record of the kind (kind 0: the end of the table), or null; position -1 then.
route_t* findRouteEntry(int32_t kind, route_t* table, int32_t* position = nullptr);
route_t* findRouteEntryWithIndex(int32_t kind, int32_t index, route_t* table, int32_t* position = nullptr);
// Moves the records from the position on down by one place and copies the record in. In a table
// that already holds 99 routes the last route falls out, so the table keeps its end record.
void insertRouteEntry(route_t* table, int32_t position, const route_t& record);
// Moves the records behind the position up by one place and zeroes the last record.
void removeRouteAt(route_t* table, int32_t position);
// Removes every record of the kind.
void removeRouteEntry(int32_t kind, route_t* table);
// Appends an enabled output route to the bus with gain 1.
void findRouteTableEnd(route_t* table, int32_t bus);
// Every output route to the bus becomes a placeholder without gain; true when one did.
bool retireOutputRoutes(route_t* table, int32_t bus);
// Every send route to the bus becomes a placeholder with send gain 0.2; true when one did.
bool retireSendRoutes(route_t* table, int32_t bus);
// Filter markers around every filter route (or one before the amplifier when there is no
// filter), and one filter route per filter index.
void placeFilterMarkers(route_t* table);
// Brings a table into its canonical layout: one arpeggiator, trance gate, pitch module and
// output route, markers around modules and filters, eight send places ahead of the output.
void applyRouteEntry(route_t* table);

// The route kind that names modules of the type (kRouteEnd for types no route names).
int32_t routeKindOfModuleType(int32_t type);
