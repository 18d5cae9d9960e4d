/*
 * Loads a QVMS container into zones and picks the zone to play for a key, velocity and position.
 * Loading reads one chunk per zone and decodes its block directly or on a task; once the tasks are
 * joined, the key lists are built, from root keys in version 1 and from stored ranges in version
 * 2. Tune values and a common peak scaling follow. The zones vector keeps file order, which the
 * index and position steps rely on, while the key lists merely point at the same zones. Saving
 * writes version 2.
 */
#include "source/files/CMultiSample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "CORE/CFastFile.h"
#include "CORE/CTaskThread.h"
#include "CORE/LittleEndian.h"
#include "CORE/VectorOps.h"
#include "source/files/ContentResolver.h"
#include "source/files/IContentResolver.h"
#include "source/files/CompressedSampleBlock.h"
#include "source/files/TuneText.h"

namespace {

// Spare elements on either side of a sample buffer. Allocation steps forward by this amount and
// freeing steps back by it, so both must use the same value.
constexpr int kPad = 32;
constexpr uint32_t kInfoPayload = 8;
constexpr uint32_t kV1Payload = 32;
constexpr uint32_t kV2Payload = 40;
constexpr size_t kMaxV1Tasks = 64;
// Version 2 waits for its tasks each time the zone count reaches a multiple of 32, which bounds
// the tasks and compressed blocks alive at once.
constexpr size_t kV2Batch = 32;

int clampKey(int key) { return std::clamp(key, 0, CMultiSample::kNumKeys - 1); }

// The decode tasks of one load; every task started is waited for before the loader goes on.
class DecodeTasks {
public:
    // Also covers leaving the loader by an exception, since running tasks still write into zone
    // buffers.
    ~DecodeTasks() { waitAll(); }

    size_t started() const { return startedCount; }

    void start(std::function<void()> job) {
        auto* task = new Core::Threads::CTaskThread();
        Core::Threads::run_async(task, std::move(job));
        tasks.push_back(task);
        ++startedCount;
    }

