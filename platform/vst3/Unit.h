#pragma once

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/IUnitInfo.h"

namespace vst3 {

// One unit of a controller: id, parent, name and the program list it shows.
class Unit : public FObject {
public:
    // A null name is an empty one.
    Unit(const TChar* name, UnitID id, UnitID parent = kNoParentUnitId, ProgramListID programList = -1);

    const UnitInfo& getInfo() const { return info; }

private:
    UnitInfo info{};
};

}  // namespace vst3
