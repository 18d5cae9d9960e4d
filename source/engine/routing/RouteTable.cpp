/*
 * Edits route tables in place and brings them into one layout that later steps can rely on. A
 * table is a flat array that ends at its first record of kind 0, and the other routines find,
 * insert, remove or rewrite records in it by position. Inserts and removals shift the records
 * behind them, so positions and pointers taken earlier go stale and the loops that edit ask for
 * the count again on each step. applyRouteEntry runs the helpers in a fixed order, since some
 * clear what later ones add again. The table passed in is the only state, and nothing here locks
 * it.
 */
#include "source/engine/routing/RouteTable.h"

#include <cstring>

#include "source/engine/modules/ModuleType.h"

namespace {

// Fields not set here start cleared: no target, and gainId 0, which means no route-gain target.
route_t makeRecord(int32_t kind, int32_t index)
{
    route_t record{};
    record.kind = kind;
    record.index = index;
    return record;
}

// The gain shares its storage with the on flag, so which of the two is meaningful depends on the
// record's kind.
route_t makeMarker(int32_t kind)
{
    route_t record = makeRecord(kind, 0);
    record.flag.gain = 1.0f;
    return record;
}

// Positions outside the used range read as the end kind, so callers can ask for neighbours such as
// i - 1 or i + 3 without a bounds check.
int32_t kindAt(const route_t* table, int32_t position)
{
    return (position >= 0 && position < kRouteTableUsed) ? table[position].kind : kRouteEnd;
}

int32_t countOfKind(const route_t* table, int32_t kind)
{
    int32_t count = 0;
    const int32_t routes = countRoutes(table);
    for (int32_t i = 0; i < routes; ++i)
        if (table[i].kind == kind)
            ++count;
    return count;
}

// Keeps the first record of the kind and removes every later one.
void keepFirstOfKind(route_t* table, int32_t kind)
{
    int32_t first = -1;
    if (!findRouteEntry(kind, table, &first))
        return;
    // After a removal the next record slides into place i, so i advances only when nothing was
    // removed.
    for (int32_t i = first + 1; i < countRoutes(table);)
        if (table[i].kind == kind)
            removeRouteAt(table, i);
        else
            ++i;
}

// For each route of the kind in order, removes every later one with the same index.
void keepFirstPerIndex(route_t* table, int32_t kind)
{
    for (int32_t i = 0; i < countRoutes(table); ++i) {
        if (table[i].kind != kind)
            continue;
        for (int32_t j = i + 1; j < countRoutes(table);)
            if (table[j].kind == kind && table[j].index == table[i].index)
                removeRouteAt(table, j);
            else
                ++j;
    }
}

// One forward walk in which a record inserted behind the current one is visited next. An amplifier
// 5 with nothing behind it first becomes 5 13, and the step on 13 then makes it 5 13 9.
void placeModuleMarkers(route_t* table)
{
    for (int32_t i = 0; i < countRoutes(table); ++i) {
        const int32_t kind = table[i].kind;
        const int32_t next = kindAt(table, i + 1);
        switch (kind) {
        case kRoutePitch:
        case 3:
        case kRouteFilter:
        case kRouteAmp:
        case kRouteShaper: {
            // Keeps a module that already has its markers from getting more: 5 13 9 passes through
            // unchanged.
            const bool marked = next == kRouteGain || next == kRouteModuleMarker || kindAt(table, i + 2) == kRouteMarker ||
                                kindAt(table, i - 1) == kRouteModuleMarker;
            if (!marked)
                insertRouteEntry(table, i + 1, makeMarker(kRouteModuleMarker));
            // Reads the neighbour again because the insert above may have changed it. In 13 8 9
            // the shaper counts as marked, and the 9 is dropped, leaving 13 8.
            if (kind == kRouteShaper && kindAt(table, i + 1) == kRouteMarker)
                removeRouteAt(table, i + 1);
            break;
        }
        case kRouteModuleMarker:
            if (next != kRouteShaper && next != kRouteMarker)
                insertRouteEntry(table, i + 1, makeMarker(kRouteMarker));
            // A doubled marker pair collapses.
            if (kindAt(table, i + 1) == kRouteMarker && kindAt(table, i + 2) == kRouteModuleMarker &&
                kindAt(table, i + 3) == kRouteMarker) {
                // Both removals use the same position because the second marker slides into it: 13
                // 9 13 9 becomes 13 9.
                removeRouteAt(table, i + 2);
                removeRouteAt(table, i + 2);
            }
            break;
        case kRouteGain:
            if (next == kRouteModuleMarker)
                removeRouteAt(table, i + 1);
            break;
        case kRouteMarker:
            // Only the kind changes. The walk visits the converted record next, so 9 9 becomes 9
            // 13 and then 9 13 9.
            if (next == kRouteMarker)
                table[i + 1].kind = kRouteModuleMarker;
            break;
        default:
            break;
        }
    }
}

void placeOutput(route_t* table)
{
    if (!findRouteEntry(kRouteOutput, table)) {
        route_t output = makeRecord(kRouteDefaultOutput, kDefaultOutputBus);
        output.level = 1.0f;
        insertRouteEntry(table, countRoutes(table), output);
        return;
    }
    keepFirstOfKind(table, kRouteOutput);
}

void placeSendPlaceholders(route_t* table)
{
    // With three sends this gives five placeholders; with eight or more the loop does not run.
    const int32_t places = 8 - countOfKind(table, kRouteSend);
    for (int32_t n = 0; n < places; ++n) {
        // Searched again on each pass, because every insert moves the output down by one place.
        int32_t position = -1;
        if (!findRouteEntry(kRouteOutput, table, &position) && !findRouteEntry(kRouteDefaultOutput, table, &position))
            return;
        insertRouteEntry(table, position, makeRecord(kRoutePlaceholder, 0));
    }
}

}  // namespace

