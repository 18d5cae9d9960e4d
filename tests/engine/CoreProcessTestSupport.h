#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/IProcessContext.h"
#include "framework/MidiRecord.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/voices/voice_t.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/fx/CFXManager.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/MidiRecords.h"

namespace enginetest {

// An oscillator of the test's own for one voice it starts: the voice runs a program of that
// oscillator alone, and each sub-block the oscillator hands the frame count to `sound`, which
// adds what the test wants to the engine's channels or effect bus inputs before the DC stage.
// The module set's own answers stand for every other call; the destructor reinstates them and
// leaves the voice without a program.
class SoundingOscillator : public CModuleSetVoices {
public:
    using Sound = std::function<void(CModuleDispatcher& dispatcher, int32_t frames)>;

    SoundingOscillator(EngineTestHarness& engine, Sound sound);
    ~SoundingOscillator() override;

    SoundingOscillator(const SoundingOscillator&) = delete;
    SoundingOscillator& operator=(const SoundingOscillator&) = delete;

    void renderOscillatorVoice(int32_t oscillator, voice_t* voice, float** buffer, int32_t frames) override;

private:
    CModuleDispatcher& dispatcher_;
    Sound sound_;
    voice_t* voice_ = nullptr;
    float left_[CModuleDispatcher::kMaxBlockFrames] = {};
    float right_[CModuleDispatcher::kMaxBlockFrames] = {};
    float* buffer_[2] = {left_, right_};
    ProcessingEntry program_[2] = {};
};

// A signal source inside the render step: for the one voice it sounds through, it adds known
// values each sub-block to the effect host's bus inputs and writes into engine channels before
// the DC stage. Values are per channel and may follow a callback of the frame count rendered.
struct TestSignalSource {
    float busInput[CFXManager::kNumBuses] = {};  // added to both channels of each bus input
    float engineChannel[CModuleDispatcher::kNumChannels] = {};  // added before the DC stage
    double sineHz = 0.0;  // when set, channel 0 and 1 get a unit sine instead of their constant
    int64_t framesRendered = 0;

    void render(CModuleDispatcher& dispatcher, int32_t frames);

    // Starts the voice the source sounds through (again, after a reset ended the last one).
    void attach(EngineTestHarness& engine);

private:
    std::unique_ptr<SoundingOscillator> oscillator_;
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

// Whether two cores' main pairs came out the same to the bit over the last block's frames; the
// loudest magnitude of a's is raised to what the block held.
inline ::testing::AssertionResult sameMainPair(const HostBlocks& a, const HostBlocks& b, int32_t frames,
                                               float& loudest)
{
    for (int32_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < size_t(frames); ++i) {
            const float x = a.channel(c)[i];
            if (std::bit_cast<uint32_t>(x) != std::bit_cast<uint32_t>(b.channel(c)[i]))
                return ::testing::AssertionFailure() << "channel " << c << " frame " << i << ": " << x << " against "
                                                     << b.channel(c)[i];
            loudest = std::max(loudest, std::fabs(x));
        }
    return ::testing::AssertionSuccess();
}

// Switches the master filter off, for tests of the core's pairs that compare exact values or
// silence: the open master filter (the one-pole low-pass at its top cutoff) takes a few tenths
// of a dB off a constant while it settles and keeps a short tail.
inline void bypassMasterFilter(CQuorvel& core)
{
    core.getPresetHolder()->masterFilterParams[0] = 0.0f;
    core.getDispatcher()->setMasterFilterParam(0);
}

// The first block after construction ramps the master volume from the stored 0.5 to its gain
// 1; tests of a first block's exact level start after that ramp.
inline void settleMasterMixer(CQuorvel& core)
{
    core.getDispatcher()->getMasterMixer()->process(nullptr, 0);
}

}  // namespace enginetest
