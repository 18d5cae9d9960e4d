/*
 * A plain-data record that describes the host's transport for one processing block, filled outside
 * this code and read by the processor. The state word carries both the transport conditions and
 * the bits telling which optional fields hold a value, so a reader tests state first and then
 * touches the field. Hosts write this memory directly, which makes order, types and padding part
 * of the contract.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace vst3 {

struct Chord {
    uint8_t keyNote;
    uint8_t rootNote;
    int16_t chordMask;
};

struct FrameRate {
    uint32_t framesPerSecond;
    uint32_t flags;
};

// The host's transport for one block. Fields without their valid bit set are not to be read.
struct ProcessContext {
    enum StatesAndFlags : uint32_t {
        // These three bits are conditions, not validity marks; the names ending in Valid guard
        // fields.
        kPlaying = 1u << 1,
        kCycleActive = 1u << 2,
        kRecording = 1u << 3,
        kSystemTimeValid = 1u << 8,
        kProjectTimeMusicValid = 1u << 9,
        kTempoValid = 1u << 10,
        kBarPositionValid = 1u << 11,
        kCycleValid = 1u << 12,
        kTimeSigValid = 1u << 13,
        kSmpteValid = 1u << 14,
        kClockValid = 1u << 15,
        kContTimeValid = 1u << 17,
        kChordValid = 1u << 18,
    };

    uint32_t state = 0;
    double sampleRate = 0.0;
    int64_t projectTimeSamples = 0;
    int64_t systemTime = 0;  // nanoseconds
    int64_t continousTimeSamples = 0;
    double projectTimeMusic = 0.0;  // quarter notes
    double barPositionMusic = 0.0;
    double cycleStartMusic = 0.0;
    double cycleEndMusic = 0.0;
    double tempo = 0.0;  // beats per minute
    int32_t timeSigNumerator = 0;
    int32_t timeSigDenominator = 0;
    Chord chord{};
    int32_t smpteOffsetSubframes = 0;
    FrameRate frameRate{};
    int32_t samplesToNextClock = 0;
};

// The four bytes of state are followed by four of padding so that sampleRate lands on 8, and
// samplesToNextClock ends at 108, padded to 112. A field inserted or resized stops the build here.
static_assert(sizeof(ProcessContext) == 112 && offsetof(ProcessContext, sampleRate) == 8 &&
                  offsetof(ProcessContext, projectTimeMusic) == 40 && offsetof(ProcessContext, tempo) == 72 &&
                  offsetof(ProcessContext, timeSigNumerator) == 80 && offsetof(ProcessContext, chord) == 88 &&
                  offsetof(ProcessContext, frameRate) == 96 && offsetof(ProcessContext, samplesToNextClock) == 104,
              "the transport record of the published layout");

}  // namespace vst3
