#pragma once

#include <cstdint>
#include <vector>

#include "framework/IProcessContext.h"
#include "framework/MidiRecord.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/voices/voice_t.h"
#include "source/fx/CFXManager.h"
#include "support/engine/EngineTestHarness.h"

namespace enginetest {

// An undecoded record as a host wrapper hands it over.
inline Ostra::MidiRecord midi(int32_t frame, uint8_t status, uint8_t d1, uint8_t d2)
{
    Ostra::MidiRecord record;
    record.frameOffset = frame;
    record.bytes[0] = status;
    record.bytes[1] = d1;
    record.bytes[2] = d2;
    return record;
}

// A signal source inside the render step: for the one voice it sounds through, it adds known
// values each sub-block to the effect host's bus inputs and writes into engine channels before
// the DC stage. Values are per channel and may follow a callback of the frame count rendered.
struct TestSignalSource {
    float busInput[CFXManager::kNumBuses] = {};  // added to both channels of each bus input
    float engineChannel[CModuleDispatcher::kNumChannels] = {};  // added before the DC stage
    double sineHz = 0.0;  // when set, channel 0 and 1 get a unit sine instead of their constant
    int64_t framesRendered = 0;

    static void render(void* context, CModuleDispatcher& dispatcher, voice_t* voice, int32_t frames);

    // Starts the voice the source rides on and installs the hook.
    void attach(EngineTestHarness& engine);
};

// Host blocks of 34 channels for a core: process one block and keep what came out.
class HostBlocks {
public:
    explicit HostBlocks(int32_t maxFrames) : buffers_(CQuorvel::kNumChannels, std::vector<float>(size_t(maxFrames)))
    {
        for (auto& buffer : buffers_)
            pointers_.push_back(buffer.data());
    }

    void process(CQuorvel& core, int32_t frames, float tempo = 120.0f, int32_t pairs = CQuorvel::kNumOutputPairs)
    {
        for (auto& buffer : buffers_)
            std::fill(buffer.begin(), buffer.end(), 7.0f);  // anything not written shows
        Ostra::CProcessContext context(nullptr, 0, pointers_.data(), 2 * pairs, nullptr, frames);
        context.tempo = tempo;
        core.process(&context);
    }

    const std::vector<float>& channel(int32_t c) const { return buffers_[size_t(c)]; }

private:
    std::vector<std::vector<float>> buffers_;
    std::vector<float*> pointers_;
};

}  // namespace enginetest
