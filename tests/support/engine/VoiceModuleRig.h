#pragma once

// The module set's eight analogue envelopes, four amplifiers and eight pitch modules on the
// core's value cells, with the core answering what they ask for (notices, amplifier labels and
// envelope indexes, pitch preset names), meter slots of the rig's own, and the dispatcher's
// voice start and render calls as the rig makes them until the note and voice code lands.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "source/engine/amp/CAmpModule.h"
#include "source/engine/envelopes/CAnalogEnvelope.h"
#include "source/engine/modules/IVoiceModuleServices.h"
#include "source/engine/pitch/CPitchModule.h"
#include "support/engine/EngineTestHarness.h"

namespace enginetest {

class VoiceModuleRig {
public:
    static constexpr int32_t kNumEnvelopes = 8;
    static constexpr int32_t kNumAmps = 4;
    static constexpr int32_t kNumPitch = 8;
    static constexpr int32_t kMeterSlots = 27;
    static constexpr int32_t kBlock = 64;

    VoiceModuleRig();
    ~VoiceModuleRig();

    EngineTestHarness& engine() { return engine_; }
    CAnalogEnvelopeBase& envelope(int32_t i) { return *envelopes_[i]; }
    CAmpModule& amp(int32_t i) { return *amps_[i]; }
    CPitchModule& pitch(int32_t i) { return *pitch_[i]; }
    float* envParams(int32_t i) { return engine_.presets().analogEnvParams[i]; }
    float* ampParams(int32_t i) { return engine_.presets().ampParams[i]; }
    float* pitchParams(int32_t i) { return engine_.presets().pitchParams[i]; }
    // The core's side the modules ask for: labels, envelope indexes, preset names, notices.
    IVoiceModuleServices& services() { return engine_.core(); }
    float* meterSlot(int32_t slot) { return meters_[slot]; }

    // Which amplifier and pitch module a generator's voices use (-1: all four amplifiers, or no
    // pitch module).
    int32_t routedAmp[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    int32_t routedPitch[9] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
    // The envelope each generator's filter follows (-1: no filter route, the value is 0).
    int32_t filterEnvelope[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The system tick count in ms that the phrase rule of POLY LEGATO reads.
    uint32_t tickMs = 0;
    int32_t oscillatorLeadTime = 0;

    // A generator voice started as the dispatcher starts one: envelopes, matrix, pitch with its
    // glide set-up, amplifier.
    voice_t* startVoice(int32_t generator, int32_t key, float velocity = 1.0f, int32_t frameOffset = 0);
    // The release of a voice: its envelopes and pitch module after the offset.
    void releaseVoice(voice_t* voice, int32_t frameOffset = 0);
    // One sub-block: the matrix, then every active voice's pitch, filter-envelope, amplifier and
    // output-fade steps on a pair filled with `input`, then the collection of finished voices.
    void renderBlock(int32_t frames = kBlock, float input = 1.0f);
    // The voice's pair after the last block it was rendered in.
    const std::vector<float>& left(int32_t position) { return outLeft_[position]; }
    const std::vector<float>& right(int32_t position) { return outRight_[position]; }

private:
    IEnvelope* envelopeOfAmp(int32_t amp);
    void startPitch(voice_t* voice, int32_t generator, int32_t delay);
    void renderVoice(voice_t* voice, int32_t frames, float input);
    // The filter step's part: the envelope value the filter module reads from the voice.
    void writeFilterEnvelopeValue(voice_t* voice, int32_t frames);
    // The output step's fade once the voice has ended: 263 frames, once per block.
    void fadeOut(voice_t* voice, float* left, float* right, int32_t frames);

    EngineTestHarness engine_;
    float meters_[kMeterSlots][2] = {};
    // The module set's own modules.
    CAnalogEnvelopeBase* envelopes_[kNumEnvelopes] = {};
    CAmpModule* amps_[kNumAmps] = {};
    CPitchModule* pitch_[kNumPitch] = {};
    int32_t lastKey_[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    uint32_t lastSingleVoiceTick_[9] = {};
    uint64_t noteSerial_ = 1000000;
    std::vector<float> outLeft_[80];
    std::vector<float> outRight_[80];
};

}  // namespace enginetest
