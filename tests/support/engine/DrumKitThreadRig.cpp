#include "support/engine/DrumKitThreadRig.h"

#include <algorithm>
#include <cmath>

#include "framework/IProcessContext.h"

namespace enginetest {

DrumKitThreadRig::DrumKitThreadRig()
    : buffers_(CQuorvel::kNumChannels, std::vector<float>(kFrames))
{
    for (int32_t g = 0; g < 8; ++g)
        engine.oscillator(g).setActive(false);
    for (auto& buffer : buffers_)
        pointers_.push_back(buffer.data());
}

void DrumKitThreadRig::render(Ostra::MidiList events)
{
    engine.core().processMidi(events);
    Ostra::CProcessContext context(nullptr, 0, pointers_.data(), 2 * CQuorvel::kNumOutputPairs, nullptr, kFrames);
    engine.core().process(&context);
    float peak = 0.0f;
    for (int32_t c = 0; c < 2; ++c)
        for (float v : buffers_[size_t(c)]) {
            if (!std::isfinite(v))
                ++notFinite;
            else
                peak = std::max(peak, std::fabs(v));
        }
    if (peak > 1e-3f)
        ++soundingBlocks;
}

}  // namespace enginetest
