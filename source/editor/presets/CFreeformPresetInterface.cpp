/*
 * Moves freeform tables or envelope sequencers between preset files and whichever oscillator the
 * page currently serves. Files are read whole into memory, parsed as a data store and handed to
 * the oscillator's reader for the mode; saving runs the same way backwards. The base class has a
 * single current index, so this class keeps one choice per oscillator beside it and updates that
 * after each base call that can move the index. setOscillator() must supply a core before loading,
 * saving or defaults can do anything.
 */
#include "source/editor/presets/CFreeformPresetInterface.h"

#include <cstdlib>
#include <string>

#include "CORE/CDataStore.h"
#include "CORE/CFastFile.h"
#include "CORE/FileSystem.h"
#include "CORE/Lock.h"
#include "framework/ResourcePackAccess.h"
#include "framework/ResourceStore.h"
#include "source/editor/presets/ModulePresetKind.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"

namespace {

// The files are written compressed and scrambled; the reader takes every form.
void makePresetStore(Core::CDataStore& store)
{
    store.set_compress(true);
    store.set_scramble(true);
}

}  // namespace

// A mode other than kResampler becomes kFreeform, so later code needs to test for one value only.
CFreeformPresetInterface::CFreeformPresetInterface(int32_t mode) : mode_(mode == kResampler ? kResampler : kFreeform)
{
}

void CFreeformPresetInterface::setOscillator(int32_t index, CQuorvel* core)
{
    // The number indexes the eight entries of chosen_, so one out of range is refused and the
    // former oscillator and core stay in place.
    if (index < 0 || index > 7)
        return;
    oscillator_ = index;
    core_ = core;
}

COscillator* CFreeformPresetInterface::oscillator() const
{
    return core_ ? core_->getDispatcher()->getOscillator(oscillator_) : nullptr;
}

int32_t CFreeformPresetInterface::getCurrentIndex() { return chosen_[oscillator_]; }

void CFreeformPresetInterface::loadPreset(int32_t index)
{
    const int32_t before = chosen_[oscillator_];
    // When the load succeeds, the base ends in selectPreset(), which overwrites this entry with
    // the place found after the rescan.
    chosen_[oscillator_] = index;
    CPresetInterface::loadPreset(index);
    // A file the oscillator refused leaves the choice as it was.
    if (index >= 0 && getPresetEntry(index) && CPresetInterface::getCurrentIndex() != index)
        chosen_[oscillator_] = before;
}

void CFreeformPresetInterface::selectPreset(const char* path, bool relative)
{
    CPresetInterface::selectPreset(path, relative);
    // The base leaves -1 when no listed file matches, and that is remembered as nothing chosen for
    // this oscillator.
    chosen_[oscillator_] = CPresetInterface::getCurrentIndex();
}

bool CFreeformPresetInterface::loadIntoOscillator(const void* bytes, uint64_t size)
{
    COscillator* osc = oscillator();
    // The store takes a 32-bit size, so a larger block is refused here instead of being cut short
    // by the cast below.
    if (!osc || !bytes || size == 0 || size > UINT32_MAX)
        return false;
    Core::CDataStore store(0);
    makePresetStore(store);
    store.load_from_memory(bytes, uint32_t(size));
    // Bytes that are no data store leave it empty.
    store.set_folder(nullptr);
    if (store.folder_entry_count() == 0)
        return false;
    store.set_folder("%s", "");
    if (mode_ == kFreeform)
        osc->loadFreeformChunk(&store);
    else
        osc->loadEnvelopeSequencer(&store);
    return true;
}

bool CFreeformPresetInterface::loadPresetFile(const char* path)
{
    if (!core_ || !modulepresetkind::holdsBytes(path))
        return false;
    Core::CFastFile file;
    uint64_t size = 0;
    void* bytes = file.read_all_path(path, &size);
    const bool loaded = loadIntoOscillator(bytes, size);
    // The buffer is freed whether or not it was accepted; a failed read is covered too, since
    // free() ignores null and loadIntoOscillator() refuses it.
    std::free(bytes);
    file.close();
    if (!loaded)
        return false;
    // Listeners are told only after the oscillator has taken the data, so a refused file sends no
    // message.
    core_->notify(Notify::PresetChanged);
    core_->notify(Notify::OscFreeformChanged);
    return true;
}

bool CFreeformPresetInterface::savePresetFile(const char* path)
{
    COscillator* osc = oscillator();
    if (!osc || !path)
        return false;
    Core::CDataStore store(0);
    makePresetStore(store);
    if (mode_ == kFreeform)
        osc->saveFreeformChunk(&store);
    else
        osc->saveEnvelopeSequencer(&store);
    void* bytes = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&bytes, &size);
    // An empty result stops here, before the target file is opened, so an existing preset is not
    // replaced by nothing.
    if (!bytes || size == 0)
        return false;
    Core::CFastFile file;
    // Success means that the full size was written; a short write returns false.
    return file.write_all_path(path, bytes, size, 0) == size;
}

void CFreeformPresetInterface::loadDefaultSettings()
{
    // oscillator() gives null without a core, so past this test core_ can be used freely.
    COscillator* osc = oscillator();
    if (!osc)
        return;
    if (mode_ == kResampler) {
        // The default name has no extension of its own: "Default Preset" becomes "Default
        // Preset.qvr".
        const std::string path = modulepresetkind::fileInFolder(this, getDefaultPresetName()) + ".qvr";
        if (Core::file_exists(path.c_str())) {
            Core::CFastFile file;
            uint64_t size = 0;
            void* bytes = file.read_all_path(path.c_str(), &size);
            loadIntoOscillator(bytes, size);
            std::free(bytes);
            file.close();
        } else {
            namespace resources = Ostra::ResourceStore;
            // A thread that has an archive open keeps it; otherwise the main archive is opened
            // for this read only.
            Merra::beginResourcePackAccess();
            int32_t size = 0;
            void* bytes = resources::getResource(kInitResamplerResource, &size);
            if (bytes && size > 0)
                loadIntoOscillator(bytes, uint64_t(size));
            // The resource is released after the oscillator has read it and before the archive
            // access ends.
            resources::releaseResource(bytes);
            Merra::endResourcePackAccess();
        }
    } else {
        // The render reads the tables.
        Core::Threads::ScopedLock guard(core_->getProcessingLock());
        osc->tableProcessor->clearTables();
    }
    core_->notify(Notify::PresetChanged);
}

const Merra::CFileSelector::file_type_t* CFreeformPresetInterface::getFileType()
{
    // The base filters its list by this extension, so the mode also decides which files are shown.
    return mode_ == kFreeform ? modulepresetkind::fileType("Freeform Preset", "qvf")
                              : modulepresetkind::fileType("Resampler Preset", "qvr");
}

int32_t CFreeformPresetInterface::getMenuFlags() { return modulepresetkind::kMenuFlags; }
