/*
 * Fixes the memory layout and call order through which a host drives a plug-in's audio. A
 * ProcessSetup passed to setupProcessing announces mode, sample size and largest block; then each
 * process call hands over one ProcessData, which points at the host's bus arrays, change lists and
 * events. The host reads and writes these records directly, so field order and sizes are part of
 * the contract.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/IComponent.h"

namespace vst3 {

class IParameterChanges;
class IEventList;
struct ProcessContext;

// One bit per speaker.
using SpeakerArrangement = uint64_t;
// Bits 0 and 1 set, so two speakers and two channels.
constexpr SpeakerArrangement kSpeakerArrStereo = 0x3;

enum SymbolicSampleSizes : int32_t { kSample32 = 0, kSample64 = 1 };
enum ProcessModes : int32_t { kRealtime = 0, kPrefetch = 1, kOffline = 2 };

// What the host announces before processing starts.
struct ProcessSetup {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    double sampleRate;
};

// The channels of one bus for one block.
struct AudioBusBuffers {
    int32_t numChannels = 0;
    uint64_t silenceFlags = 0;
    // Both pointers share one slot; ProcessData::symbolicSampleSize tells which is meant,
    // channelBuffers32 for kSample32 and channelBuffers64 for kSample64. Reading the other one
    // would take samples at the wrong width.
    union {
        float** channelBuffers32 = nullptr;
        double** channelBuffers64;
    };
};

// Everything of one block: audio per bus, parameter changes, events and the transport.
struct ProcessData {
    int32_t processMode = kRealtime;
    int32_t symbolicSampleSize = kSample32;
    int32_t numSamples = 0;
    int32_t numInputs = 0;
    int32_t numOutputs = 0;
    AudioBusBuffers* inputs = nullptr;
    AudioBusBuffers* outputs = nullptr;
    IParameterChanges* inputParameterChanges = nullptr;
    IParameterChanges* outputParameterChanges = nullptr;
    IEventList* inputEvents = nullptr;
    IEventList* outputEvents = nullptr;
    ProcessContext* processContext = nullptr;
};

static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, sampleRate) == 16);
static_assert(sizeof(AudioBusBuffers) == 24 && offsetof(AudioBusBuffers, silenceFlags) == 8 &&
              offsetof(AudioBusBuffers, channelBuffers32) == 16);
// Five 4-byte words end at 20, padding brings the first pointer to 24, and seven 8-byte pointers
// end at 80. The check therefore holds for 64-bit builds only.
static_assert(sizeof(ProcessData) == 80 && offsetof(ProcessData, inputs) == 24 &&
                  offsetof(ProcessData, inputParameterChanges) == 40 && offsetof(ProcessData, inputEvents) == 56 &&
                  offsetof(ProcessData, processContext) == 72,
              "five words, then seven pointers");

// The audio side of a plug-in: arrangements, set-up and the block call.
class IAudioProcessor : public FUnknown {
public:
    // Hosts call by position in the virtual table, so reordering these methods or inserting one
    // breaks binary compatibility even though it compiles.
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32_t inputCount,
                                       SpeakerArrangement* outputs, int32_t outputCount) = 0;
    virtual tresult getBusArrangement(BusDirection direction, int32_t index, SpeakerArrangement& arrangement) = 0;
    virtual tresult canProcessSampleSize(int32_t symbolicSampleSize) = 0;
    virtual uint32_t getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(bool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32_t getTailSamples() = 0;

    static constexpr FUID iid{0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D};

protected:
    ~IAudioProcessor() = default;
};

}  // namespace vst3
