#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/OsLoadedModule.h"
#include "platform/vst2/VstBinaryInterface.h"

namespace quorvelhost {

// Where the song is at the start of a block, as the host reports it to the plug-in.
struct TransportState {
    double samplePosition = 0.0;
    double ppqPosition = 0.0;
    double barStartPosition = 0.0;
    double tempo = 120.0;
    int32_t timeSignatureNumerator = 4;
    int32_t timeSignatureDenominator = 4;
    bool playing = true;
};

// A short MIDI message at a frame of the next block.
struct BlockMidiEvent {
    int32_t deltaFrames = 0;
    uint8_t bytes[3] = {0, 0, 0};
};

// A VST2 host for one plug-in instance: loads the module with dlopen, creates the instance
// through its VST2 entry with this host's callback, and drives it block by block as a Linux
// host does. It also keeps what the plug-in told it (automation, edits, MIDI it sent).
class VstHost {
public:
    struct Automation {
        int32_t index;
        float value;
    };

    static constexpr const char* kVendor = "Brennix";
    static constexpr const char* kProduct = "Quorvel Test Host";
    static constexpr int32_t kVendorVersion = 1000;

    VstHost();
    ~VstHost();
    VstHost(const VstHost&) = delete;
    VstHost& operator=(const VstHost&) = delete;

    // dlopen, the entry point (VSTPluginMain, else MAIN), the record check and effOpen.
    bool load(const std::string& modulePath);
    // effClose (the plug-in frees itself) and dlclose.
    void unload();
    const std::string& getError() const { return error_; }
    AEffect* getEffect() const { return effect_; }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    // A text opcode answered into a zeroed buffer of 256 bytes.
    std::string dispatchText(int32_t opcode, int32_t index = 0);
    intptr_t canDo(const char* text);

    // Sample rate, block size, resume and start of processing; sizes the channel buffers.
    void start(double sampleRate, int32_t blockSize);
    // Stop of processing and suspend.
    void stop();
    bool isRunning() const { return running_; }

    // One block: the events (when there are any), then processReplacing on every output.
    // frames may exceed the announced block size; the buffers grow to it.
    void processBlock(const std::vector<BlockMidiEvent>& events, int32_t frames);
    float* const* outputs() const { return outputPointers_.data(); }
    int32_t outputCount() const { return static_cast<int32_t>(outputPointers_.size()); }

    // State chunk through the effect opcodes (a bank chunk, as hosts save a session).
    bool saveChunk(std::vector<uint8_t>& chunk);
    bool loadChunk(const std::vector<uint8_t>& chunk);

    void setTransport(const TransportState& transport);
    // What the host answers to audioMasterCurrentId (a shell's sub-plug-in to create).
    void setCurrentId(int32_t id) { currentId_ = id; }

    // What the plug-in told the host.
    const std::vector<Automation>& automation() const { return automation_; }
    const std::vector<int32_t>& beginEdits() const { return beginEdits_; }
    const std::vector<int32_t>& endEdits() const { return endEdits_; }
    const std::vector<VstMidiEvent>& midiReceived() const { return midiReceived_; }
    int32_t ioChangedCount() const { return ioChangedCount_; }
    bool wantsMidi() const { return wantsMidi_; }

    static intptr_t hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                 void* ptr, float opt);

private:
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    void receiveEvents(const VstEvents* events);
    void sendEvents(const std::vector<BlockMidiEvent>& events);
    void sizeBuffers(int32_t frames);
    bool fail(const std::string& message);

    os::LoadedModule module_;
    AEffect* effect_ = nullptr;
    std::string error_;
    bool running_ = false;
    double sampleRate_ = 44100.0;
    int32_t blockSize_ = 512;
    int32_t bufferFrames_ = 0;
    int32_t currentId_ = 0;
    TransportState transport_;
    bool transportChanged_ = true;
    VstTimeInfo timeInfo_{};

    std::vector<std::vector<float>> inputBuffers_;
    std::vector<std::vector<float>> outputBuffers_;
    std::vector<float*> inputPointers_;
    std::vector<float*> outputPointers_;
    std::vector<VstMidiEvent> eventStorage_;
    std::vector<intptr_t> eventListStorage_;  // a VstEvents record with room for every pointer

    std::vector<Automation> automation_;
    std::vector<int32_t> beginEdits_;
    std::vector<int32_t> endEdits_;
    std::vector<VstMidiEvent> midiReceived_;
    int32_t ioChangedCount_ = 0;
    bool wantsMidi_ = false;
};

}  // namespace quorvelhost
