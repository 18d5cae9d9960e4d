#pragma once

#include <atomic>
#include <cstdint>

#include "CORE/PublishedRecord.h"
#include "source/engine/wavetable/BasicWaveforms.h"

class COscillator;
class CModuleDispatcher;
class CWaveTableProcessor;

// What an oscillator scope's look at the engine after an edit or a message finds, taken by the
// render at the end of the next block it renders, where it holds the engine anyway. Plain values.
struct ScopeLookValues {
    static constexpr int32_t kWavePoints = BasicWaveTables::kShapeSize;

    // The ask this look answers.
    uint32_t answered = 0;
    // The display row: its source, the copy's normalising and row 0's position.
    bool tableSource = false;
    bool normalize = false;
    bool copied = false;  // the asker's processor copy holds the oscillator's settings
    float displayPosition = 0.0f;
    uint8_t filterSweep = 0;
    int32_t manipulatorMode = 0;
    // The oscillator's preset wave; a length past kWavePoints is not carried (waveLength 0).
    int32_t waveLength = 0;
    float waveTranspose = 0.0f;
    float wave[kWavePoints] = {};
    // The FM source oscillator as its look finds it: -1 for none.
    int32_t source = -1;
    int32_t sourceMode = -1;
    int32_t sourceVoice = 0;
    bool sourceSilent = true;
    double ratio = 1.0;
    double level = 1.0;
};

// The semitones a voice of the oscillator sounds at, relative to its note.
double oscillatorVoicePitch(const COscillator& oscillator, int32_t voice);

// The scopes' asks and the render's answers, one of each per oscillator. A scope asks from its
// tick; the render serves the asks at a block's end under its processing lock, and a block with
// none costs one load. The copy handed with an ask is the render's until its answer is published.
class ScopeLooks {
public:
    static constexpr int32_t kOscillators = 8;

    // Any thread but the render's; the answer carries the serial returned. source: the FM source
    // oscillator to look at, or -1; copy: the processor to fill with the oscillator's table
    // settings, or null.
    uint32_t ask(int32_t oscillator, int32_t source, CWaveTableProcessor* copy);
    // The asker of the oscillator goes: an ask still waiting hands the render no copy. Under the
    // processing lock, so that no answer is being built meanwhile.
    void forgetCopy(int32_t oscillator)
    {
        if (oscillator >= 0 && oscillator < kOscillators)
            asks_[oscillator].copy.store(nullptr, std::memory_order_relaxed);
    }
    // False (nothing read) before any answer or when the render kept writing meanwhile.
    bool read(int32_t oscillator, ScopeLookValues& values) const
    {
        return oscillator >= 0 && oscillator < kOscillators && answers_[oscillator].read(values);
    }

    // The render, under the processing lock.
    bool anyAsked() const { return asked_.load(std::memory_order_relaxed) != 0; }
    void serve(CModuleDispatcher& dispatcher);

private:
    struct Ask {
        std::atomic<uint32_t> serial{0};
        std::atomic<int32_t> source{-1};
        std::atomic<CWaveTableProcessor*> copy{nullptr};
    };
    // One bit per oscillator: an ask not served yet. An ask that finds a lock it needs taken
    // stays for the next block.
    bool answer(CModuleDispatcher& dispatcher, int32_t oscillator);

    std::atomic<uint32_t> asked_{0};
    Ask asks_[kOscillators];
    Core::PublishedRecord<ScopeLookValues> answers_[kOscillators];
    // The render's own, kept between blocks so a block serving an ask builds it without a frame.
    ScopeLookValues building_;
};
