#pragma once

// The render side of an AAX host for one component of a recorded effect. Per instance it makes
// the algorithm context the component declares (audio buffers of exactly the declared channels
// and frames, MIDI and transport nodes, private data handed to the effect) and renders all
// instance contexts in one call of the component's process procedure.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "AAXFakeController.h"
#include "platform/aax/AAX_CCollection.h"
#include "platform/aax/AAX_CEffectParameters.h"
#include "platform/aax/AAX_IMIDINode.h"

class AAXRenderDriver {
public:
    class MidiNode : public AAX_IMIDINode {
    public:
        AAX_MidiStream stream;
        AAX_ITransport* transport = nullptr;
        const AAX_MidiStream* GetNodeBuffer() const override { return &stream; }
        AAX_ITransport* GetTransport() const override { return transport; }
    };

    struct Instance {
        // Declared before the effect, which holds on to it.
        AAXFakeController controller;
        std::unique_ptr<AAX_CEffectParameters> effect;
        AAX_Result initResult = kAAX_Success;
        std::vector<std::vector<float>> inputs;
        std::vector<std::vector<float>> outputs;
        std::vector<float*> inputPointers;
        std::vector<float*> outputPointers;
        std::vector<AAX_MidiPacket> midi;  // the next block's MIDI, emptied by render
        MidiNode midiNode;
        MidiNode transportNode;
        int32_t sidechainChannel = 0;
        int32_t frames = 0;
        float sampleRate = 0.0f;
        float bypassPacket = 0.0f;
        std::map<int32_t, std::vector<uint8_t>> privateData;
        // The context: one pointer per field index; tests may change them.
        std::vector<void*> fields;
    };

    AAXRenderDriver(const AAX_SComponentRecord& component, int32_t maxFrames, float sampleRate);

    // Initialises the effect with the instance's controller and hands it the private data.
    Instance& addInstance(std::unique_ptr<AAX_CEffectParameters> effect);
    Instance& addInstance(const AAX_SEffectRecord& effect);

    // Fills every input with a ramp, marks every output, then renders all contexts at once.
    void render(int32_t frames);

    Instance& instance(size_t index) { return *instances_[index]; }
    size_t instanceCount() const { return instances_.size(); }
    int32_t inputChannels() const { return inputChannels_; }
    int32_t outputChannels() const { return outputChannels_; }
    bool hasSidechain() const { return hasSidechain_; }

    static constexpr float kOutputMarker = -123.0f;
    static float inputSample(int32_t channel, int32_t frame) { return float(channel) + float(frame) / 1000.0f; }

private:
    void buildContext(Instance& instance);

    AAX_SComponentRecord component_;
    int32_t maxFrames_;
    float sampleRate_;
    int32_t inputChannels_ = 0;
    int32_t outputChannels_ = 0;
    bool hasSidechain_ = false;
    std::vector<std::unique_ptr<Instance>> instances_;
};
