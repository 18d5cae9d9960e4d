/*
 * Holds what the sample files share: the channel pair and its ownership, the import of WAV and
 * AIFF files, and the chunk format that keeps one sample in a data store. Loading from a path or
 * from an expansion file wraps the source in a stream and ends in the derived class's
 * loadFromStream, which can call readOwnSampleChunk to fill the pair and the fields. Samples are
 * 16-bit in the store and float in memory. The pair, the left and right pointers and the frame
 * count describe the same buffers and must change together.
 */
#include "source/files/CSampleFileBase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "CORE/CFileDataStream.h"
#include "CORE/CMemoryDataStream.h"
#include "CORE/PathUtils.h"
#include "CORE/VectorOps.h"
#include "source/files/IContentFile.h"
#include "source/files/CAifFile.h"
#include "source/files/CWavFile.h"

namespace {

// Channels carry 10 zero samples behind their frames, as every reader hands them out.
constexpr uint32_t kChannelTail = 10;
constexpr uint32_t kImportTail = 16;

// Joins both names to the path of an entry, such as "sample0/length". The buffer has room for two
// names of the greatest length, the slash and the terminating zero; snprintf cuts off what is
// longer.
std::string chunkKey(const char* chunk, const char* field) {
    char key[Core::CDataStore::kMaxNameLength * 2 + 2];
    std::snprintf(key, sizeof(key), "%s/%s", chunk, field);
    return key;
}

void writeValue(Core::CDataStore& store, const char* chunk, const char* field, uint32_t value) {
    store.set_data(chunkKey(chunk, field).c_str(), &value, 4);
}

// A value only from an entry of exactly 4 bytes.
bool readValue(Core::CDataStore& store, const char* chunk, const char* field, uint32_t& value) {
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data(chunkKey(chunk, field).c_str(), &data, &size);
    if (data == nullptr || size != 4) {
        return false;
    }
    std::memcpy(&value, data, 4);
    return true;
}

// The scratch buffer must hold length + 1 values. It is cleared first because both channels use it
// in turn: a null channel is stored as silence and not as the samples of the channel before it.
void writeChannel(Core::CDataStore& store, const char* chunk, const char* field, const float* channel, uint32_t length,
                  int16_t* scratch) {
    std::fill(scratch, scratch + length + 1, int16_t(0));
    if (channel != nullptr) {
        Core::vec_float_to_int16(channel, scratch, length);
    }
    store.set_data(chunkKey(chunk, field).c_str(), scratch, length * 2);
}

// The 16-bit samples of a data entry, or null when it is missing or empty.
const uint8_t* channelEntry(Core::CDataStore& store, const char* chunk, const char* field, uint32_t& samples) {
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data(chunkKey(chunk, field).c_str(), &data, &size);
    // Two bytes make a sample and an odd last byte is dropped: 7 bytes count as 3 samples.
    samples = size / 2;
    return samples > 0 ? static_cast<const uint8_t*>(data) : nullptr;
}

float* convertChannel(const uint8_t* data, uint32_t length) {
    float* channel = Core::vec_alloc_zeroed(static_cast<int>(length + kChannelTail));
    if (channel == nullptr) {
        return nullptr;
    }
    for (uint32_t i = 0; i < length; ++i) {
        int16_t value;
        // Copied bytewise, so the entry's data needs no particular alignment.
        std::memcpy(&value, data + 2 * i, 2);
        // 32767 becomes 1.0, and -32768 ends slightly below -1.0.
        channel[i] = static_cast<float>(value) * (1.0f / 32767.0f);
    }
    return channel;
}

}  // namespace

// The interface's buffer pointer refers to the member pair, so new channels are visible through it
// without another assignment.
CSampleFileBase::CSampleFileBase(int ownsChannelData) : owns(ownsChannelData != 0) { buffers = pair; }

CSampleFileBase::~CSampleFileBase() {
    if (owns) {
        // In a destructor the call runs this class's version, even if a derived class overrides
        // freeChannels.
        freeChannels(pair);
    }
}

void CSampleFileBase::freeChannels(float** channels) {
    if (channels == nullptr) {
        return;
    }
    // One buffer may stand for both channels.
    if (channels[1] != channels[0]) {
        Core::vec_free(channels[1]);
    }
    Core::vec_free(channels[0]);
    channels[0] = channels[1] = nullptr;
    // The pair may be one from outside; left and right mirror only the object's own pair and are
    // cleared just for that.
    if (channels == pair) {
        left = right = nullptr;
    }
}

