#pragma once

#include "CORE/CResult.h"
#include "source/files/CMultiSample.h"

// Fills a freshly made multisample from an SFZ instrument: one zone per region with a sample,
// mapped by its key range. On an error the result says why and the target gets no zone.
void importSfzFile(CMultiSample& target, Core::CResult* result, const char* sfzPath);
