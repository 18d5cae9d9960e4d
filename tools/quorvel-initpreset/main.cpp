// Writes the built-in init preset: the whole state of an instance built without one, with every
// oscillator's sub oscillator silent, as the preset writer stores it. With --resampler it writes
// the resampler page's built-in default instead: a fresh oscillator's wavetable envelope
// sequencer and its parameters, a scrambled, compressed data store like every resampler preset.
//
// With --buschain it writes one of the factory bus chains: a bus of a fresh instance with the
// chain's effects in their default presets, as the bus-chain preset kind saves it.
//
// With --zapfield it writes the init preset with the root text "ZAP_FIELD" = "START": loading it
// into an open editor opens the mini game.
//
//   quorvel-initpreset --output <file>
//   quorvel-initpreset --resampler <file>
//   quorvel-initpreset --buschain <0|1> <file>
//   quorvel-initpreset --zapfield <file>
//
// The build runs it with a data root of its own, so no user setting reaches the result. An
// output whose bytes did not change is not touched.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "CORE/CDataStore.h"
#include "CORE/CFastFile.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/fx/CFXManager.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

constexpr int32_t kSubOscVolumeRow = 71;

int fail(const std::string& message)
{
    std::fprintf(stderr, "quorvel-initpreset: %s\n", message.c_str());
    return 1;
}

bool sameAsFile(const std::string& path, const void* data, uint64_t size)
{
    Core::CFastFile file;
    uint64_t existing = 0;
    void* bytes = file.read_all_path(path.c_str(), &existing);
    const bool same = bytes && existing == size && std::memcmp(bytes, data, size) == 0;
    std::free(bytes);
    return same;
}

// The bytes written to output unless it holds them already.
int writeOutput(const std::string& output, const void* data, uint64_t size)
{
    if (sameAsFile(output, data, size))
        return 0;
    const std::string temporary = output + ".part";
    Core::create_directories(Core::get_file_directory_str(output.c_str()).c_str());
    Core::CFastFile file;
    if (file.write_all_path(temporary.c_str(), const_cast<void*>(data), size, 0) != size ||
        !Core::move_file(temporary, output, true)) {
        Core::remove_file(temporary.c_str());
        return fail("cannot write " + output);
    }
    return 0;
}

int writeResamplerInit(CQuorvel& core, const std::string& output)
{
    COscillator* oscillator = core.getDispatcher() ? core.getDispatcher()->getOscillator(0) : nullptr;
    if (!oscillator)
        return fail("no oscillator");
    Core::CDataStore store(0);
    store.set_compress(true);
    store.set_scramble(true);
    oscillator->saveEnvelopeSequencer(&store);
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    if (!data || size == 0)
        return fail("the envelope sequencer wrote nothing");
    return writeOutput(output, data, size);
}

// The factory chains: effect ids slot by slot, -1 for an empty slot.
constexpr int32_t kChainBus = 1;
constexpr int32_t kFactoryChains[][CFXManager::kNumSlots] = {
    {0, 5, -1, -1, -1, -1, -1, -1},    // DELAY into YV-REVERB
    {12, 2, 17, -1, -1, -1, -1, -1},   // DISTORTION, CHORUS, COMPRESSOR
};

int writeBusChain(CQuorvel& core, int32_t chain, const std::string& output)
{
    CFXManager* effects = core.getFXManager();
    if (!effects || chain < 0 || chain >= int32_t(std::size(kFactoryChains)))
        return fail("no such bus chain");
    for (int32_t slot = 0; slot < CFXManager::kNumSlots; ++slot)
        if (kFactoryChains[chain][slot] >= 0)
            effects->assignEffect(kChainBus, slot, kFactoryChains[chain][slot]);
    Core::CDataStore store(0);
    store.set_scramble(true);
    store.set_compress(true);
    effects->saveBusState(kChainBus, &store);
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    if (!data || size == 0)
        return fail("the bus wrote nothing");
    return writeOutput(output, data, size);
}

// The root text that makes a loaded preset open the mini game.
int writeZapfieldPreset(const void* data, int32_t size, const std::string& output)
{
    Core::CDataStore store(0);
    store.set_compress(true);
    store.set_scramble(true);
    store.load_from_memory(data, uint32_t(size));
    if (store.entry_count() == 0)
        return fail("the init preset is no data store");
    store.set_folder("%s", "");
    store.set_text("ZAP_FIELD", "START");
    void* written = nullptr;
    uint32_t writtenSize = 0;
    store.save_to_memory(&written, &writtenSize);
    if (!written || writtenSize == 0)
        return fail("the preset store wrote nothing");
    return writeOutput(output, written, writtenSize);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--buschain") == 0) {
        auto core = std::make_unique<CQuorvel>(nullptr);
        return writeBusChain(*core, std::atoi(argv[2]), argv[3]);
    }
    const bool resampler = argc == 3 && std::strcmp(argv[1], "--resampler") == 0;
    const bool zapfield = argc == 3 && std::strcmp(argv[1], "--zapfield") == 0;
    if (argc != 3 || (!resampler && !zapfield && std::strcmp(argv[1], "--output") != 0))
        return fail("usage: quorvel-initpreset --output <file> | --resampler <file> | --zapfield <file> | "
                    "--buschain <0|1> <file>");
    const std::string output = argv[2];

    auto core = std::make_unique<CQuorvel>(nullptr);
    if (resampler)
        return writeResamplerInit(*core, output);
    // Each shaper takes its own defaults, its first curve among them.
    if (CModuleDispatcher* dispatcher = core->getDispatcher())
        for (int32_t k = 0; k < 4; ++k)
            if (CShaperModule* shaper = dispatcher->getShaperModule(k))
                shaper->resetToDefaults();
    CQuorvelPreset* holder = core->getPresetHolder();
    for (float* cells : holder->oscParams)
        cells[kSubOscVolumeRow] = 0.0f;
    void* data = nullptr;
    int32_t size = 0;
    holder->writePresetData(&data, &size);
    if (!data || size <= 0)
        return fail("the preset writer gave no data");
    if (zapfield)
        return writeZapfieldPreset(data, size, output);
    return writeOutput(output, data, static_cast<uint64_t>(size));
}
