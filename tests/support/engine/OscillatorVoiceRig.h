#pragma once

// Oscillator voices as the dispatcher starts, renders and ends them, on the engine harness: the
// core's side the oscillators ask for (notices, key-track notes, host parameters) and the
// dispatcher voice fields the oscillator reads.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "source/engine/oscillator/IOscillatorServices.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "support/engine/EngineTestHarness.h"

namespace enginetest {

// Rows of the oscillator's parameter table that several rigged tests set.
constexpr int32_t kParamChordPan1 = 61;
constexpr int32_t kParamChordVolume1 = 65;
constexpr int32_t kParamSubOscVolume = 71;

class OscillatorVoiceRig : public IOscillatorServices {
public:
    static constexpr int32_t kBlock = 64;

    OscillatorVoiceRig();
    ~OscillatorVoiceRig();

    EngineTestHarness& engine() { return engine_; }
    COscillator& oscillator(int32_t i) { return engine_.oscillator(i); }
    // The core's 161 stored values of an oscillator, at each row's initial value.
    float* params(int32_t oscillator) { return engine_.presets().oscParams[oscillator]; }
    // Prepares and activates the oscillator, makes this rig its host, sets the sub-oscillator
    // volume to 0 as the init preset does and applies every row.
    void prepare(int32_t oscillator);
    // Applies every row of the oscillator again, as a voice start does.
    void applyAllRows(int32_t oscillator);
    // A mode switch, then every row applied again.
    void switchGeneratorMode(int32_t oscillator, int32_t mode);
    // Stores a row's plain value and applies it to the voices given (none: all).
    void setParameter(int32_t oscillator, int32_t row, float plain, voice_t* const* voices = nullptr,
                      int32_t count = 0);

    // A voice of the generator started as the dispatcher starts one: the pool record with its
    // frequency and level, then for the oscillator and each along its chain of sources the
    // trigger value, note on, sequencer trigger, start flag and table set-up.
    voice_t* startVoice(int32_t generator, int32_t key, int32_t frameOffset = 0);
    // The voice record handed on to another note in the dispatcher's order, as a steal hands it
    // on: the start flag and trigger value, the restart at the new frequency, note on,
    // sequencer trigger and table set-up, on a record whose players still hold the note before.
    void handOnVoice(voice_t* voice, int32_t key);
    void releaseVoice(voice_t* voice);
    // One sub-block: the block counter, the matrix, the sync envelopes, every active voice of
    // the oscillators rendered into its own pair, then the pool's ageing and collection.
    void renderBlock(int32_t frames = kBlock);
    // The voice's pair after the last block it was rendered in.
    const std::vector<float>& left(int32_t position) const { return left_[position]; }
    const std::vector<float>& right(int32_t position) const { return right_[position]; }
    // Renders blocks and appends the voice's left channel.
    std::vector<float> renderLeft(voice_t* voice, int32_t blocks, int32_t frames = kBlock);

    // IOscillatorServices
    void notify(const char* message) override { notices.push_back(message); }
    uint8_t getKeytrackLowNote() override { return keytrackLow; }
    uint8_t getKeytrackCenterNote() override { return keytrackCenter; }
    uint8_t getKeytrackHighNote() override { return keytrackHigh; }
    Ostra::IPluginParameter* getModuleParameter(int32_t kind, int32_t instance, int32_t index) override;
    void parameterChanged(Ostra::IPluginParameter* parameter, float value, int32_t origin) override;

    std::vector<std::string> notices;
    std::vector<int32_t> changedParameters;
    std::vector<float> changedValues;
    std::vector<int32_t> changedOrigins;
    uint8_t keytrackLow = 0;
    uint8_t keytrackCenter = 31;
    uint8_t keytrackHigh = 96;

private:
    EngineTestHarness engine_;
    std::unique_ptr<CQuorvelParam> parameters_[8][161];
    std::vector<float> left_[80];
    std::vector<float> right_[80];
};

// 13.75 x 2^((key - 9) / 12) Hz.
float keyFrequency(int32_t key);

}  // namespace enginetest
