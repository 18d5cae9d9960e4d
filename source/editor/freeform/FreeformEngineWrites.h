#pragma once

#include <cstdint>

class CQuorvel;
class CWaveTableProcessor;

namespace Merra {

// "Notify:FreeformChanged": the split strip tells the freeform views that the processor's
// rendered wave changed.
extern const char kFreeformChangedMessage[];

// The oscillator's table processor, or null.
CWaveTableProcessor* freeformProcessor(CQuorvel* core, int32_t oscillator);

// Between two audio blocks and two of the table worker's steps (the processing lock, then the
// worker's, held only around the writes): optionally the samples as the freeform wave, then the
// oscillator's tables invalidated. Nothing without a core or an oscillator.
void writeFreeformLocked(CQuorvel* core, int32_t oscillator, const float* samples, int32_t count);

}  // namespace Merra
