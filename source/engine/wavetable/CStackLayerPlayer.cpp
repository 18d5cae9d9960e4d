#include "source/engine/wavetable/CStackLayerPlayer.h"

void CStackLayerPlayer::setCustomShapes(const float* const* tables)
{
    for (int32_t i = 0; i < 3; ++i)
        customShapes[i] = tables ? tables[i] : nullptr;
}

void CStackLayerPlayer::setGrainEngineEnabled(bool granular) { grainEngine_ = granular ? 1 : 0; }

void CStackLayerPlayer::setSlotSample(int32_t layer, const sample_zone_t* zone)
{
    if (layer < 0 || layer >= kNumLayers)
        return;
    if (!zone) {
        for (const sample_zone_t*& z : zones_)
            z = nullptr;
        return;
    }
    zones_[layer] = zone;
}
