/*
 * Packs a user sample into a preset's data store and unpacks it again. Saving marks the layer in
 * the current folder, then enters the layer's record folder and writes both channels as 16-bit
 * PCM, followed by the loop, crossfade, root key and path entries. Loading enters the same folder,
 * checks the stored lengths against the bytes present, converts the audio into new float buffers
 * and fills the zone. Both directions must build the same keys and folder names, which is why they
 * share the small helpers at the top.
 */
#include "source/presets/CustomSamplePcm.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/VectorOps.h"
#include "source/files/CMultiSample.h"

namespace {

constexpr const char* kPcm = "custom_sample_pcm";
constexpr int32_t kCrossfadeLoopType = 3;
constexpr float kDefaultCrossfade = 0.2f;
constexpr int32_t kDefaultRootNote = 60;
// Frames allocated beyond the stored length, behind the buffer's own guard samples.
constexpr uint32_t kSpareFrames = 10;

// For example, "length" becomes "custom_sample_pcm/length". Entries without this prefix, such as
// "xfade_len", are readable even when a record has no PCM part.
std::string pcmKey(const char* name) { return std::string(kPcm) + "/" + name; }

std::string markKey(int32_t layer) { return "custom_sample_" + std::to_string(layer); }

// Restores the current folder when the record's work is done, however it ends.
class FolderScope {
public:
    // The folder name is copied before it is changed, since the destructor needs the old one. With
    // current folder "osc" and layer 2 the record lies in "osc_custom_sample_2".
    FolderScope(Core::CDataStore* store, int32_t layer) : store_(store), folder_(store->get_folder())
    {
        store_->set_folder("%s_custom_sample_%i", folder_.c_str(), layer);
    }
    // The name goes through "%s" so that a percent sign in it is not taken as a format.
    ~FolderScope() { store_->set_folder("%s", folder_.c_str()); }
    FolderScope(const FolderScope&) = delete;
    FolderScope& operator=(const FolderScope&) = delete;

private:
    Core::CDataStore* store_;
    std::string folder_;
};

void putInt(Core::CDataStore* store, const std::string& key, int32_t value)
{
    store->set_data(key.c_str(), &value, sizeof value);
}

void putFloat(Core::CDataStore* store, const char* key, float value) { store->set_data(key, &value, sizeof value); }

// Every numeric entry is read as its first 4 bytes; a missing or shorter one is absent.
template <typename T>
bool getWord(Core::CDataStore* store, const std::string& key, T* value)
{
    // The copy below moves exactly 4 bytes, so a type of another size must not compile.
    static_assert(sizeof(T) == 4);
    void* data = nullptr;
    uint32_t size = 0;
    store->get_data(key.c_str(), &data, &size);
    if (!data || size < 4)
        return false;
    // Reached only for a present entry: on failure the caller's value stays untouched, and the
    // loader relies on this for its defaults.
    std::memcpy(value, data, 4);
    return true;
}

// A missing entry reads as 0, the same as a stored 0.
int32_t getInt(Core::CDataStore* store, const std::string& key)
{
    int32_t value = 0;
    getWord(store, key, &value);
    return value;
}

void writeChannel(Core::CDataStore* store, const char* name, const float* samples, std::vector<int16_t>& pcm,
                  uint32_t frames)
{
    // Both channels share this buffer, so it is cleared before each conversion.
    std::fill(pcm.begin(), pcm.end(), int16_t(0));
    Core::vec_float_to_int16(samples, pcm.data(), frames);
    store->set_data(pcmKey(name).c_str(), pcm.data(), frames * 2);
}

// The stored samples of one channel: where they lie and how many the entry holds.
struct StoredChannel {
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
};

StoredChannel findChannel(Core::CDataStore* store, const char* name)
{
    void* data = nullptr;
    uint32_t size = 0;
    store->get_data(pcmKey(name).c_str(), &data, &size);
    // An odd last byte is dropped: 5 bytes count as 2 samples. The pointer is the store's own
    // answer and is not freed here.
    return {static_cast<const uint8_t*>(data), data ? size / 2 : 0};
}

// The entry's bytes need not be aligned for 16-bit reads: they pass through a small buffer.
void convertChannel(const StoredChannel& channel, float* out, uint32_t frames)
{
    int16_t chunk[1024];
    // Never reads past the stored samples. With 2500 frames wanted and 1500 stored, the loop
    // converts 1024 and then 476.
    const uint32_t n = std::min(frames, channel.count);
    for (uint32_t done = 0; done < n;) {
        const uint32_t step = std::min<uint32_t>(n - done, 1024);
        std::memcpy(chunk, channel.bytes + size_t(done) * 2, size_t(step) * 2);
        Core::vec_int16_to_float(chunk, out + done, static_cast<int>(step));
        done += step;
    }
}

}  // namespace

