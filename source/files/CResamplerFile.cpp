/*
 * Loads and saves the wave layout, the transpose and one sample as entries of a data store, and
 * fills the layout from a WAV file's text after an import. Loading and saving use the same store
 * flags, folder and keys, so a change to one side has to be made on the other too. The sample
 * itself goes through the chunk methods of the base class.
 */
#include "source/files/CResamplerFile.h"

#include <cstring>

#include "CORE/PathUtils.h"
#include "source/files/CWavFile.h"
#include "source/files/TuneText.h"

namespace {

constexpr const char* kFolder = "resampler";

// A value only from an entry of exactly 4 bytes; otherwise it stays.
void readInt(Core::CDataStore& store, const char* key, int& value) {
    // Both start out empty, so a lookup that sets neither leaves the caller's value alone.
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data(key, &data, &size);
    if (data != nullptr && size == 4) {
        std::memcpy(&value, data, 4);
    }
}

void writeInt(Core::CDataStore& store, const char* key, int value) { store.set_data(key, &value, 4); }

}  // namespace

bool CResamplerFile::loadFromStream(Core::IStreamInterface* stream) {
    // The files are stored scrambled; the store undoes it while reading.
    Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    if (stream != nullptr) {
        store.load_from_stream(stream);
    }
    // The folder has to be set before the reads, which name their entries without it.
    store.set_folder("%s", kFolder);
    readInt(store, "num_waves", numWaves);
    readInt(store, "wave_size", waveSize);
    readInt(store, "transpose", transpose);
    readOwnSampleChunk(store);
    return true;
}

// Runs as the last step of the base class's import, when the sample is already in place. A setting
// that the text does not give keeps its present value, such as -12 for the transpose of a fresh
// object.
void CResamplerFile::onImported(Core::IAudioSample* source, const char* path) {
    auto* wav = dynamic_cast<Core::CWavFile*>(source);
    if (wav == nullptr || path == nullptr || !Core::has_extension(path, "wav")) {
        return;
    }
    uint32_t length = 0;
    const uint8_t* text = wav->getBextChunk(&length);
    if (text == nullptr || length == 0) {
        return;
    }
    const TuneText::WavetableInfo info = TuneText::readWavetableInfo(reinterpret_cast<const char*>(text), length);
    if (info.hasTranspose) {
        transpose = info.transpose;
    }
    if (info.hasWaveSize) {
        waveSize = info.waveSize;
    }
    if (info.hasNumWaves) {
        numWaves = info.numWaves;
    }
}

void CResamplerFile::saveToFile(const char* path) {
    if (path == nullptr) {
        return;
    }
    Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    store.set_folder("%s", kFolder);
    // Written for the file format; the load above does not read this entry.
    writeInt(store, "num_samples", 1);
    writeInt(store, "num_waves", numWaves);
    writeInt(store, "wave_size", waveSize);
    writeInt(store, "transpose", transpose);
    writeOwnSampleChunk(store);
    store.save_to_file(path);
}
