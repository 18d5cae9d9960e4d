#pragma once

#include <cstdint>
#include <memory>

#include "framework/CNChannelBuffer.h"
#include "libFX/CBiquadSection.h"
#include "libFX/CCachedCrossoverFilter.h"
#include "libFX/CFXBase.h"
#include "libFX/CNoiseSamplePlayer.h"
#include "libFX/CVibrato.h"
#include "libFX/ISample.h"
#include "libFX/libFXBitcrusher.h"
#include "libFX/libFXDistortion.h"
#include "libFX/libFXMBDistortion.h"

namespace libFX {

// Makes a signal sound as if played from an old record: turntable wow, an input equaliser, a horn
// equaliser, a multiband saturation with tone and width, an age stage that distorts, reduces the
// rate and narrows the band, an even-order shaper and a last distortion, with generated noise and
// recorded hum, rumble, crackle and scratches added before or after the colouring. After the
// auto-off time of silent input the processed path fades to the dry path and the noises stop.
class libFXVinylSimulator : public CFXBase {
public:
    enum Parameter {
        kMix = 0,
        kAutoOff,
        kInput,
        kHumAmount,
        kHumType,
        kHumPre,
        kScratchAmount,
        kScratchLowCut,
        kScratchType,
        kScratchPre,
        kCrackleAmount,
        kCrackleLowCut,
        kCrackleType,
        kCracklePre,
        kTone,
        kHorn,
        kDistortion,
        kVintage,
        kNoiseAmount,
        kNoiseType,
        kNoisePre,
        kEngine,
        kEngineSpeed,
        kAge,
        kAgeOffset,
        kRumble,
        kRumbleType,
        kRumblePre,
        kNumParameters
    };

    // Players: 0-1 hum 50/60 Hz, 2-3 rumble, 4-7 crackles, 8-11 scratches.
    static constexpr int32_t kNumPlayers = 12;
    static constexpr int32_t kHumPlayers = 0;
    static constexpr int32_t kCracklePlayers = 4;
    static constexpr int32_t kScratchPlayers = 8;
    static constexpr int32_t kWorkFrames = 1024;
    static constexpr int32_t kWowMaxDelay = 65536;
    static constexpr int32_t kPinkRecords = 7;

    // Not real-time: builds the filters' design caches and the sub-blocks.
    libFXVinylSimulator();
    ~libFXVinylSimulator() override;

    // Frames never exceed the maximum block size last given; input and output may be the same.
    void process(float** input, float** output, int32_t frames, double value) override;
    // Converts the recordings to the rate; not real-time.
    void setSampleRate(float rate) override;
    void setParameter(int32_t id, float value) override;
    int32_t reset() override;
    // Not real-time: resizes the work buffers.
    void setMaxBlockSize(int32_t frames) override;

    // The recording is not owned and must outlive the block. Player and sample are trusted.
    void setNoiseSample(int32_t player, ISample* sample, bool start, bool fromLoopStart);
    void setAutoOffTime(float seconds);
    float getAutoOffTime() const { return autoOffTime; }

    // State the tests and the owning effect look at.
    int32_t getHoldLength() const { return holdLength; }
    int32_t getHoldCounter() const { return holdCounter; }
    int32_t getFadeLength() const { return fadeLength; }
    int32_t getFadeCounter() const { return fadeCounter; }
    bool isFading() const { return fading; }
    int32_t getHumPlayer() const { return humPlayer; }
    int32_t getRumblePlayer() const { return 3 - rumbleType; }
    int32_t getCracklePlayer() const { return kCracklePlayers + crackleType; }
    int32_t getScratchPlayer() const { return kScratchPlayers + scratchType; }
    float getBandLimitTarget(int index) const { return bandLimitTarget[index]; }
    float getBandLimitCurrent(int index) const { return bandLimitCurrent[index]; }
    uint32_t getNoiseSeed() const { return noiseSeed; }
    uint32_t getNoiseMultiplier() const { return noiseMultiplier; }
    const CNoiseSamplePlayer& getPlayer(int32_t index) const { return players[index]; }

    // The generator state that a construction draw r gives: seed = r x T[r mod 64],
    // multiplier = T[seed mod 64].
    static void seedFromDraw(int32_t r, uint32_t& seed, uint32_t& multiplier);

private:
    struct PinkRecord {
        float state = 0.0f;
        float pole = 0.0f;
        float gain = 0.0f;
    };

    void buildEqualisers();
    void buildMultiband(libFXMBDistortion& block);
    void buildAgeStage();
    void buildFinalDistortion();
    void buildNoiseFilters();
    void allocateWorkBuffers(int32_t frames);

