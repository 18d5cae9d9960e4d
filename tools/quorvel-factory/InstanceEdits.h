#pragma once

// Small edits of a running instance, made through its own parameters as a user's knob turns
// would be, so that the instrument's writers store them as they store a user's settings.

#include <cstdint>

class CQuorvel;

namespace factory {

// Sets (kind, instance, index) to a plain value of its range; unknown parameters are skipped.
void setPlainValue(CQuorvel& core, int32_t kind, int32_t instance, int32_t index, double plain);
// The same with a value of 0..1 over the range.
void setNormalizedValue(CQuorvel& core, int32_t kind, int32_t instance, int32_t index, double normalized);

}  // namespace factory