int32_t countRoutes(const route_t* table)
{
    for (int32_t i = 0; i < kRouteTableUsed; ++i)
        if (table[i].kind == kRouteEnd)
            return i;
    return kRouteTableUsed;
}

// The match is tested before the end check, so searching for kind 0 returns the end record itself.
// The pointer refers into the table and names another record once something ahead of it is
// inserted or removed.
route_t* findRouteEntry(int32_t kind, route_t* table, int32_t* position)
{
    for (int32_t i = 0; i < kRouteTableUsed; ++i) {
        if (table[i].kind == kind) {
            if (position)
                *position = i;
            return &table[i];
        }
        if (table[i].kind == kRouteEnd)
            break;
    }
    if (position)
        *position = -1;
    return nullptr;
}

// Unlike findRouteEntry, this stops before the end record, so kind 0 is never found.
route_t* findRouteEntryWithIndex(int32_t kind, int32_t index, route_t* table, int32_t* position)
{
    for (int32_t i = 0; i < kRouteTableUsed && table[i].kind != kRouteEnd; ++i)
        if (table[i].kind == kind && table[i].index == index) {
            if (position)
                *position = i;
            return &table[i];
        }
    if (position)
        *position = -1;
    return nullptr;
}

// The record must not be a reference into the part of the table being shifted, because the move
// happens before the copy.
void insertRouteEntry(route_t* table, int32_t position, const route_t& record)
{
    if (position < 0 || position >= kRouteTableUsed)
        return;
    const bool full = countRoutes(table) >= kMaxRoutes;
    const int32_t last = full ? kMaxRoutes - 1 : kRouteTableUsed - 1;  // the record that falls out
    if (position > last)
        position = last;
    // With 98 routes, last is 99 and the end record moves from 98 to 99. With 99 routes, last is
    // 98: inserting at 10 moves 10..97 to 11..98, and the route at 98 is lost.
    std::memmove(&table[position + 1], &table[position], sizeof(route_t) * size_t(last - position));
    table[position] = record;
    if (full)
        std::memset(&table[kMaxRoutes], 0, sizeof(route_t));
}

void removeRouteAt(route_t* table, int32_t position)
{
    if (position < 0 || position >= kRouteTableUsed)
        return;
    std::memmove(&table[position], &table[position + 1], sizeof(route_t) * size_t(kRouteTableUsed - 1 - position));
    // Zeroing the last used record means the table has an end after any removal, even if it had
    // none before.
    std::memset(&table[kRouteTableUsed - 1], 0, sizeof(route_t));
}

void removeRouteEntry(int32_t kind, route_t* table)
{
    int32_t position = -1;
    // Kind 0 is refused because a removal zeroes the last record, so the search would find another
    // one forever.
    while (kind != kRouteEnd && findRouteEntry(kind, table, &position))
        removeRouteAt(table, position);
}

