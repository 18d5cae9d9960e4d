/*
 * Loads and saves one granular sample through a data store; both directions use the same flags and
 * folder, which must stay equal for saved files to load again, and leave the sample's own fields
 * to the base class.
 */
#include "source/files/CGranularFile.h"

namespace {
constexpr const char* kFolder = "granular";
}

bool CGranularFile::loadFromStream(Core::IStreamInterface* stream) {
    // The files are stored scrambled; the store undoes it while reading.
    Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    if (stream != nullptr) {
        store.load_from_stream(stream);
    }
    store.set_folder("%s", kFolder);
    readOwnSampleChunk(store);
    return true;
}

void CGranularFile::saveToFile(const char* path) {
    if (path == nullptr) {
        return;
    }
    Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    store.set_folder("%s", kFolder);
    const int32_t samples = 1;
    // Loading above does not read this count.
    store.set_data("num_samples", &samples, 4);
    writeOwnSampleChunk(store);
    store.save_to_file(path);
}
