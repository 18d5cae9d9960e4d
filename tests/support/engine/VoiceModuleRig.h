#pragma once

// The voice modules as the dispatcher will hold them: eight analogue envelopes, four amplifiers
// and eight pitch modules on the core's value blocks, registered at the harness's matrix, with
// the core's side they ask for (notices, amplifier labels and envelope indexes, pitch preset
// names, the master mixer's meter slots) and the dispatcher's voice start and render calls.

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

class VoiceModuleRig : public IVoiceModuleServices {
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
    float* envParams(int32_t i) { return envParams_[i]; }
    float* ampParams(int32_t i) { return ampParams_[i]; }
    float* pitchParams(int32_t i) { return pitchParams_[i]; }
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

    // IVoiceModuleServices
    void notify(const char* message) override { notices.push_back(message); }
    void setAmpLabel(int32_t amp, const char* label) override { ampLabels[amp] = label ? label : ""; }
    const char* getAmpLabel(int32_t amp) override { return ampLabels[amp].c_str(); }
    void setAmpEnvelopeIndex(int32_t amp, int32_t envelope) override { ampEnvelope[amp] = envelope; }
    int32_t getAmpEnvelopeIndex(int32_t amp) override { return ampEnvelope[amp]; }
    void setPitchPresetName(int32_t module, const char* name) override { pitchPresets[module] = name ? name : ""; }
    const char* getPitchPresetName(int32_t module) override { return pitchPresets[module].c_str(); }
    voice_t** getVoiceList() override;
    void finishVoicesOfPitchModule(int32_t module) override;

    std::vector<std::string> notices;
    std::string ampLabels[kNumAmps];
    int32_t ampEnvelope[kNumAmps] = {0, 1, 2, 3};
    std::string pitchPresets[kNumPitch];

private:
    IEnvelope* envelopeOfAmp(int32_t amp);
    void startPitch(voice_t* voice, int32_t generator, int32_t delay);
    void renderVoice(voice_t* voice, int32_t frames, float input);
    // The filter step's part: the envelope value the filter module reads from the voice.
    void writeFilterEnvelopeValue(voice_t* voice, int32_t frames);
    // The output step's fade once the voice has ended: 263 frames, once per block.
    void fadeOut(voice_t* voice, float* left, float* right, int32_t frames);

    EngineTestHarness engine_;
    float envParams_[kNumEnvelopes][CAnalogEnvelopeBase::kNumParams] = {};
    float ampParams_[kNumAmps][CAmpModule::kNumParams] = {};
    float pitchParams_[kNumPitch][CPitchModule::kNumParams] = {};
    float meters_[kMeterSlots][2] = {};
    std::unique_ptr<CAnalogEnvelopeBase> envelopes_[kNumEnvelopes];
    std::unique_ptr<CAmpModule> amps_[kNumAmps];
    std::unique_ptr<CPitchModule> pitch_[kNumPitch];
    int32_t lastKey_[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    uint32_t lastSingleVoiceTick_[9] = {};
    uint64_t noteSerial_ = 1000000;
    std::vector<float> outLeft_[80];
    std::vector<float> outRight_[80];
};

}  // namespace enginetest
