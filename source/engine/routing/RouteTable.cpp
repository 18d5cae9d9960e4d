#include "source/engine/routing/RouteTable.h"

#include <cstring>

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

void removeRouteAt(route_t* table, int32_t position)
{
    if (position < 0 || position >= kRouteTableUsed)
        return;
    std::memmove(&table[position], &table[position + 1], sizeof(route_t) * size_t(kRouteTableUsed - 1 - position));
    std::memset(&table[kRouteTableUsed - 1], 0, sizeof(route_t));
}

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
