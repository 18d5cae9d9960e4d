#include "source/engine/filters/CMasterFilter.h"

#include "source/engine/modules/ModuleType.h"

CMasterFilter::CMasterFilter(float* parameters) : CBasicModule("MASTER FILTER", kModuleMasterFilter, 0), parameters_(parameters) {}
