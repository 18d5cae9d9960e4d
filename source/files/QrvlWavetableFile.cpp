/*
 * Moves a wavetable between a wavetable_data_t record and a keyed data store, with floats in
 * memory and 16-bit integers in the store. Reading pulls the whole stream into a temporary buffer,
 * loads the store from it and then fills the record; writing builds the store, saves it to memory
 * and puts that block on disk. Both directions must use the same store flags, folder and key
 * names, so a change on one side has to be made on the other.
 */
#include "source/files/QrvlWavetableFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "CORE/CDataStore.h"
#include "CORE/CFastFile.h"
#include "CORE/VectorOps.h"

namespace {

constexpr const char* kFolder = "QRVL_WAVETABLE";
constexpr uint32_t kVersion = 1;

// Copies an entry when it exists and is exactly four bytes long; otherwise value keeps what it
// held, so callers set their default beforehand.
template <typename T>
void readValue(Core::CDataStore& store, const char* key, T& value) {
    static_assert(sizeof(T) == 4);
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data(key, &data, &size);
    if (data != nullptr && size == 4) {
        std::memcpy(&value, data, 4);
    }
}

template <typename T>
void writeValue(Core::CDataStore& store, const char* key, T value) {
    static_assert(sizeof(T) == 4);
    store.set_data(key, &value, 4);
}

void loadStore(Core::CDataStore& store, Core::IStreamInterface& stream, const uint8_t* bytes, int32_t size) {
    stream.seek(0, 0);
    const int32_t got = stream.read(const_cast<uint8_t*>(bytes), size);
    // A negative count would turn into a huge unsigned length, so a failed read loads 0 bytes.
    store.load_from_memory(bytes, got > 0 ? static_cast<uint32_t>(got) : 0);
}

}  // namespace

bool readQrvlWavetable(wavetable_data_t& record, Core::IStreamInterface& stream) {
    record.release();
    const int32_t size = stream.size();
    if (size < 1) {
        record.message = "invalid stream size";
        return false;
    }
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    if (!bytes) {
        record.message = "not enough memory";
        return false;
    }
    Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    loadStore(store, stream, bytes.get(), size);
    bytes.reset();

    store.set_folder("%s", kFolder);
    int32_t version = 0;
    readValue(store, "version", version);
    readValue(store, "wave_size", record.waveSize);
    readValue(store, "num_waves", record.numWaves);
    readValue(store, "transpose", record.transpose);
    readValue(store, "num_samples", record.numSamples);

    void* waveData = nullptr;
    uint32_t waveBytes = 0;
    store.get_data("wave_data", &waveData, &waveBytes);
    if (waveData == nullptr || waveBytes == 0) {
        record.message = "wrong format";
        return false;
    }
    // The count comes from the file; it never reaches past the samples that are stored.
    record.numSamples = std::min(record.numSamples, waveBytes / 2);
    // A stored count of 4096 with 2048 bytes of data has become 1024 here, so the conversion reads
    // within the stored block.
    record.data = new float[record.numSamples];
    Core::vec_int16_to_float(static_cast<const int16_t*>(waveData), record.data, static_cast<int>(record.numSamples));
    return true;
}

bool writeQrvlWavetable(wavetable_data_t& record, const char* path) {
    // The byte count below is numSamples * 2 in 32 bits: 2147483648 samples would wrap to 0 bytes,
    // so such counts are refused.
    if (path == nullptr || record.numSamples > std::numeric_limits<uint32_t>::max() / 2) {
        return false;
    }
    Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    store.set_folder("%s", kFolder);
    writeValue(store, "version", static_cast<int32_t>(kVersion));
    writeValue(store, "wave_size", record.waveSize);
    writeValue(store, "num_waves", record.numWaves);
    writeValue(store, "transpose", record.transpose);
    writeValue(store, "num_samples", record.numSamples);
    auto* samples = static_cast<int16_t*>(store.reserve_data("wave_data", record.numSamples * 2));
    if (record.data != nullptr) {
        Core::vec_float_to_int16(record.data, samples, record.numSamples);
    } else {
        // Without samples in memory the count is still stored, with silence behind it, so that
        // count and data agree.
        std::fill_n(samples, record.numSamples, int16_t(0));
    }

    void* form = nullptr;
    uint32_t length = 0;
    store.save_to_memory(&form, &length);
    Core::CFastFile file;
    const bool written = form != nullptr && file.write_all_path(path, form, length, 0) == length;
    if (written) {
        writeWavetableTuneText(record, path);
    }
    return written;
}
