#pragma once

// Route records for the routing tests' tables.

#include <cstdint>

#include "source/engine/routing/RouteTable.h"

namespace routetest {

// A route of the kind; the third value is the on flag, or the gain of a gain stage.
inline route_t routeOf(int32_t kind, int32_t index, float flagOrGain = 1.0f, float level = 0.0f)
{
    route_t r{};
    r.kind = kind;
    r.index = index;
    if (kind == kRouteGain)
        r.flag.gain = flagOrGain;
    else
        r.flag.on = flagOrGain != 0.0f ? 1 : 0;
    r.level = level;
    return r;
}

}  // namespace routetest