    void waitAll() {
        for (Core::Threads::CTaskThread* task : tasks) {
            Core::Threads::join_async(task);
            delete task;
        }
        tasks.clear();
    }

private:
    std::vector<Core::Threads::CTaskThread*> tasks;
    // Not reset by waitAll: it counts the tasks of the whole load, so the version 1 limit is on
    // the total started and not on those still running.
    size_t startedCount = 0;
};

// Writes only to the buffers of its own zone, so several of these can run at once without a lock.
void decodeInto(sample_zone_t* zone, const std::vector<uint8_t>& block) {
    float* channels[2] = {zone->left, zone->right};
    Core::decodeSampleBlock(block.data(), block.size(), channels, zone->numFrames);
}

// A short read still lowers remaining by what arrived, then returns false.
bool readExactly(Core::IStreamInterface& stream, void* buffer, uint32_t count, int& remaining) {
    const int32_t got = stream.read(buffer, static_cast<int32_t>(count));
    // The header's length is any 32-bit word: the count runs on modulo 2^32 rather than overflow.
    remaining = static_cast<int>(static_cast<uint32_t>(remaining) - static_cast<uint32_t>(got > 0 ? got : 0));
    return got == static_cast<int32_t>(count);
}

// The integer part of position x h, moved 0.02 away from zero; a NaN gives 0.
int zoneShift(float position, size_t zoneCount) {
    // Half the zone count, rounded up. With 5 zones it is 3, so position 0.5 gives 1.5, cut to 1,
    // and position -1 gives -3. The 0.02 lifts products that fall just short: 0.33 x 3 = 0.99
    // becomes 1.01 and counts as 1.
    const int half = static_cast<int>((zoneCount + 1) / 2);
    const float x = position * static_cast<float>(half);
    if (std::isnan(x)) {
        return 0;
    }
    const double shifted = x >= 0 ? std::trunc(static_cast<double>(x) + 0.02) : std::trunc(static_cast<double>(x) - 0.02);
    // Clamped first because converting a double outside the int range is undefined.
    return static_cast<int>(std::clamp(shifted, -2147483648.0, 2147483647.0));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

// The result points 32 floats into a zeroed block, so indexes from -32 to n + 31 lie inside it. It
// must be released with freePaddedBuffer, since it is not the address that was allocated.
float* allocPaddedFloatBuffer(unsigned n) {
    float* buffer = Core::vec_alloc_zeroed(static_cast<int>(n + 2 * kPad));
    return buffer != nullptr ? buffer + kPad : nullptr;
}

// elementBytes has to match the buffer's type, as it decides how far to step back: 128 bytes for
// float, 64 for int16_t. Null is accepted.
void freePaddedBuffer(void* buffer, size_t elementBytes) {
    if (buffer != nullptr) {
        Core::vec_free(static_cast<uint8_t*>(buffer) - kPad * elementBytes);
    }
}

CMultiSample::CMultiSample() = default;

CMultiSample::~CMultiSample() {
    for (sample_zone_t* zone : zones) {
        // Neither the buffers nor the struct of such a zone are freed here.
        if (zone->notOwned) {
            continue;
        }
        freePaddedBuffer(zone->left, sizeof(float));
        freePaddedBuffer(zone->right, sizeof(float));
        freePaddedBuffer(zone->left16, sizeof(int16_t));
        freePaddedBuffer(zone->right16, sizeof(int16_t));
        delete zone;
    }
    for (auto& list : keyZones) {
        list.clear();
    }
    zones.clear();
}

// Returns the version word of the file, or 0 when the stream does not open or the header or info
// chunk does not fit. A file that breaks off among its zones still returns its version, with the
// zones read until then.
int CMultiSample::load(const char* filePath, bool async) {
    std::unique_ptr<Core::IStreamInterface> stream(ContentResolver::get().openContentStream(filePath));
    if (!stream) {
        return 0;
    }
    // Kept for writeTuneFile. It is set before the header check, so a file that is then rejected
    // still replaces the former path.
    path = filePath;
    uint8_t header[8];
    if (stream->read(header, 8) != 8 || std::memcmp(header, "QVMS", 4) != 0) {
        return 0;
    }
    int remaining = static_cast<int>(Core::read_le32(header + 4));
    uint8_t info[16];
    // An info chunk of another size is not one this reader knows how to read.
    if (stream->read(info, 16) != 16 || std::memcmp(info, "info", 4) != 0 || Core::read_le32(info + 4) != kInfoPayload) {
        return 0;
    }
    const int version = static_cast<int>(Core::read_le32(info + 8));
    // The count comes from the file; chunks are read only as long as they are there.
    const int count = static_cast<int>(std::min<uint32_t>(Core::read_le32(info + 12), INT32_MAX));
    if (version == 1) {
        load_qrvl_multi_v1(count, remaining, stream.get(), async);
        // The version 2 loader builds its key lists itself, because it does so only for a complete
        // file.
        buildKeyMap();
    } else if (version == 2) {
        load_qrvl_multi_v2(count, remaining, stream.get(), async);
    }
    readTuneFile(filePath);
    stream.reset();
    // The peaks can be measured here because both loaders join their decode tasks before they
    // return.
    normalise();
    return version;
}

// Reads one zone chunk and its compressed block, and returns a new zone with zeroed buffers, or
// null, on which the loaders stop. Decoding is left to the caller, who also has to add the zone to
// zones.
sample_zone_t* CMultiSample::readZone(Core::IStreamInterface& stream, int version, int& remaining,
                                      std::vector<uint8_t>& block) {
    const char* tag = version == 1 ? "smpl" : "smp2";
    const uint32_t payloadBytes = version == 1 ? kV1Payload : kV2Payload;
    uint8_t chunk[8 + kV2Payload];
    if (!readExactly(stream, chunk, 8, remaining) || std::memcmp(chunk, tag, 4) != 0 ||
        Core::read_le32(chunk + 4) != payloadBytes || !readExactly(stream, chunk + 8, payloadBytes, remaining)) {
        return nullptr;
    }
    const uint8_t* payload = chunk + 8;
    // The block size lies at offset 28 in both versions; version 2 puts its key range behind it,
    // which makes 40 bytes instead of 32.
    const uint32_t blockBytes = Core::read_le32(payload + 28);
    // The block size is checked against the stream before memory is taken for it.
    if (static_cast<int64_t>(blockBytes) > static_cast<int64_t>(stream.size())) {
        return nullptr;
    }
    block.resize(blockBytes);
    if (!readExactly(stream, block.data(), blockBytes, remaining)) {
        return nullptr;
    }
    uint32_t frames = Core::read_le32(payload + 4);
    // More frames than the block holds can only be zeros: the buffers are sized by what is there.
    frames = std::min(frames, Core::getSampleBlockFrames(block.data(), block.size()));
    auto* zone = new sample_zone_t{};
    zone->owner = this;
    zone->rootKey = static_cast<int32_t>(Core::read_le32(payload));
    zone->numFrames = frames;
    zone->loopEnabled = static_cast<int32_t>(Core::read_le32(payload + 8));
    zone->loopStart = Core::read_le32(payload + 12);
    zone->loopEnd = Core::read_le32(payload + 16);
    zone->sampleRate = 44100.0f;
    zone->fromMultisampleFile = 1;
    zone->peak = 1.0f;
    zone->peakGain = 1.0f;
    zone->velocityLow = 0.0f;
    zone->velocityHigh = 1.0f;
    if (version == 2) {
        // Velocities are stored in steps of 1/127, so 127 becomes 1.0 and 64 about 0.504.
        zone->velocityLow = static_cast<float>(static_cast<int32_t>(Core::read_le32(payload + 20))) / 127.0f;
        zone->velocityHigh = static_cast<float>(static_cast<int32_t>(Core::read_le32(payload + 24))) / 127.0f;
        zone->keyLow = static_cast<int32_t>(Core::read_le32(payload + 32));
        zone->keyHigh = static_cast<int32_t>(Core::read_le32(payload + 36));
    }
    // The place the zone will take in zones. It holds only if the caller appends this zone before
    // it reads the next one; getZone steps from this index.
    zone->index = static_cast<int32_t>(zones.size());
    zone->left = allocPaddedFloatBuffer(frames);
    zone->right = allocPaddedFloatBuffer(frames);
    // One of the two may have succeeded, so both are passed on; the null one is ignored.
    if (zone->left == nullptr || zone->right == nullptr) {
        freePaddedBuffer(zone->left, sizeof(float));
        freePaddedBuffer(zone->right, sizeof(float));
        delete zone;
        return nullptr;
    }
    return zone;
}

void CMultiSample::load_qrvl_multi_v1(int count, int& remaining, Core::IStreamInterface* stream, bool async) {
    if (stream == nullptr) {
        return;
    }
    DecodeTasks tasks;
    for (int i = 0; i < count; ++i) {
        // Shared with the task, so the compressed bytes outlive this turn of the loop until
        // decoding is done.
        auto block = std::make_shared<std::vector<uint8_t>>();
        sample_zone_t* zone = readZone(*stream, 1, remaining, *block);
        if (zone == nullptr) {
            break;
        }
        // Beyond 64 tasks the remaining zones are decoded on the loading thread.
        if (async && tasks.started() < kMaxV1Tasks) {
            tasks.start([zone, block] { decodeInto(zone, *block); });
        } else {
            decodeInto(zone, *block);
        }
        zones.push_back(zone);
    }
    tasks.waitAll();
}

void CMultiSample::load_qrvl_multi_v2(int count, int& remaining, Core::IStreamInterface* stream, bool async) {
    if (stream == nullptr) {
        return;
    }
    DecodeTasks tasks;
    // Cleared when a zone cannot be read. The key lists are then not built, though the zones read
    // so far stay in zones.
    bool complete = true;
    for (int i = 0; i < count; ++i) {
        auto block = std::make_shared<std::vector<uint8_t>>();
        sample_zone_t* zone = readZone(*stream, 2, remaining, *block);
        if (zone == nullptr) {
            complete = false;
            break;
        }
        if (async) {
            tasks.start([zone, block] { decodeInto(zone, *block); });
        } else {
            decodeInto(zone, *block);
        }
        zones.push_back(zone);
        if (zones.size() % kV2Batch == 0) {
            tasks.waitAll();
        }
    }
    tasks.waitAll();
    if (complete) {
        mapKeyRanges();
    }
}

void CMultiSample::mapKeyRanges() {
    for (auto& list : keyZones) {
        list.clear();
    }
    for (sample_zone_t* zone : zones) {
        // Ranges reaching outside the keyboard are cut to it.
        const int low = std::max(zone->keyLow, 0);
        const int high = std::min(zone->keyHigh, kNumKeys - 1);
        // Zones with overlapping ranges share a key's list in file order, the order in which
        // getZone tries them. A range whose low key exceeds its high key enters no list.
        for (int key = low; key <= high; ++key) {
            keyZones[key].push_back(zone);
        }
    }
    extendOutermostKeys();
}

// Stretches the lowest and highest mapped keys to the ends of the keyboard. If zones cover 36 to
// 96, keys 0 to 35 copy the list of 36 and keys from 97 up that of 96. Gaps between mapped keys
// stay empty.
void CMultiSample::extendOutermostKeys() {
    int lowest = -1;
    int highest = -1;
    for (int key = 0; key < kNumKeys; ++key) {
        if (!keyZones[key].empty()) {
            lowest = lowest < 0 ? key : lowest;
            highest = key;
        }
    }
    if (lowest < 0) {
        return;
    }
    for (int key = 0; key < lowest; ++key) {
        keyZones[key] = keyZones[lowest];
    }
    for (int key = highest + 1; key < kNumKeys; ++key) {
        keyZones[key] = keyZones[highest];
    }
}

// Fills the lists from root keys alone. With roots 60 and 72, keys above 72 copy the list of 72;
// going down, 71 to 61 also take it, and keys below 60 take that of 60. The last pass then adds
// the zone of 60 to keys 61 to 66, as the middle is 60 + (12 >> 1) = 66.
void CMultiSample::buildKeyMap() {
    for (auto& list : keyZones) {
        list.clear();
    }
    // Root keys from outside the keyboard are mapped at its nearest key; the zone keeps its root,
    // which sets the pitch.
    int highest = 0;
    for (sample_zone_t* zone : zones) {
        const int key = clampKey(zone->rootKey);
        keyZones[key].push_back(zone);
        highest = std::max(highest, key);
    }
    for (int key = highest + 1; key < kNumKeys; ++key) {
        keyZones[key] = keyZones[highest];
    }
    const std::vector<sample_zone_t*>* reference = &keyZones[highest];
    for (int key = highest; key >= 0; --key) {
        if (!keyZones[key].empty()) {
            reference = &keyZones[key];
        } else {
            keyZones[key] = *reference;
        }
    }
    // Pairs are neighbours in file order. If the second root is equal or lower, the middle does
    // not pass r and nothing is added. Writing k + 1 on the left avoids the wrap of size() - 1
    // when there are no zones.
    for (size_t k = 0; k + 1 < zones.size(); ++k) {
        const int r = clampKey(zones[k]->rootKey);
        const int s = clampKey(zones[k + 1]->rootKey);
        const int mid = r + ((s - r) >> 1);
        for (int key = r + 1; key <= mid && key < kNumKeys; ++key) {
            keyZones[key].push_back(zones[k]);
        }
    }
}

// The key and velocity choose a starting zone, the first of the key's list if no velocity range
// fits. A position other than 0 then moves through all zones by index: with 5 zones, position 1
// from index 1 moves by 3 to index 4, and results past either end stop at the first or last zone.
// Null comes back only for a key with an empty list.
sample_zone_t* CMultiSample::getZone(int key, float velocity, float position) {
    const std::vector<sample_zone_t*>& list = keyZones[clampKey(key)];
    if (list.empty()) {
        return nullptr;
    }
    sample_zone_t* match = list.front();
    for (sample_zone_t* zone : list) {
        if (zone->velocityLow <= velocity && velocity <= zone->velocityHigh) {
            match = zone;
            break;
        }
    }
    if (position == 0.0f || zones.size() == 1) {
        return match;
    }
    const int64_t count = static_cast<int64_t>(zones.size());
    // Added in 64 bits, since the shift can reach the limits of int.
    const int64_t i = static_cast<int64_t>(zoneShift(position, zones.size())) + match->index;
    if (i <= 0) {
        return zones.front();
    }
    if (i >= count - 1) {
        return zones.back();
    }
    return zones[static_cast<size_t>(i)];
}

int CMultiSample::positionToIndex(float position) const { return zoneShift(position, zones.size()); }

bool CMultiSample::hasUntrimmedZones() const {
    for (const sample_zone_t* zone : zones) {
        // loopEnd is the last frame of the loop, so 999 with 1000 frames counts as trimmed and
        // with 1001 does not. The 64-bit sum keeps the largest loopEnd from wrapping to 0.
        if (zone->loopEnabled != 0 && static_cast<uint64_t>(zone->loopEnd) + 1 < zone->numFrames) {
            return true;
        }
    }
    return false;
}

// Scales the zones by one common factor, which keeps their loudness relative to each other: a
// highest peak of 0.5 doubles every sample.
void CMultiSample::normalise() {
    float loudest = 0.0f;
    for (const sample_zone_t* zone : zones) {
        for (const float* channel : {zone->left, zone->right}) {
            float channelPeak = 0.0f;
            if (channel != nullptr && zone->numFrames > 0) {
                Core::vec_max_abs(channel, static_cast<int>(zone->numFrames), &channelPeak);
            }
            loudest = std::max(loudest, channelPeak);
        }
    }
    // Near silence is left as it is, which also rules out a division by zero.
    if (loudest <= 0.01f) {
        return;
    }
    const float scale = 1.0f / loudest;
    for (sample_zone_t* zone : zones) {
        for (float* channel : {zone->left, zone->right}) {
            if (channel != nullptr && zone->numFrames > 0) {
                Core::vec_mul_const(channel, scale, channel, static_cast<int>(zone->numFrames));
            }
        }
    }
}

// Builds the whole file in memory, because the size and the zone count in the header are known
// only after the blocks are encoded. Nothing is written if the target cannot be opened.
void CMultiSample::save(const char* target) {
    if (target == nullptr) {
        return;
    }
    Core::CFastFile file;
    if (!file.open_path(target, Core::CFastFile::kWrite)) {
        return;
    }
    std::vector<uint8_t> out;
    putTag(out, "QVMS");
    put32(out, 0);
    putTag(out, "info");
    put32(out, kInfoPayload);
    put32(out, 2);
    put32(out, 0);  // the count of zones written, filled in below
    uint32_t sizeCounter = 8;
    uint32_t written = 0;
    for (const sample_zone_t* zone : zones) {
        // Frames behind the loop end are dropped for looped zones: loopEnd 999 stores 1000 frames.
        uint32_t frames = zone->numFrames;
        if (zone->loopEnabled != 0 && zone->loopEnd < zone->numFrames) {
            frames = zone->loopEnd + 1;
        }
        // Room for two 4-byte floats per frame plus 255 spare bytes. capacity goes in as this size
        // and is used afterwards as the length of the encoded block.
        std::vector<uint8_t> block(static_cast<size_t>(frames) * 8 + 255);
        uint32_t capacity = static_cast<uint32_t>(block.size());
        float* channels[2] = {zone->left, zone->right};
        if (!Core::encodeSampleBlock(channels, frames, block.data(), &capacity)) {
            continue;
        }
        putTag(out, "smp2");
        put32(out, kV2Payload);
        put32(out, static_cast<uint32_t>(zone->rootKey));
        put32(out, frames);
        put32(out, static_cast<uint32_t>(zone->loopEnabled));
        put32(out, zone->loopStart);
        put32(out, zone->loopEnd);
        put32(out, static_cast<uint32_t>(static_cast<int32_t>(zone->velocityLow * 127.0f)));
        put32(out, static_cast<uint32_t>(static_cast<int32_t>(zone->velocityHigh * 127.0f)));
        put32(out, capacity);
        put32(out, static_cast<uint32_t>(zone->keyLow));
        put32(out, static_cast<uint32_t>(zone->keyHigh));
        out.insert(out.end(), block.begin(), block.begin() + capacity);
        sizeCounter += 40 + capacity;
        ++written;
    }
    Core::write_le32(out.data() + 4, sizeCounter);
    // A zone left out is not counted, so the file never promises chunks it lacks.
    Core::write_le32(out.data() + 20, written);
    file.write(out.data(), out.size());
    file.close();
}

// Reads the ".tune" text beside the sample. Without that file the gain is 1 and the transposition
// 0. If a key appears on several lines, the last one counts.
CMultiSample::TuneValues CMultiSample::readTuneValues(const char* filePath) {
    TuneValues tune;
    double transposeValue = 0.0;
    double gainDb = 0.0;
    const std::string tunePath = std::string(filePath != nullptr ? filePath : "") + ".tune";
    std::unique_ptr<Core::IStreamInterface> stream(ContentResolver::get().openContentStream(tunePath.c_str()));
    if (stream && stream->size() > 0) {
        std::vector<char> text(static_cast<size_t>(stream->size()));
        const int32_t got = stream->read(text.data(), static_cast<int32_t>(text.size()));
        // Cuts the text to what was really read; a failed read leaves it empty.
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
        TuneText::forEachLowerCaseLine(text.data(), text.size(), true, [&](const std::string& line) {
            if (const char* value = TuneText::valueAfterKey(line, "transpose")) {
                transposeValue = TuneText::parseDecimal(value);
            }
            if (const char* value = TuneText::valueAfterKey(line, "gain")) {
                gainDb = TuneText::parseDecimal(value);
            }
            if (const char* value = TuneText::valueAfterKey(line, "sense")) {
                tune.sense = static_cast<float>(TuneText::parseDecimal(value));
            }
            if (const char* value = TuneText::valueAfterKey(line, "locktime")) {
                tune.lockTime = static_cast<float>(TuneText::parseDecimal(value));
            }
        });
    }
    // Decibels to a linear factor: -6 dB gives 10^-0.3, about 0.501.
    tune.gain = static_cast<float>(std::pow(10.0, gainDb * 0.05));
    tune.transpose = static_cast<float>(transposeValue);
    return tune;
}

void CMultiSample::applyTune(const TuneValues& tune) {
    gain = tune.gain;
    transpose = tune.transpose;
    sense = tune.sense;
    lockTime = tune.lockTime;
}

void CMultiSample::readTuneFile(const char* filePath) {
    applyTune(readTuneValues(filePath));
    for (sample_zone_t* zone : zones) {
        zone->sampleRate = 44100.0f;
    }
}

// Takes the gain in decibels, unlike the linear factor that applyTune stores, and leaves the
// object's own values as they are. The text holds transpose and gain, but not the sense and
// locktime values that readTuneValues also accepts.
void CMultiSample::writeTuneFile(float gainDb, float transposeSemitones) {
    const std::string resolved = ContentResolver::get().resolvePath(path.c_str());
    if (resolved.empty()) {
        return;
    }
    Core::CFastFile file;
    if (!file.open_path((resolved + ".tune").c_str(), Core::CFastFile::kWrite)) {
        return;
    }
    std::string text = "TRANSPOSE=" + TuneText::formatFixed(transposeSemitones, 2) + "\r\n";
    text += "GAIN=" + TuneText::formatFixed(gainDb, 2) + "\r\n";
    file.write(text.data(), text.size());
    file.close();
}
