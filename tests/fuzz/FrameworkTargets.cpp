// Fuzz targets of the framework: the property chunk, the state containers, resource archives.
#include <cstring>
#include <vector>

#include "framework/CPropertyManager.h"
#include "framework/CPropertyState.h"
#include "framework/CResourceArchive.h"
#include "framework/CResourceChunkFile.h"
#include "fuzz/FuzzTargets.h"

namespace {

// The properties the property-chunk seeds were saved from.
void addFuzzProperties(Ostra::CPropertyManager& manager)
{
    // The two rows are the whole property set for both the seed writer and the target, so a seed's
    // chunk is read back into a manager with the same keys and ids.
    Ostra::EffectParameterRow gain;
    gain.key = "Band1Gain";
    gain.name = "Gain";
    gain.shortName = "Gn";
    gain.min = -24.0f;
    gain.max = 24.0f;
    gain.id = 1;
    manager.getProperty(gain);
    // The copy keeps the name and short name of the first row; the key, range and id are what tell
    // the two apart.
    Ostra::EffectParameterRow mix = gain;
    mix.key = "Mix";
    mix.min = 0.0f;
    mix.max = 1.0f;
    mix.id = 2;
    manager.getProperty(mix);
}

}  // namespace

namespace fuzz {

std::vector<uint8_t> propertyChunkSeed(float gain)
{
    Ostra::CPropertyManager manager;
    addFuzzProperties(manager);
    manager.findProperty("Band1Gain")->setValue(gain);
    void* chunk = nullptr;
    const int32_t size = manager.getChunk(&chunk);
    // A size of zero or less gives an empty seed, which the seed test then reports because it
    // wants more than 8 bytes.
    return size > 0 ? copyOf(static_cast<const uint8_t*>(chunk), size_t(size)) : std::vector<uint8_t>();
}

}  // namespace fuzz

QV_FUZZ_TARGET(propertyChunk, "property-chunk")
{
    Ostra::CPropertyManager manager;
    addFuzzProperties(manager);
    manager.readChunk(data, static_cast<int32_t>(size), -1, {}, nullptr);
    // The second read goes into the manager the first one has already changed, so it also runs on
    // top of existing state.
    manager.readChunk(data, static_cast<int32_t>(size), 3, {2}, nullptr);
}

QV_FUZZ_TARGET(stateContainer, "state-container")
{
    Ostra::CPropertyState state;
    if (state.ReadStateChunk(data, static_cast<int32_t>(size)) == 0) {
        const void* record = nullptr;
        (void)state.getRecord("PresetName", &record);
        (void)state.getPresetName();
    }
    // A fresh object takes the same bytes as bare records, even when the container read above
    // refused them.
    Ostra::CPropertyState records;
    records.ReadStateRecords(data, static_cast<int32_t>(size));
}

QV_FUZZ_TARGET(resourceChunkFile, "resource-chunk-file")
{
    // The input is const, so the loader gets a writable copy that lives as long as the container.
    std::vector<uint8_t> bytes = fuzz::copyOf(data, size);  // unscrambled in place
    Ostra::CResourceChunkFile container;
    if (container.load(bytes.data(), static_cast<int32_t>(bytes.size())) == 0) {
        for (int k = 0; k < container.getItemCount(); ++k) {
            const Ostra::ResourceChunkItem* item = container.getItem(k);
            const uint8_t* found = nullptr;
            (void)container.find(item->name, &found);
        }
    }
}

QV_FUZZ_TARGET(resourceArchive, "resource-archive")
{
    Ostra::CResourceArchive archive(data, static_cast<int64_t>(size));
    for (int k = 0; k < archive.getEntryCount(); ++k) {
        int32_t length = 0;
        archive.release(archive.extract(archive.getEntry(k)->name, &length));
    }
}
