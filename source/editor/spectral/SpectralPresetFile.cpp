/*
 * Saves an oscillator's spectral filter to a preset file and loads it back. A preset is one folder
 * in a compressed, scrambled store, holding the filter kind by name, the gain count, the gains and
 * a fixed set of oscillator parameters in plain values. Saving collects these from the engine and
 * writes the store in one go. Loading applies gains, kind and parameters one after another, each
 * on its own, so a file lacking one part still delivers the others. Both directions walk the same
 * parameter table and must use the same store settings and folder.
 */
#include "source/editor/spectral/SpectralPresetFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/CFastFile.h"
#include "CORE/Lock.h"
#include "framework/IPluginParameter.h"
#include "source/editor/spectral/CSpectrumUndo.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CTableManipulator.h"

namespace Merra::spectral {

namespace {

constexpr int32_t kOscillatorModule = 3;
constexpr char kFolder[] = "spectralfilter";

// The file's parameter entries in their order, each with the oscillator parameter (plain value)
// and the value a file without the entry gives.
struct preset_parameter_t {
    const char* key;
    int32_t index;
    float missing;
    bool integer;
};
// Keys and the integer flag are part of the file format: changing either makes existing files read
// as lacking the entry or as a wrong number. Integer entries are stored as int32_t, the others as
// float, four bytes each.
constexpr preset_parameter_t kPresetParameters[] = {
    {"OscSpectralSweep", 26, 1.0f, false},           {"OscSpectralLPFHPFSweep", 28, 0.0f, true},
    {"OscSpectralFlip", 27, 0.0f, false},            {"OscLPF", 23, 1.0f, false},
    {"OscHPF", 24, 0.0f, false},                     {"OscSpectralSlope", 25, 0.5f, false},
    {"OscSpectralVariationStrength", 30, 0.0f, false}, {"OscSpectralVariationSpeed", 29, 0.0f, false},
};

// A null core or an index outside 0..7 gives null, on which saving fails and loading does nothing.
COscillator* oscillatorOf(CQuorvel* core, int32_t oscillator)
{
    return core && oscillator >= 0 && oscillator < 8 ? core->getOscillator(oscillator) : nullptr;
}

}  // namespace

bool saveSpectralPreset(CQuorvel* core, int32_t oscillator, const char* path)
{
    COscillator* osc = oscillatorOf(core, oscillator);
    if (!osc || !path)
        return false;
    Core::CDataStore store(0);
    store.set_compress(true);
    store.set_scramble(true);
    store.set_folder("%s", kFolder);
    // The mode is clamped because it indexes a list of names, and the length includes the
    // terminating zero.
    const char* kind = kFilterKindNames[std::clamp(osc->manipulatorMode, 0, 2)];
    store.set_data("filter_type", kind, uint32_t(std::strlen(kind) + 1));
    const int32_t size = kFilterSize;
    store.set_data("filter_size", &size, 4);
    float gains[kFilterSize];
    osc->manipulator.readSpectrum(gains);
    store.set_data("data", gains, sizeof gains);
    for (const preset_parameter_t& entry : kPresetParameters) {
        Ostra::IPluginParameter* parameter = core->getModuleParameter(kOscillatorModule, oscillator, entry.index);
        // A parameter that the core doesn't have is saved as 0 instead of being left out, so the
        // entries are the same in every file.
        const double plain = parameter ? parameter->fromNormalized(parameter->getNormalized()) : 0.0;
        if (entry.integer) {
            // The cast truncates, and a value converted from its normalized form can land just
            // below a whole number: 0.9999 + 0.02 becomes 1, not 0.
            const int32_t value = int32_t(plain + 0.02);
            store.set_data(entry.key, &value, 4);
        } else {
            const float value = float(plain);
            store.set_data(entry.key, &value, 4);
        }
    }
    void* bytes = nullptr;
    uint32_t length = 0;
    store.save_to_memory(&bytes, &length);
    if (!bytes || length == 0)
        return false;
    Core::CFastFile file;
    // A partial write counts as failure.
    return file.write_all_path(path, bytes, length, 0) == length;
}

void loadSpectralPreset(CQuorvel* core, int32_t oscillator, const char* path)
{
    COscillator* osc = oscillatorOf(core, oscillator);
    Core::CFastFile file;
    uint64_t fileSize = 0;
    // Without an oscillator or a path nothing is read and bytes stays null, which skips the whole
    // block and makes the final free do nothing.
    void* bytes = osc && path ? file.read_all_path(path, &fileSize) : nullptr;
    file.close();
    // The store takes a 32-bit length, so a larger file is refused here instead of having its size
    // cut short by the cast.
    if (bytes && fileSize > 0 && fileSize <= UINT32_MAX) {
        Core::CDataStore store(0);
        store.set_compress(true);
        store.set_scramble(true);
        store.load_from_memory(bytes, uint32_t(fileSize));
        store.set_folder("%s", kFolder);

        void* data = nullptr;
        uint32_t dataBytes = 0;
        store.get_data("data", &data, &dataBytes);
        const Core::CDataStore::Entry* sizeEntry = store.find_entry_in(kFolder, "filter_size", 4);
        // Stays negative when the size entry is absent, which fails the count test below and keeps
        // the current gains.
        int32_t stated = -1;
        if (sizeEntry)
            std::memcpy(&stated, sizeEntry->data(), 4);
        // Never more values than the entry holds; fewer than a whole filter leave the gains.
        const int64_t count = std::min<int64_t>(stated, int64_t(dataBytes / 4));
        // A stated 2048 with 8192 bytes of data gives 2048 and is accepted; with 4096 bytes it
        // gives 1024 and the gains stay. The kind and the parameters are loaded in either case.
        if (data && count >= kFilterSize) {
            // Copied before the locks are taken, which keeps the allocation out of the time the
            // audio thread may have to wait, and gives the floats proper alignment.
            std::vector<float> values(static_cast<size_t>(count));
            std::memcpy(values.data(), data, size_t(count) * 4);
            CTableManipulator* display = displayCopyOf(core, oscillator);
            // Same order of locks as in writeFilter, which has to be kept to avoid a deadlock
            // between the two. Both the live filter and the display copy change under them.
            Core::Threads::ScopedLock processing(core->getProcessingLock());
            Core::Threads::ScopedLock worker(core->getDispatcher()->getWorkerLock());
            osc->manipulator.setSpectrumData(values.data(), int32_t(count));
            osc->requestTableRefresh(nullptr, 0, false);
            if (display)
                display->setSpectrumData(values.data(), int32_t(count));
        }

        void* typeText = nullptr;
        uint32_t typeBytes = 0;
        store.get_data("filter_type", &typeText, &typeBytes);
        if (typeText) {
            const auto* chars = static_cast<const char*>(typeText);
            // The length is bounded by the entry's size, so a text without a terminating zero is
            // not read past its end. A name that matches none of the kinds leaves the mode as it
            // is.
            const std::string name(chars, strnlen(chars, typeBytes));
            for (int32_t k = 0; k < 3; ++k)
                if (name == kFilterKindNames[k])
                    osc->manipulatorMode = k;
        }

        for (const preset_parameter_t& entry : kPresetParameters) {
            // An absent entry resets its parameter to the table's value, so nothing of the
            // previously loaded filter lingers.
            double plain = entry.missing;
            if (const Core::CDataStore::Entry* found = store.find_entry_in(kFolder, entry.key, 4)) {
                if (entry.integer) {
                    int32_t value = 0;
                    std::memcpy(&value, found->data(), 4);
                    plain = value;
                } else {
                    float value = 0.0f;
                    std::memcpy(&value, found->data(), 4);
                    plain = value;
                }
            }
            // The file holds plain values while parameters are set in normalized form, hence the
            // conversion through the parameter itself.
            if (Ostra::IPluginParameter* parameter = core->getModuleParameter(kOscillatorModule, oscillator, entry.index))
                parameter->setNormalized(parameter->toNormalized(plain), 4);
        }
    }
    // The store has gone out of scope by now, so nothing it may still refer to in this buffer is
    // used after the release.
    std::free(bytes);
}

}  // namespace Merra::spectral
