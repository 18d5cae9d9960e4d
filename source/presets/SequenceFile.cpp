// Drum sequence files: the drum sequencer's state as a data store of its own.
#include <cstdint>
#include <new>

#include "CORE/CDataStore.h"
#include "CORE/CFastFile.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/presets/CQuorvelPreset.h"

bool CQuorvelPreset::saveSequenceFile(const char* path)
{
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;
    CDrumKitSequencer* sequencer = dispatcher ? dispatcher->getDrumKitSequencer() : nullptr;
    if (!path || !*path || !sequencer)
        return false;
    bool written = false;
    try {
        Core::CDataStore file(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
        sequencer->saveState(&file);
        void* form = nullptr;
        uint32_t length = 0;
        file.save_to_memory(&form, &length);
        // The form is the store's: the file object must not free it.
        Core::CFastFile writer;
        written = form && length > 0 && writer.write_all_path(path, form, length, 0) == length;
    } catch (const std::bad_alloc&) {
        written = false;
    }
    // The browser and the next session follow the name: it may only name a file that holds the
    // sequence.
    if (written)
        sequenceName = path;
    return written;
}
