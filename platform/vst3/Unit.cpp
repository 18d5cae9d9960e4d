/*
 * Fills the unit's record from the constructor's arguments; copyToString128 cuts a name beyond 127
 * units.
 */
#include "platform/vst3/Unit.h"

#include "platform/vst3/Vst3String.h"

namespace vst3 {

Unit::Unit(const TChar* name, UnitID id, UnitID parent, ProgramListID programList)
{
    info.id = id;
    info.parentUnitId = parent;
    copyToString128(info.name, name);
    info.programListId = programList;
}

}  // namespace vst3
