// Fuzz target of stored freeform shapes: arbitrary bytes as a freeform file, read as the sound
// browser reads one (a compressed, scrambled data store) into an oscillator; what the
// oscillator then holds must save and read back.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "fuzz/FuzzTargets.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"

namespace {

CQuorvel& freeformShapeCore()
{
    static std::unique_ptr<CQuorvel> core = std::make_unique<CQuorvel>(nullptr);
    return *core;
}

std::vector<uint8_t> freeformShapeStoreBytes(Core::CDataStore& store)
{
    void* bytes = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&bytes, &size);
    const auto* begin = static_cast<const uint8_t*>(bytes);
    return begin ? std::vector<uint8_t>(begin, begin + size) : std::vector<uint8_t>();
}

// The oscillator's freeform state as its own writer stores it.
std::vector<uint8_t> freeformShapeSaved(COscillator* oscillator)
{
    Core::CDataStore store(0);
    store.set_compress(true);
    store.set_scramble(true);
    oscillator->saveFreeformChunk(&store);
    return freeformShapeStoreBytes(store);
}

}  // namespace

QV_FUZZ_TARGET(freeformShape, "freeform-shape")
{
    COscillator* oscillator = freeformShapeCore().getOscillator(0);
    Core::CDataStore store(0);
    store.set_compress(true);
    store.set_scramble(true);
    if (!store.load_from_file(fuzz::scratchFile("qvf", data, size).c_str()))
        return;
    oscillator->loadFreeformChunk(&store);
    const std::vector<uint8_t> saved = freeformShapeSaved(oscillator);
    Core::CDataStore again(0);
    again.set_compress(true);
    again.set_scramble(true);
    again.load_from_memory(saved.data(), uint32_t(saved.size()));
    oscillator->loadFreeformChunk(&again);
}

namespace fuzz {

// Shapes as the oscillators write them: one as built, one from another oscillator's slot.
void addFreeformShapeSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds)
{
    CQuorvel& core = freeformShapeCore();
    seeds["freeform-shape"].push_back(freeformShapeSaved(core.getOscillator(0)));
    seeds["freeform-shape"].push_back(freeformShapeSaved(core.getOscillator(3)));
}

}  // namespace fuzz
