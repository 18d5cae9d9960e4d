/*
 * Changes an oscillator's wave table from the editor while holding the engine's locks. Both public
 * writers go through one helper and differ in whether they supply samples and invalidate the
 * tables; each ends in a render if there is a processor.
 */
#include "source/editor/freeform/FreeformEngineWrites.h"

#include "CORE/Lock.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"

namespace Merra {

const char kFreeformChangedMessage[] = "Notify:FreeformChanged";

CWaveTableProcessor* freeformProcessor(CQuorvel* core, int32_t oscillator)
{
    COscillator* o = core ? core->getOscillator(oscillator) : nullptr;
    return o ? o->tableProcessor.get() : nullptr;
}

// A null core, or one without a dispatcher, passes null for the lock it cannot supply.
FreeformEngineLock::FreeformEngineLock(CQuorvel* core)
    : engine_(core ? core->getProcessingLock() : nullptr),
      worker_(core && core->getDispatcher() ? core->getDispatcher()->getWorkerLock() : nullptr)
{
}

namespace {

void changeFreeformLocked(CQuorvel* core, int32_t oscillator, bool invalidate, const float* samples, int32_t count)
{
    COscillator* o = core ? core->getOscillator(oscillator) : nullptr;
    if (!o)
        return;
    // Lives to the end of the function, so storing, invalidating and rendering happen under one
    // hold.
    FreeformEngineLock locked(core);
    CWaveTableProcessor* processor = o->tableProcessor.get();
    if (samples && processor)
        processor->setWaveFromBuffer(samples, count);
    if (invalidate)
        o->invalidateTables();
    // Runs last so that it works from the samples just stored.
    if (processor)
        processor->render(0);
}

}  // namespace

void writeFreeformLocked(CQuorvel* core, int32_t oscillator, const float* samples, int32_t count)
{
    changeFreeformLocked(core, oscillator, true, samples, count);
}

void renderFreeformRowLocked(CQuorvel* core, int32_t oscillator)
{
    changeFreeformLocked(core, oscillator, false, nullptr, 0);
}

}  // namespace Merra