    void rearm();
    void updateBandLimitTargets();
    void updateToneGains();
    void updateHornGains();
    void updateDistortionGains();

    void detectSilence(int32_t frames);
    void runWow(float* const* dry, int32_t frames);
    void runInputStage(float* const* dry, float* const* wet, int32_t frames);
    void addNoises(float* const* wet, int32_t frames, bool pre);
    void addGeneratedNoise(float* const* wet, int32_t frames);
    void addLoopedNoise(float* const* wet, int32_t frames, int32_t player, float amount);
    void addFilteredNoise(float* const* wet, int32_t frames, int32_t player, float amount, float lowCut, float& freq,
                          std::unique_ptr<CCachedCrossoverFilter> (&filters)[2]);
    void runHorn(float* const* wet, int32_t frames);
    void runTone(float* const* dry, float* const* wet, int32_t frames);
    void runAge(float* const* dry, float* const* wet, int32_t frames);
    void runVintage(float* const* wet, int32_t frames);
    void runDistortion(float* const* wet, int32_t frames);
    void runFade(float* const* dry, float* const* wet, int32_t frames);
    void writeOutput(float* const* dry, float* const* wet, float** output, int32_t frames);
    static void runSections(CBiquadSection* sections, int32_t count, float* const* wet, int32_t frames);
    static void runDryAllpass(CIIRCascadeEx& cascade, float* samples, int32_t frames);

    float mixCurrent = 0.0f;
    float mixTarget = 0.0f;
    bool autoOff = true;
    bool lineInput = false;
    float humAmount = 0.0f;
    int32_t humPlayer = 0;
    bool humPre = false;
    float scratchAmount = 0.0f;
    float scratchLowCut = 10.0f;
    int32_t scratchType = 0;
    bool scratchPre = false;
    float crackleAmount = 0.0f;
    float crackleLowCut = 10.0f;
    int32_t crackleType = 0;
    float cracklePre = 0.0f;
    float tone = 0.0f;
    float horn = 0.0f;
    float distortion = 0.0f;
    float vintage = 0.0f;
    float noiseAmount = 0.0f;
    float noiseColour = 0.0f;
    bool noisePre = false;
    float engine = 0.0f;
    int32_t engineSpeed = 0;
    float age = 0.0f;
    float ageOffset = 0.0f;
    float rumbleAmount = 0.0f;
    int32_t rumbleType = 0;
    bool rumblePre = false;
    float silenceThreshold = 1e-4f;
    int32_t holdCounter = 0;
    int32_t holdLength = 22050;
    float autoOffTime = 0.5f;
    int32_t fadeCounter = 0;
    int32_t fadeLength = 441;
    int32_t fadeStart = 0;
    bool fading = false;
    CNoiseSamplePlayer players[kNumPlayers];
    Ostra::CNChannelBuffer scratchBuffer;
    Ostra::CNChannelBuffer dryBuffer;
    Ostra::CNChannelBuffer wetBuffer;
    CBiquadSection inputEq[2];
    std::unique_ptr<libFXMBDistortion> multiband[2];
    CBiquadSection toneEq[4];
    CBiquadSection hornEq[4];
    // High-pass left, high-pass right, low-pass left, low-pass right.
    std::unique_ptr<CCachedCrossoverFilter> bandLimit[4];
    std::unique_ptr<CIIRCascadeEx> dryAllpass[4];
    float bandLimitCurrent[2] = {0.0f, 22050.0f};
    float bandLimitTarget[2] = {0.0f, 22050.0f};
    bool bandLimitDirty[2] = {true, true};
    std::unique_ptr<libFXDistortion> ageDistortion;
    std::unique_ptr<libFXBitcrusher> ageCrusher;
    std::unique_ptr<libFXDistortion> finalDistortion;
    CBiquadSection distortionEq[4];
    DSP::FX::CVibrato wow{kWowMaxDelay};
    PinkRecord pinkFilter[2][kPinkRecords];
    std::unique_ptr<CCachedCrossoverFilter> noiseHighPass[2];
    uint32_t noiseSeed = 0;
    uint32_t noiseMultiplier = 0;
    float brownComplement = 0.0f;
    float brownCoef = 0.0f;
    float brownState[2] = {0.0f, 0.0f};
    float whiteComplement = 0.0f;
    float whiteCoef = 0.0f;
    float whiteState[2] = {0.0f, 0.0f};
    std::unique_ptr<CCachedCrossoverFilter> crackleFilter[2];
    std::unique_ptr<CCachedCrossoverFilter> scratchFilter[2];
    float crackleFreq = 10.0f;
    float scratchFreq = 10.0f;
    float wowDepth = 0.0f;
};

}  // namespace libFX
