#pragma once

#include <cstdint>

class CQuorvel;

// The wavetable envelope sequencer of one oscillator. This build keeps its owner, tempo and
// speed mode and takes the per-voice calls of the voice start and render, answering with a
// silent level; the sequencing is not built yet.
class CEnvelopeSequencer {
public:
    static constexpr int32_t kVoices = 81;

    CEnvelopeSequencer(uint64_t* blockCounter, CQuorvel* core, int32_t index)
        : blockCounter_(blockCounter), core_(core), index_(index)
    {
    }

    void setTempo(float bpm) { tempo_ = bpm; }
    float getTempo() const { return tempo_; }
    // 0 free (Hz), 1 normal, 2 triplet, 3 dotted.
    int32_t getSpeedMode() const { return speedMode; }
    int32_t getMode() const { return mode; }

    void setVoiceTriggerValue(int32_t voice, int32_t trigger, bool makeLast = true)
    {
        if (!valid(voice))
            return;
        triggerValues[voice] = trigger;
        if (makeLast)
            lastVoice = voice;
    }
    void setVoiceResumePosition(int32_t voice, int32_t position)
    {
        if (valid(voice))
            resumePositions[voice] = position;
    }
    void resetVoice(int32_t voice)
    {
        if (valid(voice))
            ++resetCount[voice];
    }
    void startVoice(int32_t trigger) { lastStartTrigger = trigger; }
    void clearVoiceState(int32_t voice)
    {
        if (valid(voice))
            ++clearCount[voice];
    }
    float tickVoice(int32_t /*voice*/, int32_t /*frames*/) { return 0.0f; }
    bool takeVoiceRestartFlag(int32_t /*voice*/) { return false; }
    float getVoiceLevel(int32_t /*voice*/, float level) const { return level; }

    // Settings by code (1..8) and the per-voice start position and speeds; the sequencing that
    // reads them is not built yet.
    void setParameter(int32_t code, float value)
    {
        if (code >= 0 && code < kCodes)
            parameters[code] = value;
    }
    void setVoiceStartPosition(int32_t voice, float position)
    {
        if (valid(voice))
            startPositions[voice] = position;
    }
    void setVoiceSpeed(int32_t voice, int32_t /*kind*/, float speed)
    {
        if (valid(voice))
            voiceSpeeds[voice] = speed;
    }

    static constexpr int32_t kCodes = 9;
    float parameters[kCodes] = {};
    float startPositions[kVoices] = {};
    float voiceSpeeds[kVoices] = {};
    int32_t speedMode = 0;
    int32_t mode = 0;
    uint8_t stepLevels = 0;  // the step-level flag
    int32_t lastVoice = -1;
    int32_t lastStartTrigger = -1;
    int32_t triggerValues[kVoices] = {};
    int32_t resumePositions[kVoices] = {};
    int32_t resetCount[kVoices] = {};
    int32_t clearCount[kVoices] = {};

private:
    static bool valid(int32_t voice) { return voice >= 0 && voice < kVoices; }

    uint64_t* blockCounter_;
    CQuorvel* core_;
    int32_t index_;
    float tempo_ = 120.0f;
};
