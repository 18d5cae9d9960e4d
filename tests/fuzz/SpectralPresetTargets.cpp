// Fuzz target of the spectral-filter preset reader: arbitrary bytes as a ".qvsp" file loaded
// into an oscillator, which must keep its filter in range and its kind one of the three.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "fuzz/FuzzTargets.h"
#include "source/editor/spectral/SpectralPresetFile.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/oscillator/COscillator.h"

namespace {

// One core for every input; oscillator 1 in use, as the editor's page would show it.
CQuorvel& spectralPresetCore()
{
    static std::unique_ptr<CQuorvel> core = [] {
        auto made = std::make_unique<CQuorvel>(nullptr);
        CModuleKeeper* keeper = made->getModuleKeeper();
        while (keeper->countActiveModules(kModuleOscillator) < 2)
            keeper->activateFirstInactive(kModuleOscillator);
        return made;
    }();
    return *core;
}

std::vector<uint8_t> spectralPresetStoreBytes(int32_t stated, size_t floats, const char* kind)
{
    Core::CDataStore store(0);
    store.set_compress(true);
    store.set_scramble(true);
    store.set_folder("%s", "spectralfilter");
    store.set_data("filter_type", kind, uint32_t(std::strlen(kind) + 1));
    store.set_data("filter_size", &stated, 4);
    std::vector<float> values(floats);
    for (size_t i = 0; i < floats; ++i)
        values[i] = float(i % 13) * 0.15f;
    store.set_data("data", values.data(), uint32_t(values.size() * 4));
    const float sweep = 0.5f;
    store.set_data("OscSpectralSweep", &sweep, 4);
    void* bytes = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&bytes, &size);
    const auto* begin = static_cast<const uint8_t*>(bytes);
    return std::vector<uint8_t>(begin, begin + size);
}

}  // namespace

QV_FUZZ_TARGET(spectralPreset, "spectral-preset")
{
    CQuorvel& core = spectralPresetCore();
    const std::string path = fuzz::scratchFile("qvsp", data, size);
    Merra::spectral::loadSpectralPreset(&core, 1, path.c_str());
    COscillator* oscillator = core.getOscillator(1);
    float gains[2048];
    oscillator->manipulator.readSpectrum(gains);
    for (float g : gains)
        if (!(g >= 0.0f && g <= 2.0f))
            std::abort();
    if (oscillator->manipulatorMode < 0 || oscillator->manipulatorMode > 2)
        std::abort();
}

namespace fuzz {

// A file the page writes, and stores of the sizes a load treats apart.
void addSpectralPresetSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds)
{
    CQuorvel& core = spectralPresetCore();
    const std::string path = scratchFile("qvsp", nullptr, 0);
    if (Merra::spectral::saveSpectralPreset(&core, 1, path.c_str()))
        seeds["spectral-preset"].push_back(fileBytes(path));
    seeds["spectral-preset"].push_back(spectralPresetStoreBytes(4096, 4096, "BINS"));
    seeds["spectral-preset"].push_back(spectralPresetStoreBytes(3000, 100, "HARMONIC"));
    seeds["spectral-preset"].push_back(spectralPresetStoreBytes(-1, 2048, "SPIRAL"));
}

}  // namespace fuzz
