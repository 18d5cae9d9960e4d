#pragma once

#include <atomic>
#include <cstdint>

#include "framework/MidiRecord.h"
#include "source/engine/StandInCallLog.h"

class CQuorvel;

// The MIDI modulation sources as the core's MIDI intake and the voices feed them. The sources
// themselves are not built yet: this keeps each controller's last value, the wheel-changed flag,
// the note counter, the voices' notes and velocities and the key-track notes, and logs the rest.
// Audio thread, inside the core's processing lock.
class CMidiModSourceController {
public:
    static constexpr int32_t kNumVoices = 80;

    CMidiModSourceController(uint64_t* subBlockCounter, CQuorvel* core);

    void reset();
    // Controllers set their value 0..1; a change of controller 1, or of the controller that
    // drives the wheel, sets the changed flag. Every event is logged as "processMidiEvent"
    // (kind, controller or note).
    void processMidiEvent(const Ostra::MidiRecord& record);
    bool takeChangedFlag();
    float getControllerValue(int32_t controller) const;
    void advanceNoteCounter() { ++noteCount_; }
    uint32_t getNoteCount() const { return noteCount_; }

    // The controller besides 1 that moves the modulation wheel; -1 for none.
    void setWheelController(int32_t controller) { wheelController_ = controller; }

    void setVoiceNote(int32_t voice, uint8_t note);
    void setVoiceVelocity(int32_t voice, float velocity);
    void rollVoiceRandoms(int32_t voice);
    uint8_t getVoiceNote(int32_t voice) const;
    float getVoiceVelocity(int32_t voice) const;

    void setKeyTrackCenter(uint8_t note) { keyTrack_[1] = note; }
    void setKeyTrackLow(uint8_t note) { keyTrack_[0] = note; }
    void setKeyTrackHigh(uint8_t note) { keyTrack_[2] = note; }
    uint8_t getKeyTrackLow() const { return keyTrack_[0]; }
    uint8_t getKeyTrackCenter() const { return keyTrack_[1]; }
    uint8_t getKeyTrackHigh() const { return keyTrack_[2]; }

    // Which controllers (0..127) and whether channel aftertouch (code 24948) feed the modulation
    // wheel source; the preset tree keeps these flags.
    static constexpr int32_t kAftertouchCode = 24948;
    bool isMappedToModWheel(int32_t code) const
    {
        if (code == kAftertouchCode)
            return aftertouchToWheel_.load();
        return code >= 0 && code < 128 && controllersToWheel_[code].load();
    }
    void setMappedToModWheel(int32_t code, bool on)
    {
        if (code == kAftertouchCode)
            aftertouchToWheel_.store(on);
        else if (code >= 0 && code < 128)
            controllersToWheel_[code].store(on);
    }

    const StandInCallLog& getCallLog() const { return calls_; }
    StandInCallLog& getCallLog() { return calls_; }

private:
    uint64_t* subBlockCounter_;
    CQuorvel* core_;
    float controllers_[128] = {};
    float pitchBend_ = 0.0f;
    float pressure_ = 0.0f;
    bool changed_ = false;
    int32_t wheelController_ = -1;
    uint32_t noteCount_ = 0;
    uint8_t voiceNotes_[kNumVoices];
    float voiceVelocities_[kNumVoices] = {};
    uint8_t keyTrack_[3] = {0, 60, 127};
    StandInCallLog calls_;
    std::atomic<bool> controllersToWheel_[128] = {};
    std::atomic<bool> aftertouchToWheel_{false};
};
