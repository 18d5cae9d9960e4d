// Fuzz targets of the engine: the MIDI controller map's text.
#include <string>

#include "fuzz/FuzzTargets.h"
#include "source/engine/CMidi2ParameterHandler.h"
#include "source/engine/CQuorvel.h"

namespace {

// One core for every input: making one per input would leave no time for the text.
CQuorvel& sharedCore()
{
    static CQuorvel* core = new CQuorvel(nullptr);
    return *core;
}

}  // namespace

QV_FUZZ_TARGET(midiMap, "midi-map")
{
    CMidi2ParameterHandler& map = *sharedCore().getMidiControllerMap();
    map.loadMapXml(std::string(reinterpret_cast<const char*>(data), size));
    // What was read must print, and print the same after reading it back.
    const std::string printed = map.buildMapXml();
    map.loadMapXml(printed);
    if (map.buildMapXml() != printed)
        __builtin_trap();
    map.rebuildAssignmentTable();
    for (int32_t row = 0; row < map.getAssignmentCount(); ++row)
        (void)map.getAssignmentName(row);
}