bool CSampleFileBase::loadFile(const char* path) {
    Core::CFileDataStream stream;
    if (path == nullptr || !stream.open(path)) {
        return false;
    }
    return loadFromStream(&stream);
}

// The reader keeps its own buffers, and the frames are copied into new ones that outlive it. Each
// early return comes before the first field is set, so a failed import leaves the object as it
// was.
void CSampleFileBase::importAudioFile(const char* path) {
    std::unique_ptr<Core::IAudioSample> reader;
    if (path != nullptr && Core::has_extension(path, "wav")) {
        reader = std::make_unique<Core::CWavFile>(1);
    } else if (path != nullptr && Core::has_extension(path, "aif|aiff")) {
        reader = std::make_unique<Core::CAifFile>(1);
    } else {
        return;
    }
    Core::CFileDataStream stream;
    if (!stream.open(path) || !reader->loadFromStream(&stream)) {
        return;
    }
    const uint32_t frames = reader->getNumFrames();
    float** source = reader->getSampleBuffers();
    float* newLeft = Core::vec_alloc_zeroed(static_cast<int>(frames + kImportTail));
    float* newRight = Core::vec_alloc_zeroed(static_cast<int>(frames + kImportTail));
    if (newLeft == nullptr || newRight == nullptr || source == nullptr || source[0] == nullptr) {
        Core::vec_free(newLeft);
        Core::vec_free(newRight);
        return;
    }
    std::memcpy(newLeft, source[0], frames * sizeof(float));
    // Without a right channel the left is copied again, so an import gives two separate buffers,
    // unlike a chunk with one data entry, where both pointers share one.
    std::memcpy(newRight, source[1] != nullptr ? source[1] : source[0], frames * sizeof(float));
    numFrames = frames;
    sampleRate = reader->getSampleRate();
    loopEnabled = reader->hasLoop();
    loopStart = reader->getLoopStart();
    loopEnd = reader->getLoopEnd();
    bitsPerSample = reader->getBitsPerSample();
    channelCount = reader->getChannelCount();
    left = pair[0] = newLeft;
    right = pair[1] = newRight;
    // Called last, while the reader is still alive: an override can query the source and adjust
    // the fields set above.
    onImported(reader.get(), path);
}

void CSampleFileBase::onImported(Core::IAudioSample*, const char*) {}

bool CSampleFileBase::loadFromExpansionFile(IContentFile* file) {
    if (file == nullptr) {
        return false;
    }
    uint32_t size = 0;
    void* data = file->readData(&size);
    // The memory stream takes a signed 32-bit size, so larger data is refused before the cast.
    if (data == nullptr || size > INT32_MAX) {
        IContentFile::freeData(data);
        return false;
    }
    Core::CMemoryDataStream stream(data, static_cast<int32_t>(size), Core::CMemoryDataStream::kBorrowed);
    const bool loaded = loadFromStream(&stream);
    // The stream only borrows the data, so it has to stay until the load is done and is freed here
    // whether that worked or not.
    IContentFile::freeData(data);
    return loaded;
}

void CSampleFileBase::saveToFile(const char*) {}

void CSampleFileBase::writeSampleChunk(Core::CDataStore& store, const char* chunk, float* const* channels, uint32_t length,
                                       float rate, bool loop, uint32_t start, uint32_t end, uint8_t loopType) {
    writeValue(store, chunk, "version", 1);
    std::unique_ptr<int16_t[]> scratch(new int16_t[static_cast<size_t>(length) + 1]);
    writeChannel(store, chunk, "data_left", channels != nullptr ? channels[0] : nullptr, length, scratch.get());
    writeChannel(store, chunk, "data_right", channels != nullptr ? channels[1] : nullptr, length, scratch.get());
    writeValue(store, chunk, "length", length);
    uint32_t rateBits;
    // Stores the bit pattern of the float, which the reader copies back the same way; a plain cast
    // would lose the fraction of a rate.
    std::memcpy(&rateBits, &rate, 4);
    writeValue(store, chunk, "samplerate", rateBits);
    writeValue(store, chunk, "loop", loop ? 1 : 0);
    writeValue(store, chunk, "loop_start", start);
    // An end of 1000 is stored as last frame 999. The test for 0 keeps the subtraction from
    // wrapping to the largest value.
    writeValue(store, chunk, "loop_end", end > 0 ? end - 1 : 0);
    writeValue(store, chunk, "loop_type", loopType);
}

