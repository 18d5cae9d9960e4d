/*
 * Loads the first channel of an audio file into a wavetable record. loadRawAudioFile opens the
 * stream and picks a loader by extension; the loader lets a reader object parse the stream, copies
 * the samples out and fills in data and numSamples. The readers are local to the loaders, so the
 * record must get its own copy, made with new[]. A failed load leaves data and numSamples as they
 * were.
 */
#include "source/files/WavetableAudioImport.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "CORE/CFileDataStream.h"
#include "CORE/PathUtils.h"
#include "source/files/CAifFile.h"
#include "source/files/CWavFile.h"

namespace {

constexpr size_t kWavTail = 10;
constexpr size_t kAifTail = 1;

std::string withReaderText(const char* prefix, Core::IAudioSample& reader) {
    // A std::string must not be built from a null pointer, so a missing error text counts as
    // empty.
    const char* text = reader.getErrorText();
    return std::string(prefix) + (text != nullptr ? text : "");
}

// The first channel's frames in a new zeroed buffer with the given spare samples behind them.
float* copyFirstChannel(Core::IAudioSample& reader, size_t tail) {
    const size_t frames = reader.getNumFrames();
    // The trailing () zeroes the whole array, so the spare samples are silent, and so is
    // everything when the reader has no first channel.
    float* buffer = new float[frames + tail]();
    float** channels = reader.getSampleBuffers();
    if (channels != nullptr && channels[0] != nullptr) {
        std::copy_n(channels[0], frames, buffer);
    }
    return buffer;
}

bool loadRawAifFile(wavetable_data_t& record, Core::IStreamInterface& stream) {
    Core::CAifFile aif(true);
    if (!aif.loadFromStream(&stream)) {
        record.message = withReaderText("error while loading AIF data ", aif);
        return false;
    }
    record.data = copyFirstChannel(aif, kAifTail);
    record.numSamples = aif.getNumFrames();
    return true;
}

}  // namespace

bool loadRawAudioFile(wavetable_data_t& record, const char* path) {
    Core::CFileDataStream stream;
    // The file is opened before its extension is looked at, so a file that cannot be opened gives
    // the message whatever its extension.
    if (path == nullptr || !stream.open(path)) {
        record.message = std::string("cannot open file: ") + (path != nullptr ? path : "");
        return false;
    }
    if (Core::has_extension(path, "wav")) {
        return loadRawWavFile(record, stream);
    }
    if (Core::has_extension(path, "aif|aiff")) {
        return loadRawAifFile(record, stream);
    }
    return false;
}

bool loadRawWavFile(wavetable_data_t& record, Core::IStreamInterface& stream) {
    Core::CWavFile wav(1);
    if (!wav.loadFromStream(&stream)) {
        record.message = withReaderText("error while loading WAV data: ", wav);
        return false;
    }
    float* buffer = copyFirstChannel(wav, kWavTail);
    uint32_t infoBytes = 0;
    if (const uint8_t* info = wav.getBextChunk(&infoBytes)) {
        // The parser takes an int length, so the unsigned chunk size is limited before the cast.
        // Without a chunk, the settings in the record are not touched.
        parseWavetableInfoText(record, reinterpret_cast<const char*>(info), static_cast<int>(std::min<uint32_t>(infoBytes, INT32_MAX)));
    }
    record.data = buffer;
    // Counts the real frames alone; the buffer is kWavTail samples longer.
    record.numSamples = wav.getNumFrames();
    return true;
}
