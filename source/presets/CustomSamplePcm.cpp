#include "source/presets/CustomSamplePcm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "source/files/CMultiSample.h"
#include "source/presets/StoredValue.h"

namespace {

constexpr const char kPcm[] = "custom_sample_pcm";
constexpr float kFromPcm = 3.0518509e-05f;  // 1 / 32767: full scale reads back as 1.0
constexpr float kDefaultCrossfade = 0.2f;
constexpr int32_t kDefaultRoot = 60;
constexpr int32_t kCrossfadeLoopType = 3;
constexpr uint32_t kExtraFrames = 10;

std::string pcmKey(const char* name) { return std::string(kPcm) + "/" + name; }

// The folder of a layer's record; false when the name would not fit a folder name.
bool recordFolder(const char* folder, int32_t layer, char* out, size_t capacity)
{
    const int written = std::snprintf(out, capacity, "%s_custom_sample_%i", folder, layer);
    return written > 0 && size_t(written) <= Core::CDataStore::kMaxNameLength;
}

int16_t toPcm(float x)
{
    // 32768, not 32767: a value saved and read again grows by 32768/32767, as stored files
    // expect; NaN counts as silence.
    const float scaled = std::isfinite(x) ? x * 32768.0f : 0.0f;
    return static_cast<int16_t>(std::clamp(scaled, -32767.0f, 32767.0f));
}

void writeChannel(Core::CDataStore* store, const char* key, const float* data, uint32_t frames,
                  std::vector<uint8_t>& buffer)
{
    std::fill(buffer.begin(), buffer.end(), uint8_t(0));
    for (uint32_t i = 0; i < frames; ++i) {
        const uint16_t s = static_cast<uint16_t>(toPcm(data[i]));
        buffer[2 * i] = uint8_t(s & 0xFF);
        buffer[2 * i + 1] = uint8_t(s >> 8);
    }
    store->set_data(pcmKey(key).c_str(), buffer.data(), frames * 2);
}

// A padded channel for length frames, filled from as many stored samples as the entry holds.
float* readChannel(Core::CDataStore* store, const char* key, uint32_t length)
{
    void* data = nullptr;
    uint32_t size = 0;
    store->get_data(pcmKey(key).c_str(), &data, &size);
    if (!data || size < 2)
        return nullptr;
    float* channel = allocPaddedFloatBuffer(length + kExtraFrames);
    if (!channel)
        return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const uint32_t count = std::min(length, size / 2);
    for (uint32_t i = 0; i < count; ++i) {
        const auto s = static_cast<int16_t>(uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        channel[i] = float(s) * kFromPcm;
    }
    return channel;
}

uint32_t storedFrames(Core::CDataStore* store, const char* key)
{
    void* data = nullptr;
    uint32_t size = 0;
    store->get_data(pcmKey(key).c_str(), &data, &size);
    return data ? size / 2 : 0;
}

}  // namespace

bool findCustomSample(int32_t layer, Core::CDataStore* store)
{
    if (!store)
        return false;
    char key[32];
    std::snprintf(key, sizeof key, "custom_sample_%i", layer);
    return store->has_key(key);
}

void saveCustomSamplePcm(int32_t layer, Core::CDataStore* store, CMultiSample* sample)
{
    if (!store || !sample)
        return;
    const sample_zone_t* zone = sample->getZone(36, 1.0f, 0.0f);
    if (!zone || !zone->left || !zone->right)
        return;
    const std::string folder = store->get_folder();
    char record[Core::CDataStore::kMaxNameLength + 32];
    if (!recordFolder(folder.c_str(), layer, record, sizeof record))
        return;
    char mark[32];
    std::snprintf(mark, sizeof mark, "custom_sample_%i", layer);
    putStoredInt(store, mark, 1);

    store->set_folder("%s", record);
    putStoredInt(store, pcmKey("version").c_str(), 1);
    const uint32_t frames = zone->numFrames;
    std::vector<uint8_t> buffer(2 * (size_t(frames) + 1));
    writeChannel(store, "data_left", zone->left, frames, buffer);
    writeChannel(store, "data_right", zone->right, frames, buffer);
    putStoredInt(store, pcmKey("length").c_str(), int32_t(frames));
    putStoredInt(store, pcmKey("samplerate").c_str(), int32_t(zone->sampleRate));
    putStoredInt(store, pcmKey("loop").c_str(), zone->loopEnabled != 0 ? 1 : 0);
    putStoredInt(store, pcmKey("loop_start").c_str(), int32_t(zone->loopStart));
    putStoredInt(store, pcmKey("loop_end").c_str(), int32_t(zone->loopEnd));
    putStoredInt(store, pcmKey("loop_type").c_str(), zone->loopMode);
    const bool crossfade = zone->loopMode == kCrossfadeLoopType;
    putStoredFloat(store, "xfade_len", crossfade ? zone->loopCrossfade : kDefaultCrossfade);
    putStoredFloat(store, "xfade_curve", crossfade ? zone->loopCrossfadeCurve : 0.0f);
    putStoredInt(store, "root_note", zone->rootKey);
    putStoredString(store, "filepath", sample->path);
    store->set_folder("%s", folder.c_str());
}

void loadCustomSamplePcm(int32_t layer, Core::CDataStore* store, sample_zone_t* zone, std::string* path)
{
    if (!store || !zone)
        return;
    const std::string folder = store->get_folder();
    char record[Core::CDataStore::kMaxNameLength + 32];
    if (!recordFolder(folder.c_str(), layer, record, sizeof record))
        return;
    store->set_folder("%s", record);

    int32_t loop = 0;
    int32_t loopType = 0;
    int32_t version = 0;
    if (getStoredInt(store, pcmKey("version").c_str(), &version)) {
        int32_t length = 0;
        int32_t rate = 0;
        int32_t loopStart = 0;
        int32_t loopEnd = 0;
        getStoredInt(store, pcmKey("length").c_str(), &length);
        getStoredInt(store, pcmKey("samplerate").c_str(), &rate);
        getStoredInt(store, pcmKey("loop").c_str(), &loop);
        getStoredInt(store, pcmKey("loop_start").c_str(), &loopStart);
        getStoredInt(store, pcmKey("loop_end").c_str(), &loopEnd);
        getStoredInt(store, pcmKey("loop_type").c_str(), &loopType);
        // A length beyond what the channels hold would only add silence; a damaged one would
        // ask for gigabytes. It is held to the longer channel's stored samples.
        const uint32_t held = std::max(storedFrames(store, "data_left"), storedFrames(store, "data_right"));
        const uint32_t frames = length > 0 ? std::min(uint32_t(length), held) : 0;
        zone->numFrames = frames;
        zone->sampleRate = float(rate);
        zone->loopStart = uint32_t(std::max(loopStart, 0));
        zone->loopEnd = uint32_t(std::max(loopEnd, 0));
        if (frames > 0) {
            if (float* left = readChannel(store, "data_left", frames))
                zone->left = left;
            if (float* right = readChannel(store, "data_right", frames))
                zone->right = right;
        }
    }
    zone->loopEnabled = loop != 0 ? 1 : 0;
    zone->loopMode = loopType & 0xFF;
    zone->fromMultisampleFile = 0;
    zone->index = -1;
    zone->loopCrossfade = kDefaultCrossfade;
    zone->loopCrossfadeCurve = 0.0f;
    zone->rootKey = kDefaultRoot;
    float crossfade = 0.0f;
    if (getStoredFloat(store, "xfade_len", &crossfade))
        zone->loopCrossfade = crossfade;
    if (getStoredFloat(store, "xfade_curve", &crossfade))
        zone->loopCrossfadeCurve = crossfade;
    int32_t root = 0;
    if (getStoredInt(store, "root_note", &root))
        zone->rootKey = root;
    if (path)
        *path = getStoredText(store, "filepath");
    store->set_folder("%s", folder.c_str());
}