void saveCustomSamplePcm(int32_t layer, Core::CDataStore* store, CMultiSample* sample)
{
    if (!store || !sample)
        return;
    const sample_zone_t* zone = sample->getZone(36, 1.0f, 0.0f);
    if (!zone || !zone->left || !zone->right)
        return;
    // Must come before the folder changes, because findCustomSample looks for the mark in the
    // outer folder.
    putInt(store, markKey(layer), 1);

    FolderScope record(store, layer);
    putInt(store, pcmKey("version"), 1);
    const uint32_t frames = zone->numFrames;
    // The extra element keeps the buffer non-empty for a zone of 0 frames; it is not stored.
    std::vector<int16_t> pcm(size_t(frames) + 1);
    writeChannel(store, "data_left", zone->left, pcm, frames);
    writeChannel(store, "data_right", zone->right, pcm, frames);
    pcm = {};
    putInt(store, pcmKey("length"), static_cast<int32_t>(frames));
    // The fraction of the rate is dropped: 44100.5 is stored as 44100.
    putInt(store, pcmKey("samplerate"), static_cast<int32_t>(zone->sampleRate));
    putInt(store, pcmKey("loop"), zone->loopEnabled != 0 ? 1 : 0);
    putInt(store, pcmKey("loop_start"), static_cast<int32_t>(zone->loopStart));
    putInt(store, pcmKey("loop_end"), static_cast<int32_t>(zone->loopEnd));
    putInt(store, pcmKey("loop_type"), zone->loopMode);
    // Only loop type 3 has its own crossfade values saved. Other types store 0.2 and 0, the same
    // values the loader falls back on.
    const bool ownCrossfade = zone->loopMode == kCrossfadeLoopType;
    putFloat(store, "xfade_len", ownCrossfade ? zone->loopCrossfade : kDefaultCrossfade);
    putFloat(store, "xfade_curve", ownCrossfade ? zone->loopCrossfadeCurve : 0.0f);
    putInt(store, "root_note", zone->rootKey);
    store->set_string("filepath", sample->path);
}

void loadCustomSamplePcm(int32_t layer, Core::CDataStore* store, sample_zone_t* zone, std::string* path)
{
    if (!store || !zone)
        return;
    FolderScope record(store, layer);
    int32_t loop = 0;
    int32_t loopType = 0;
    if (store->has_key(pcmKey("version").c_str())) {
        const int32_t storedLength = getInt(store, pcmKey("length"));
        const int32_t rate = getInt(store, pcmKey("samplerate"));
        loop = getInt(store, pcmKey("loop"));
        const int32_t loopStart = getInt(store, pcmKey("loop_start"));
        const int32_t loopEnd = getInt(store, pcmKey("loop_end"));
        loopType = getInt(store, pcmKey("loop_type"));

        // A damaged record may claim any length: only samples that are there get memory, and a
        // zone with one channel would be played as stereo, so it gets none.
        const StoredChannel left = findChannel(store, "data_left");
        const StoredChannel right = findChannel(store, "data_right");
        uint32_t frames = 0;
        // The sign is tested before the cast, as -1 would become 4294967295. A stored length of
        // 1000 with channels of 800 and 600 samples gives min(1000, 800) = 800 frames.
        if (storedLength > 0 && left.count > 0 && right.count > 0)
            frames = std::min(static_cast<uint32_t>(storedLength), std::max(left.count, right.count));
        float* leftData = frames ? allocPaddedFloatBuffer(frames + kSpareFrames) : nullptr;
        float* rightData = frames ? allocPaddedFloatBuffer(frames + kSpareFrames) : nullptr;
        // Also taken when frames is 0. If just one allocation succeeded it is released here, and
        // the zone's channel pointers stay as they were.
        if (!leftData || !rightData) {
            freePaddedBuffer(leftData, sizeof(float));
            freePaddedBuffer(rightData, sizeof(float));
            frames = 0;
        } else {
            convertChannel(left, leftData, frames);
            convertChannel(right, rightData, frames);
            zone->left = leftData;
            zone->right = rightData;
        }
        zone->numFrames = frames;
        zone->sampleRate = static_cast<float>(rate);
        // Clamped in 64 bits so that signed loop points and the unsigned length compare correctly.
        // With 800 frames, a start of -5 becomes 0 and an end of 1000 becomes 800.
        zone->loopStart = static_cast<uint32_t>(std::clamp<int64_t>(loopStart, 0, frames));
        zone->loopEnd = static_cast<uint32_t>(std::clamp<int64_t>(loopEnd, 0, frames));
    }
    zone->loopEnabled = loop != 0 ? 1 : 0;
    // Keeps the low byte only: 259 becomes 3.
    zone->loopMode = loopType & 0xFF;
    zone->fromMultisampleFile = 0;
    zone->index = -1;
    // The defaults must be set before the reads below, which change a field only when its entry is
    // present.
    zone->loopCrossfade = kDefaultCrossfade;
    zone->loopCrossfadeCurve = 0.0f;
    zone->rootKey = kDefaultRootNote;
    getWord(store, "xfade_len", &zone->loopCrossfade);
    getWord(store, "xfade_curve", &zone->loopCrossfadeCurve);
    getWord(store, "root_note", &zone->rootKey);
    if (path)
        store->get_string("filepath", path);
}

bool findCustomSample(int32_t layer, Core::CDataStore* store)
{
    // Tests the mark alone, not whether the record behind it is complete.
    return store && store->has_key(markKey(layer).c_str());
}
