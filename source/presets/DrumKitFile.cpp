// Drum kit files: the kit's slot sections with every slot's sample data in a data store of their
// own.
#include <cstdint>
#include <new>

#include "CORE/CDataStore.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/presets/CQuorvelPreset.h"

bool CQuorvelPreset::saveDrumKitFile(const char* path)
{
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;
    CDrumKitModule* kit = dispatcher ? dispatcher->getDrumKitModule() : nullptr;
    if (!path || !*path || !kit)
        return false;
    bool written = false;
    try {
        Core::CDataStore file(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
        kit->saveKitFile(&file);
        written = file.save_to_file(path);
    } catch (const std::bad_alloc&) {
        written = false;
    }
    // The next preset reopens the kit by this name: it may only name a file that holds the kit.
    if (written)
        drumKitName = path;
    return written;
}