// On a table with 99 routes the new output replaces the last route.
void findRouteTableEnd(route_t* table, int32_t bus)
{
    route_t output = makeRecord(kRouteOutput, bus);
    output.flag.on = 1;
    output.level = 1.0f;
    insertRouteEntry(table, countRoutes(table), output);
}

// Rewrites records where they stand, so no position changes; flag, target and gainId keep their
// values.
bool retireOutputRoutes(route_t* table, int32_t bus)
{
    bool retired = false;
    for (int32_t i = 0; i < kRouteTableUsed && table[i].kind != kRouteEnd; ++i)
        if (table[i].kind == kRouteOutput && table[i].index == bus) {
            table[i].kind = kRoutePlaceholder;
            table[i].index = 0;
            table[i].level = 0.0f;
            retired = true;
        }
    return retired;
}

bool retireSendRoutes(route_t* table, int32_t bus)
{
    bool retired = false;
    for (int32_t i = 0; i < kRouteTableUsed && table[i].kind != kRouteEnd; ++i)
        if (table[i].kind == kRouteSend && table[i].index == bus) {
            table[i].kind = kRoutePlaceholder;
            table[i].index = 0;
            table[i].level = 0.2f;
            retired = true;
        }
    return retired;
}

// Old markers go first, so the result depends only on the filters and the amplifier. A lone 4
// becomes 15 4 15, and two adjacent filters share the middle marker: 15 4 15 4 15.
void placeFilterMarkers(route_t* table)
{
    removeRouteEntry(kRouteFilterMarker, table);
    if (!findRouteEntry(kRouteFilter, table)) {
        int32_t amp = -1;
        if (findRouteEntry(kRouteAmp, table, &amp))
            insertRouteEntry(table, amp, makeRecord(kRouteFilterMarker, 0));
        return;
    }
    for (int32_t i = 0; i < countRoutes(table); ++i) {
        if (table[i].kind != kRouteFilter)
            continue;
        // The marker behind goes in first, while i still names the filter.
        if (kindAt(table, i + 1) != kRouteFilterMarker)
            insertRouteEntry(table, i + 1, makeRecord(kRouteFilterMarker, 0));
        if (i == 0 || table[i - 1].kind != kRouteFilterMarker) {
            insertRouteEntry(table, i, makeRecord(kRouteFilterMarker, 0));
            // Follows the filter, which the insert moved down by one, so the loop does not visit
            // it twice.
            ++i;
        }
    }
    keepFirstPerIndex(table, kRouteFilter);
}

void applyRouteEntry(route_t* table)
{
    if (!table)
        return;
    // A table read from a preset may lack its end record; the last used record becomes it.
    if (countRoutes(table) >= kRouteTableUsed)
        std::memset(&table[kMaxRoutes], 0, sizeof(route_t));
    keepFirstOfKind(table, kRouteArpeggiator);
    if (countOfKind(table, kRouteTranceGate) > 1)
        keepFirstOfKind(table, kRouteTranceGate);
    // Filter markers come before module markers, which then land directly behind the filter: a
    // lone 4 becomes 15 4 15 and then 15 4 13 9 15.
    placeFilterMarkers(table);
    placeModuleMarkers(table);
    keepFirstPerIndex(table, kRouteShaper);
    // Old placeholders and default outputs must go before the next two calls add new ones, or they
    // would pile up with each pass.
    removeRouteEntry(kRoutePlaceholder, table);
    removeRouteEntry(kRouteDefaultOutput, table);
    placeOutput(table);
    placeSendPlaceholders(table);
    keepFirstOfKind(table, kRoutePitch);
}

// Two module types share the filter kind, so the mapping cannot be reversed. Check for kRouteEnd
// before passing the result to findRouteEntry, which would match the end record.
int32_t routeKindOfModuleType(int32_t type)
{
    switch (type) {
    case kModuleAmp:
        return kRouteAmp;
    case kModuleFilter:
    case kModuleMasterFilter:
        return kRouteFilter;
    case kModuleArpeggiator:
        return kRouteArpeggiator;
    case kModuleTranceGate:
        return kRouteTranceGate;
    case kModulePitch:
        return kRoutePitch;
    case kModuleShaper:
        return kRouteShaper;
    case kModuleFX:
        return kRouteOutput;
    case kModuleSendFX:
        return kRouteSend;
    default:
        return kRouteEnd;
    }
}
