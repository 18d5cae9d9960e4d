#include "source/engine/modules/CBasicModule.h"

// The built-in init preset is not part of this build; without its data there is nothing to
// apply, so a module reset leaves the module as it is.
void CBasicModule::resetFromInitPreset(CBasicModule* /*module*/) {}
