#include "support/engine/SampleZones.h"

namespace enginetest {

namespace {

sample_zone_t zoneRecord(const ZoneSpec& spec)
{
    const std::vector<float>& right = spec.right.empty() ? spec.left : spec.right;
    sample_zone_t record{};
    record.rootKey = spec.rootKey;
    record.left = const_cast<float*>(spec.left.data());
    record.right = const_cast<float*>(right.data());
    record.numFrames = static_cast<uint32_t>(spec.left.size());
    record.sampleRate = spec.sampleRate;
    record.loopEnabled = spec.loop ? 1 : 0;
    record.loopStart = spec.loopStart;
    record.loopEnd = spec.loopEnd;
    record.loopMode = spec.loopMode;
    record.loopCrossfade = spec.crossfade;
    record.loopCrossfadeCurve = spec.crossfadeCurve;
    return record;
}

}  // namespace

std::unique_ptr<CMultiSample> makeSampleZone(const ZoneSpec& spec)
{
    auto multisample = std::make_unique<CMultiSample>();
    multisample->initFromSample(zoneRecord(spec), "zone.wav", false);
    return multisample;
}

std::unique_ptr<CMultiSample> makeMultiSample(const std::vector<ZoneSpec>& specs)
{
    auto multisample = std::make_unique<CMultiSample>();
    // Each sample taken adds one zone; the key map is then drawn from the ranges.
    for (const ZoneSpec& spec : specs)
        multisample->initFromSample(zoneRecord(spec), "multi.qvms", false);
    for (size_t i = 0; i < specs.size(); ++i) {
        sample_zone_t* zone = multisample->zones[i];
        zone->index = static_cast<int32_t>(i);
        zone->keyLow = specs[i].keyLow;
        zone->keyHigh = specs[i].keyHigh;
        zone->velocityLow = 0.0f;
        zone->velocityHigh = 1.0f;
    }
    multisample->isMultisample = true;
    multisample->mapKeyRanges();
    return multisample;
}

}  // namespace enginetest
