#pragma once

// The matrix lists the dispatcher's own modules as well as a test's: these lookups find the
// record that a given module offered under a name.

#include <cstring>

#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"

namespace enginetest {

inline mod_target_t* findOwnedTarget(const CModHandler& matrix, const char* name, const CBasicModule* owner)
{
    for (int32_t i = 0; i < matrix.getNumTargets(); ++i) {
        mod_target_t* target = matrix.getTargetEntry(i)->record;
        if (target && target->owner == owner && std::strcmp(target->name, name) == 0)
            return target;
    }
    return nullptr;
}

inline mod_source_t* findOwnedSource(const CModHandler& matrix, const char* name, const CBasicModule* owner)
{
    for (int32_t i = 0; i < matrix.getNumSources(); ++i) {
        mod_source_t* source = matrix.getSourceEntry(i)->record;
        if (source && source->owner == owner && std::strcmp(source->name, name) == 0)
            return source;
    }
    return nullptr;
}

}  // namespace enginetest
