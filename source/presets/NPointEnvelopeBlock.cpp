#include "source/presets/NPointEnvelopeBlock.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CORE/CDataStore.h"
#include "libFX/CNPointEnvelope.h"
#include "source/presets/StoredValue.h"

namespace {

// Missing or wrongly sized values read 0.
int32_t getInt(Core::CDataStore* store, const char* key)
{
    int32_t value = 0;
    getStoredInt(store, key, &value);
    return value;
}

float getFloat(Core::CDataStore* store, const char* key)
{
    float value = 0.0f;
    getStoredFloat(store, key, &value);
    return value;
}

struct PointKeys {
    char time[32];
    char curve[32];
    char level[32];
    char flag[32];

    explicit PointKeys(int32_t i)
    {
        std::snprintf(time, sizeof(time), "point_%i_time", i);
        std::snprintf(curve, sizeof(curve), "point_%i_curve", i);
        std::snprintf(level, sizeof(level), "point_%i_level", i);
        std::snprintf(flag, sizeof(flag), "point_%i_flag", i);
    }
};

}  // namespace

void saveNPointEnvelope(libFX::CNPointEnvelope* envelope, Core::CDataStore* store, bool modeKeys)
{
    if (!envelope || !store)
        return;
    putStoredInt(store, "num_points", envelope->numPoints);
    putStoredFloat(store, "start_level", envelope->startLevel);
    store->set_data("env_identifier", "dmy", 3);
    if (modeKeys) {
        putStoredInt(store, "env_mode", envelope->mode);
        const int32_t slot = envelope->modeSlot;
        putStoredInt(store, "release_index", slot >= 0 && slot < libFX::CNPointEnvelope::kNumModeSlots ? envelope->modeOptions[slot] : 0);
        putStoredInt(store, "loop_start", envelope->loopStart);
        putStoredInt(store, "loop_end", envelope->loopEnd);
    }
    // Along the list: looking each point up by its index would walk it once per point.
    int32_t i = 0;
    for (const libFX::NPointNode* node = envelope->firstPoint; node && i < envelope->numPoints; node = node->next, ++i) {
        const libFX::NPoint* point = &node->point;
        const PointKeys keys(i);
        putStoredFloat(store, keys.time, static_cast<float>(point->timeMs));
        putStoredFloat(store, keys.curve, point->curve);
        putStoredFloat(store, keys.level, point->level);
        putStoredInt(store, keys.flag, point->flag);
    }
}

bool loadNPointEnvelope(libFX::CNPointEnvelope* envelope, Core::CDataStore* store, bool modeKeys)
{
    if (!envelope)
        return false;
    envelope->clearPoints();
    if (!store)
        return false;
    int32_t count = getInt(store, "num_points");
    if (count <= 0 || !store->has_key("num_points") || !store->has_key("start_level"))
        return false;
    if (count > kMaxStoredEnvelopePoints)
        count = kMaxStoredEnvelopePoints;
    const float start = getFloat(store, "start_level");
    int32_t mode = 0;
    int32_t releaseIndex = 0;
    int32_t loopStart = 0;
    int32_t loopEnd = 0;
    if (modeKeys) {
        mode = getInt(store, "env_mode");
        // The envelope keeps one option per mode in a table of seven; no stored mode names an
        // eighth, so a damaged word plays one-shot rather than writing past the table.
        if ((mode & 7) >= libFX::CNPointEnvelope::kNumModeSlots)
            mode = libFX::CNPointEnvelope::kModeOneShot;
        releaseIndex = getInt(store, "release_index");
        loopStart = getInt(store, "loop_start");
        loopEnd = getInt(store, "loop_end");
    }
    std::vector<libFX::NPoint> points(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const PointKeys keys(i);
        libFX::NPoint& point = points[static_cast<size_t>(i)];
        point.index = i;
        point.timeMs = getFloat(store, keys.time);
        point.curve = getFloat(store, keys.curve);
        point.level = getFloat(store, keys.level);
        point.flag = getInt(store, keys.flag);
    }
    envelope->appendPoints(points.data(), count);
    envelope->startLevel = start;
    envelope->updateAllPoints();
    // The mode and loop points are set on the updated points and update them again; without
    // them a second update would only redo the first (and render a table envelope's table again).
    if (modeKeys) {
        envelope->setMode(mode);
        envelope->setLoopStartPoint(loopStart);
        envelope->setLoopEndPoint(loopEnd);
        envelope->setModeOption(releaseIndex);
        envelope->updateAllPoints();
    }
    return true;
}
