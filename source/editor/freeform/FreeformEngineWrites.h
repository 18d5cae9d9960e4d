#pragma once

#include <cstdint>

#include "CORE/Lock.h"

class CQuorvel;
class CWaveTableProcessor;

namespace Merra {

// "Notify:FreeformChanged": the split strip tells the freeform views that the processor's
// rendered wave changed.
extern const char kFreeformChangedMessage[];

// Between two audio blocks and two of the table worker's steps: the processing lock, then the
// worker's, for as long as the object lives. Without a core, nothing.
class FreeformEngineLock {
public:
    explicit FreeformEngineLock(CQuorvel* core);
    FreeformEngineLock(const FreeformEngineLock&) = delete;
    FreeformEngineLock& operator=(const FreeformEngineLock&) = delete;

private:
    Core::Threads::ScopedLock engine_;
    Core::Threads::ScopedLock worker_;
};

// The oscillator's table processor, or null.
CWaveTableProcessor* freeformProcessor(CQuorvel* core, int32_t oscillator);

// Under the engine lock above, held only around the writes: optionally the samples as the freeform wave, the
// oscillator's tables invalidated, then row 0 rendered. The render stays inside: the worker reads
// the processor's render state under these locks, not under the processor's own. Nothing
// without a core or an oscillator.
void writeFreeformLocked(CQuorvel* core, int32_t oscillator, const float* samples, int32_t count);
// Row 0 rendered again under the same locks, the tables left as they are.
void renderFreeformRowLocked(CQuorvel* core, int32_t oscillator);

}  // namespace Merra