bool CSampleFileBase::readSampleChunk(Core::CDataStore& store, const char* chunk, float** channels, uint32_t& length,
                                      float& rate, bool& loop, uint32_t& start, uint32_t& end, uint8_t& loopType) {
    void* version = nullptr;
    // Only the presence of the entry counts; its value is not looked at.
    store.get_data(chunkKey(chunk, "version").c_str(), &version, nullptr);
    if (version == nullptr) {
        return false;
    }
    uint32_t value = 0;
    length = readValue(store, chunk, "length", value) ? value : 0;
    // Without this entry the caller's rate stays, whereas the other fields fall back to 0 or
    // false.
    if (readValue(store, chunk, "samplerate", value)) {
        std::memcpy(&rate, &value, 4);
    }
    loop = readValue(store, chunk, "loop", value) && value != 0;
    start = readValue(store, chunk, "loop_start", value) ? value : 0;
    const uint32_t lastFrame = readValue(store, chunk, "loop_end", value) ? value : 0;
    loopType = readValue(store, chunk, "loop_type", value) ? static_cast<uint8_t>(value) : 0;

    // The length comes from the file: it is held to the samples the data entries really hold
    // before any buffer is sized by it.
    uint32_t leftSamples = 0;
    uint32_t rightSamples = 0;
    const uint8_t* leftData = channelEntry(store, chunk, "data_left", leftSamples);
    const uint8_t* rightData = channelEntry(store, chunk, "data_right", rightSamples);
    if (leftData != nullptr) {
        // The shorter entry decides: a stored length of 1000 with 800 left and 900 right samples
        // becomes 800, so neither conversion reads past its data.
        length = std::min(length, leftSamples);
    }
    if (rightData != nullptr) {
        length = std::min(length, rightSamples);
    }
    if (leftData == nullptr && rightData == nullptr) {
        length = 0;
    }
    // Turns the last frame back into the first frame after the loop, 999 into 1000, and holds it
    // to the length. The largest value is left as it is, since adding 1 would wrap it to 0.
    end = std::min(lastFrame < UINT32_MAX ? lastFrame + 1 : lastFrame, length);
    // With null channels a caller gets the settings and the length without any buffer being
    // allocated.
    if (length == 0 || channels == nullptr) {
        return true;
    }
    if (leftData != nullptr) {
        // The old pointer is overwritten without being freed, so callers pass a pair that is
        // already cleared.
        channels[0] = convertChannel(leftData, length);
    }
    if (rightData != nullptr) {
        channels[1] = convertChannel(rightData, length);
    }
    return true;
}

void CSampleFileBase::readOwnSampleChunk(Core::CDataStore& store) {
    // Buffers handed out of an object that does not own them are the caller's now.
    if (owns) {
        freeChannels(pair);
    }
    pair[0] = pair[1] = left = right = nullptr;
    uint32_t length = 0;
    uint8_t loopType = 0;
    // The result can be ignored: without a chunk the length stays 0 and the pair null, which gives
    // 0 frames below.
    readSampleChunk(store, "sample0", pair, length, sampleRate, loopEnabled, loopStart, loopEnd, loopType);
    // A chunk with one data entry plays it on both channels.
    if (pair[0] == nullptr && pair[1] != nullptr) {
        // Sharing the buffer costs no copy; freeChannels compares the pointers and frees it once.
        pair[0] = pair[1];
    }
    if (pair[1] == nullptr && pair[0] != nullptr) {
        pair[1] = pair[0];
    }
    // If no buffer could be made, the stored length must not count, as readers of the frame count
    // would run past a null channel.
    numFrames = pair[0] != nullptr ? length : 0;
    if (numFrames == 0) {
        loopEnd = 0;
    }
    left = pair[0];
    right = pair[1];
}

void CSampleFileBase::writeOwnSampleChunk(Core::CDataStore& store) {
    // Without a left channel the length is 0 and the data entries are empty. The loop end covers
    // the whole sample, so 48000 frames store 47999 as the last one.
    writeSampleChunk(store, "sample0", pair, pair[0] != nullptr ? numFrames : 0, sampleRate, false, 0, numFrames, 0);
}
