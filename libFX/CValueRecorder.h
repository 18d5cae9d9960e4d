#pragma once

#include <cstdint>
#include <vector>

#include "CORE/Lock.h"
#include "platform/os/ZeroPageAllocator.h"

namespace libFX {

class CNPointEnvelope;

// One recorded value at a position on an envelope's time axis.
struct TimedValue {
    uint64_t key = 0;     // trunc(timeMs / 10): the 10-ms slot, unique within a recorder
    double timeMs = 0.0;
    float value = 0.0f;
};

// Records how a value moves while an n-point envelope plays, as (time, value) pairs on the
// envelope's time axis, and turns the recording into the envelope's points. Recording is paced
// by the wall clock to one accepted call per 10 ms; each pass over the envelope replaces the
// previous pass's entries between the last and the current position.
//
// record runs on the audio thread; the display copies the list on the GUI thread. The list is
// guarded by the recorder's lock, held for one change or one copy at a time.
class CValueRecorder {
public:
    static constexpr uint64_t kNoKey = ~uint64_t{0};
    static constexpr double kEngineRate = 44100.0;

    CValueRecorder();
    ~CValueRecorder();
    CValueRecorder(const CValueRecorder&) = delete;
    CValueRecorder& operator=(const CValueRecorder&) = delete;

    void clear();
    // The value of the parameter now, at the play position of the given voice state.
    void record(int32_t voice, CNPointEnvelope& envelope, float value);
    // Must precede recording and conversion whenever the envelope's length changes.
    void setLengthFromEnvelope(float value, CNPointEnvelope& envelope);
    // Replaces the envelope's points with the recording (thinned); nothing when it is empty.
    void toEnvelope(CNPointEnvelope& envelope);

    // A copy of the list, taken under the lock.
    std::vector<TimedValue> copyEntries();

    double getLengthSamples() const { return lengthSamples; }
    double getLengthMs() const { return lengthMs; }
    float getPendingValue() const { return pendingValue; }
    float getLastValue() const { return lastValue; }

private:
    static uint64_t keyFor(double timeMs);
    static float slope(const TimedValue& a, const TimedValue& b);

    bool isEmpty();
    void upsert(double timeMs, float value);
    void eraseBetween(uint64_t a, uint64_t b);
    void thin();
    static bool extendsRun(float s1, const TimedValue& e1, const TimedValue& ek);

    // Reserved for a whole envelope's length so that recording never allocates; in zero pages,
    // so that a recorder that never records costs no memory.
    std::vector<TimedValue, os::ZeroPageAllocator<TimedValue>> entries;
    uint64_t lastTick = 0;
    uint64_t lastKey = 0;
    double lengthSamples = 0.0;
    double lengthMs = 0.0;
    float lastValue = 0.0f;
    float pendingValue = 0.0f;
    Core::Threads::Lock lock;
};

}  // namespace libFX
