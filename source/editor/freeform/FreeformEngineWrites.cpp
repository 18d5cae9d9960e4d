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

void writeFreeformLocked(CQuorvel* core, int32_t oscillator, const float* samples, int32_t count)
{
    COscillator* o = core ? core->getOscillator(oscillator) : nullptr;
    if (!o)
        return;
    Core::Threads::ScopedLock engine(core->getProcessingLock());
    CModuleDispatcher* dispatcher = core->getDispatcher();
    Core::Threads::ScopedLock worker(dispatcher ? dispatcher->getWorkerLock() : nullptr);
    if (samples && o->tableProcessor)
        o->tableProcessor->setWaveFromBuffer(samples, count);
    o->invalidateTables();
}

}  // namespace Merra
