#pragma once

// A pattern arpeggiator on its own: no core, a processing lock of the rig's own, and a listener
// that records what the arpeggiator tells the dispatcher and answers a beat position the test
// sets.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CORE/Lock.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/arpeggiator/IArpPlaybackListener.h"
#include "support/CallRecord.h"
#include "support/engine/RecordingArpListener.h"

namespace enginetest {

// Collects the arpeggiators' trace lines while it lives.
class ArpTraceCapture {
public:
    ArpTraceCapture();
    ~ArpTraceCapture();
    ArpTraceCapture(const ArpTraceCapture&) = delete;
    ArpTraceCapture& operator=(const ArpTraceCapture&) = delete;
    std::vector<std::string> lines;
};

// Records the arpeggiator's calls into its pattern's playback.
class RecordingArpPlayback final : public IArpPlaybackListener {
public:
    void playbackCalled(const char* operation, int32_t a, int32_t b) override { record.record(operation, a, b); }
    testsupport::CallRecord record;
};

struct PatternArpeggiatorRig {
    // Speed 1/16 at 120 BPM, as the dispatcher leaves a new one.
    explicit PatternArpeggiatorRig(int32_t index = 0);
    ~PatternArpeggiatorRig();
    PatternArpeggiatorRig(const PatternArpeggiatorRig&) = delete;
    PatternArpeggiatorRig& operator=(const PatternArpeggiatorRig&) = delete;

    // Presses (or releases) and runs one sub-block per call of process.
    int32_t press(int32_t note, float velocity = 1.0f, int32_t frameOffset = 0)
    {
        return arp->noteOn(note, velocity, frameOffset);
    }
    void release(int32_t note, int32_t frameOffset = 0) { arp->noteOff(note, frameOffset); }
    // Processes frames in sub-blocks of at most 64, as the dispatcher does.
    void run(int32_t frames);
    // Sets the normalised value of parameter i to the plain value and applies it.
    void setPlain(int32_t i, float plain);
    int32_t playbackCount(const char* operation) const;
    // The first number of the latest such call, -1 for none.
    int32_t lastPlaybackArgument(const char* operation) const;

    Core::Threads::Lock coreLock;
    RecordingArpListener listener;
    ArpTraceCapture trace;
    RecordingArpPlayback playback;
    std::unique_ptr<CPatternArpeggiator> arp;
};

}  // namespace enginetest
