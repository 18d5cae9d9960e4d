#pragma once

#include <cstdint>

#include "framework/IPluginBase.h"
#include "framework/OstraCallback.h"

namespace Ostra {

// Creates the plug-in core for a wrapper; null when it cannot be allocated.
IPluginBase* createPluginInstance(OstraCallback* callback, uint32_t uniqueId);

// Replaceable so that the wrappers can run on another core. Null restores the product core.
using PluginInstanceFactory = IPluginBase* (*)(OstraCallback* callback, uint32_t uniqueId);
void installPluginInstanceFactory(PluginInstanceFactory factory);

}  // namespace Ostra
