#include "support/engine/SampleZones.h"

namespace enginetest {

std::unique_ptr<CMultiSample> makeSampleZone(const ZoneSpec& spec)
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
    auto multisample = std::make_unique<CMultiSample>();
    multisample->initFromSample(record, "zone.wav", false);
    return multisample;
}

}  // namespace enginetest
