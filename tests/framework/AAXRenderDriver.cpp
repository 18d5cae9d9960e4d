/*
 * Plays the host around a component's process procedure. The constructor derives the channel
 * counts from the component's record; addInstance then allocates buffers, initializes the effect
 * with its fake controller and has buildContext fill a table of pointers into the instance. Each
 * render refreshes the values behind those pointers and passes the tables of all instances to the
 * procedure in one call. Buffers must therefore keep their addresses once the table is built.
 */
#include "AAXRenderDriver.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Looks only at the first process procedure, and gives 0 when the component has none.
int32_t stemProperty(const AAX_SComponentRecord& component, int32_t id)
{
    int32_t value = 0;
    if (!component.processProcs.empty())
        component.processProcs.front().findProperty(id, value);
    return value;
}

// Private blocks start filled with this byte, so bytes that ResetFieldData leaves alone do not
// pass for initialized zeros.
constexpr uint8_t kUnsetPrivateByte = 0xCD;

}  // namespace

AAXRenderDriver::AAXRenderDriver(const AAX_SComponentRecord& component, int32_t maxFrames, float sampleRate)
    : component_(component), maxFrames_(maxFrames), sampleRate_(sampleRate)
{
    inputChannels_ = AAX_StemChannelCount(static_cast<uint32_t>(stemProperty(component, kAAX_Property_InputStemFormat)));
    outputChannels_ = AAX_StemChannelCount(static_cast<uint32_t>(stemProperty(component, kAAX_Property_OutputStemFormat)));
    // Auxiliary stems follow the main output in one flat channel list: a stereo main output with
    // two mono stems gives 4 channels.
    for (const AAX_SStemRecord& stem : component.auxOutputStems)
        outputChannels_ += AAX_StemChannelCount(stem.stemFormat);
    for (const AAX_SFieldRecord& field : component.fields)
        hasSidechain_ = hasSidechain_ || field.kind == AAX_FieldKind::SideChainIn;
}

AAXRenderDriver::Instance& AAXRenderDriver::addInstance(const AAX_SEffectRecord& effect)
{
    EXPECT_NE(effect.createEffectParameters, nullptr);
    return addInstance(std::unique_ptr<AAX_CEffectParameters>(effect.createEffectParameters()));
}

AAXRenderDriver::Instance& AAXRenderDriver::addInstance(std::unique_ptr<AAX_CEffectParameters> effect)
{
    // Each instance is allocated on its own, so returned references and the pointers in its table
    // survive growth of the list.
    instances_.push_back(std::make_unique<Instance>());
    Instance& instance = *instances_.back();
    instance.controller.sampleRate = sampleRate_;
    instance.effect = std::move(effect);
    // The host appends the side-chain channel to the inputs and names its index.
    const int32_t inputs = inputChannels_ + (hasSidechain_ ? 1 : 0);
    instance.inputs.assign(static_cast<size_t>(inputs), std::vector<float>(static_cast<size_t>(maxFrames_)));
    instance.outputs.assign(static_cast<size_t>(outputChannels_), std::vector<float>(static_cast<size_t>(maxFrames_)));
    // Exactly as many pointers as channels, so that a read past them shows.
    instance.inputPointers.reserve(instance.inputs.size());
    instance.outputPointers.reserve(instance.outputs.size());
    for (auto& channel : instance.inputs)
        instance.inputPointers.push_back(channel.data());
    for (auto& channel : instance.outputs)
        instance.outputPointers.push_back(channel.data());
    // The index is that of the channel appended after the normal inputs: with stereo input it is
    // 2. Without a side chain the field holds 0.
    instance.sidechainChannel = hasSidechain_ ? inputChannels_ : 0;
    instance.sampleRate = sampleRate_;
    instance.transportNode.transport = &instance.controller.transportState;
    // The sample rate is set before this so that the effect can already query it, and the context
    // is built after it because that calls ResetFieldData on the effect.
    if (instance.effect)
        instance.initResult = instance.effect->Initialize(&instance.controller);
    buildContext(instance);
    return instance;
}

void AAXRenderDriver::buildContext(Instance& instance)
{
    int32_t fieldCount = 0;
    // The table is sized by the highest index, not by the number of fields. Fields 0, 1 and 4 give
    // 5 slots, and slots 2 and 3 stay null.
    for (const AAX_SFieldRecord& field : component_.fields)
        fieldCount = std::max(fieldCount, field.index + 1);
    instance.fields.assign(static_cast<size_t>(fieldCount), nullptr);
    for (const AAX_SFieldRecord& field : component_.fields) {
        void*& slot = instance.fields[static_cast<size_t>(field.index)];
        switch (field.kind) {
        case AAX_FieldKind::DataInPort:
            slot = &instance.bypassPacket;
            break;
        case AAX_FieldKind::AudioIn:
            // The audio slots hold the channel pointer array itself, while scalar fields hold the
            // address of a member that render can update.
            slot = instance.inputPointers.data();
            break;
        case AAX_FieldKind::AudioOut:
            slot = instance.outputPointers.data();
            break;
        case AAX_FieldKind::SideChainIn:
            slot = &instance.sidechainChannel;
            break;
        case AAX_FieldKind::AudioBufferLength:
            slot = &instance.frames;
            break;
        case AAX_FieldKind::SampleRate:
            slot = &instance.sampleRate;
            break;
        case AAX_FieldKind::MIDINode:
            slot = field.type == kAAX_MIDINode_Transport ? &instance.transportNode : &instance.midiNode;
            break;
        case AAX_FieldKind::PrivateData: {
            // The slot points into this block, so resizing it later would leave the table with a
            // stale address.
            std::vector<uint8_t>& block = instance.privateData[field.index];
            block.assign(field.size, kUnsetPrivateByte);
            if (instance.effect)
                instance.effect->ResetFieldData(field.index, block.data(), field.size);
            slot = block.data();
            break;
        }
        }
    }
}

void AAXRenderDriver::render(int32_t frames)
{
    // A failed assertion returns from render before anything is prepared or called.
    ASSERT_LE(frames, maxFrames_);
    ASSERT_FALSE(component_.processProcs.empty()) << "the component has no process procedure";
    std::vector<void*> contexts;
    for (auto& owned : instances_) {
        Instance& instance = *owned;
        instance.frames = frames;
        // Adding events can move the vector's storage, so count and address are taken afresh for
        // each block.
        instance.midiNode.stream.packetCount = static_cast<uint32_t>(instance.midi.size());
        instance.midiNode.stream.packets = instance.midi.data();
        // The packet list is not emptied, so the latest packet for field 0 wins and keeps its
        // effect in later blocks.
        for (const AAXFakeController::Packet& packet : instance.controller.packets)
            if (packet.field == 0)
                instance.bypassPacket = packet.value;
        for (size_t c = 0; c < instance.inputs.size(); ++c)
            for (int32_t frame = 0; frame < frames; ++frame)
                instance.inputs[c][static_cast<size_t>(frame)] = inputSample(static_cast<int32_t>(c), frame);
        // The whole buffer is marked, not just the requested frames, so a write past the block's
        // end can be seen.
        for (auto& channel : instance.outputs)
            std::fill(channel.begin(), channel.end(), kOutputMarker);
        contexts.push_back(instance.fields.data());
    }
    component_.processProcs.front().proc(contexts.data(), contexts.data() + contexts.size());
    // Events are delivered to one block only; the next render starts without them.
    for (auto& owned : instances_)
        owned->midi.clear();
}
