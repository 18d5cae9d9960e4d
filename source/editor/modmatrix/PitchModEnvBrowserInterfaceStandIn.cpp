/*
 * Saves and loads the preset file of one module, which is looked up again from core, kind and
 * index on each call, so no module pointer is kept between calls.
 */
#include "source/editor/modmatrix/PitchModEnvBrowserInterfaceStandIn.h"

#include "CORE/CDataStore.h"
#include "CORE/Lock.h"
#include "source/editor/presets/ModuleDefaultSettings.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CBasicModule.h"

bool CPitchModEnvBrowserInterface::savePresetFile(const char* path)
{
    CBasicModule* module = pitchModEnvModule(core_, moduleKind_, index_);
    if (!module || !path)
        return false;
    Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    {
        // Held only while the state is copied into the store; the slower file write runs after the
        // lock is released.
        Core::Threads::ScopedLock guard(core_->getProcessingLock());
        module->saveState(&store);
    }
    return store.save_to_file(path);
}

bool CPitchModEnvBrowserInterface::loadPresetFile(const char* path)
{
    CBasicModule* module = pitchModEnvModule(core_, moduleKind_, index_);
    return module && loadPitchModEnvPresetFile(core_, module, path);
}
