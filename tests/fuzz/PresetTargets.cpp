// Fuzz target of the preset tree reader: a state blob as a host, an undo step or a preset file
// hands it over.
#include <memory>
#include <vector>

#include "CORE/CDataStore.h"
#include "fuzz/FuzzTargets.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

// One core for every input: building one per input would bury the reader in set-up.
CQuorvel& fuzzCore()
{
    static std::unique_ptr<CQuorvel> core = std::make_unique<CQuorvel>(nullptr);
    return *core;
}

}  // namespace

// The input is the store's plain form: it is wrapped into the blob form so that the fuzzer
// reaches the reader's sections, and then handed over as it came as well.
QV_FUZZ_TARGET(presetTree, "preset-tree")
{
    CQuorvelPreset* presets = fuzzCore().getPresetHolder();
    Core::CDataStore store(0);
    store.load_from_memory(data, static_cast<uint32_t>(size));
    store.set_compress(true);
    store.set_scramble(true);
    void* blob = nullptr;
    uint32_t length = 0;
    store.save_to_memory(&blob, &length);
    presets->setDataChunk(blob, static_cast<int32_t>(length), true);
    std::vector<uint8_t> raw = fuzz::copyOf(data, size);
    presets->setDataChunk(raw.data(), static_cast<int32_t>(raw.size()), true);
    // What was read must write again.
    void* written = nullptr;
    int32_t writtenSize = 0;
    presets->writePresetData(&written, &writtenSize);
}
