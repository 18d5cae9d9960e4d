// Arpeggiator preset files: one arpeggiator's state, written as a data store and read in that
// form or as the two older chunk forms.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "CORE/CDataStore.h"
#include "CORE/CFastFile.h"
#include "CORE/CSettingStore.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/arpeggiator/ArpParameterTable.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

bool startsWith(const uint8_t* bytes, uint64_t size, const char* magic)
{
    // The length is tested first, so memcmp never reads past the end of a file shorter than four
    // bytes.
    return size >= 4 && std::memcmp(bytes, magic, 4) == 0;
}

// A chunk handed to the arpeggiator is read as an int32 length; larger files are no preset.
bool fitsChunk(uint64_t size) { return size <= 0x7FFFFFFFu; }

}  // namespace

// Collects the arpeggiator's state in a data store and writes that to the path. False for a null
// or empty path, when there is no such arpeggiator, when the write fails or when memory runs out.
bool CQuorvelPreset::saveArpPresetFile(const char* path, int32_t arp)
{
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;
    CPatternArpeggiator* arpeggiator = dispatcher ? dispatcher->getPatternArpeggiator(arp) : nullptr;
    if (!path || !*path || !arpeggiator)
        return false;
    try {
        Core::CDataStore file(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
        arpeggiator->saveState(&file);
        return file.save_to_file(path);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Reads the whole file before taking the processing lock, so the render does not wait for the
// disk, then chooses the reader by the first four bytes. True means the file was read and offered
// to a reader; an "ID_S" file without an arpeggiator chunk also gives true and changes no pattern.
bool CQuorvelPreset::loadArpPreset(const char* path, int32_t arp)
{
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;
    CPatternArpeggiator* arpeggiator = dispatcher ? dispatcher->getPatternArpeggiator(arp) : nullptr;
    if (!path || !arpeggiator)
        return false;
    Core::CFastFile reader;
    uint64_t size = 0;
    auto* bytes = static_cast<uint8_t*>(reader.read_all_path(path, &size));
    if (!bytes || size == 0 || !fitsChunk(size)) {
        // free accepts null, so this exit serves a failed read as well as an empty or oversized
        // file.
        std::free(bytes);
        return false;
    }

    {
        // The audio thread must never render a half-changed arpeggiator.
        Core::Threads::ScopedLock guard(owner->getProcessingLock());
        for (int32_t g = 0; g < CModuleDispatcher::kNumOscillators; ++g) {
            COscillator* oscillator = dispatcher->getOscillator(g);
            // Only active generators played by this arpeggiator are stopped; the others sound on.
            if (oscillator && oscillator->isActive() && dispatcher->isGeneratorOnArp(g, arp))
                dispatcher->stopVoicesOfGenerator(g);
        }

        const auto length = static_cast<int32_t>(size);
        if (startsWith(bytes, size, "ARPC") || startsWith(bytes, size, "ARP2")) {
            arpeggiator->loadPresetData(bytes, length, true);
            owner->notifyArpChanged();
        } else if (startsWith(bytes, size, "ID_S")) {
            CSettingStore settings;
            settings.deserialize(bytes, length);
            // Stays null with size 0 when the entry is not found, and then nothing is loaded. The
            // chunk is used while settings is still alive.
            void* chunk = nullptr;
            int32_t chunkSize = 0;
            settings.findData("ARP_PRESET", &chunk, &chunkSize);
            if (chunk && chunkSize > 0) {
                arpeggiator->loadPresetData(chunk, chunkSize, true);
                owner->notifyArpChanged();
            }
        } else {
            // No known magic: taken as the form saveArpPresetFile writes, so the flags here must
            // match the ones used there.
            Core::CDataStore state(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
            state.load_from_memory(bytes, static_cast<uint32_t>(size));
            // Raised for this one load and lowered right after it, so the next loadState does not
            // inherit it.
            arpeggiator->setKeepEnabledOnLoad(1);
            arpeggiator->loadState(&state, CPatternArpeggiator::findStoredPresetIndex(&state), 0);
            arpeggiator->setKeepEnabledOnLoad(0);
        }

        // Runs after each of the three forms and still under the lock, so host and editor are told
        // about the finished state.
        arpeggiator->pushModeToHost();
        IEditorServices* editor = owner->getEditorServices();
        if (editor && editor->isOpen())
            for (int32_t p = 0; p < kNumArpParams; ++p)
                if (Ostra::IPluginParameter* parameter = owner->getModuleParameter(kParamKindArpeggiator, arp, p))
                    editor->parameterChanged(parameter);
    }
    std::free(bytes);
    return true;
}
