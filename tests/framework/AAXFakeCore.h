/*
 * A value change travels from a parameter through the one shared listener to automate on the host
 * callback, and calls from the wrapper are stored in vectors for the test to read. Both process
 * and processMidi also append to one list of calls, which shows their order relative to each
 * other. The chunk functions share a single blob, so what setChunk stores is what getChunk returns
 * next. The callback is a raw pointer and must stay valid while parameters can change.
 */
#pragma once

// A plug-in core for the AAX wrapper tests, installed through the factory seam: named
// parameters that report their changes back through the host callback as the product core
// does, and a record of what the wrapper handed it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/IPluginBase.h"
#include "framework/OstraCallback.h"
#include "framework/ParameterProperty.h"
#include "lib/CMerrabelEditor.h"

// A parameter that remembers the origin of every host value.
class AAXRecordingParameter : public Ostra::ParameterProperty {
public:
    // The origin is stored before the base call, so it is already in the list if the change sets
    // off a listener.
    void setNormalized(double normalized, int32_t origin) override
    {
        origins.push_back(origin);
        Ostra::ParameterProperty::setNormalized(normalized, origin);
    }
    std::vector<int32_t> origins;
};

class AAXFakeEditor : public Merra::CMerrabelEditor {
public:
    AAXFakeEditor() : CMerrabelEditor(nullptr) { setEditorSize(640, 480); }
    int32_t setOpenMode(int32_t mode) override
    {
        openModes.push_back(mode);
        return 1;
    }
    void open(void* parent) override
    {
        ++opens;
        CMerrabelEditor::open(parent);
    }
    std::vector<int32_t> openModes;
    int opens = 0;
};

class AAXFakeCore : public Ostra::IPluginBase {
public:
    struct ParameterSpec {
        std::string internalName;
        bool automatable = true;
        float value = 0.0f;
    };

    // Holds the block's scalar values and the channel pointers, not the samples. The pointers
    // serve to compare addresses; the audio behind them may have changed or gone by the time a
    // test looks.
    struct ProcessSnapshot {
        int32_t frames, inputPairs, outputPairs;
        float tempo;
        bool playing, hasSidechain;
        double samplePosition, ppqPosition;
        std::vector<float*> inputs, outputs;
        float* sidechain[2];
    };

    // The vector gets its full size here and this class does not resize it later, so pointers from
    // getParameter stay valid.
    AAXFakeCore(Ostra::OstraCallback* callback_, const std::vector<ParameterSpec>& specs)
        : callback(callback_), parameters(specs.size()), listener(this)
    {
        for (size_t i = 0; i < specs.size(); ++i) {
            parameters[i].setInternalName(specs[i].internalName.c_str());
            parameters[i].setName(specs[i].internalName.c_str());
            parameters[i].setAutomatable(specs[i].automatable);
            // The value is set before the listener is attached, so the initial value is not
            // reported to the host as a change.
            parameters[i].setValue(specs[i].value);
            parameters[i].addListener(&listener, false);
        }
    }
    ~AAXFakeCore() override
    {
        // The listener is declared after the parameters and is therefore destroyed first. Removing
        // it here keeps a parameter from holding a pointer to a dead listener.
        for (AAXRecordingParameter& parameter : parameters)
            parameter.removeListener(&listener);
    }

    void process(Ostra::IProcessContext* context) override
    {
        calls.push_back("process");
        // The braces fill the members in declaration order, so a field added to the struct needs
        // its place here too.
        ProcessSnapshot snapshot{context->getNumFrames(), context->getNumInputPairs(), context->getNumOutputPairs(),
                                 context->getTempo(), context->isPlaying(), context->hasSidechain(),
                                 context->getSamplePosition(), context->getPpqPosition(), {}, {}, {nullptr, nullptr}};
        // The context counts pairs but lists single channels: 2 pairs give the pointers 0 to 3.
        for (int32_t c = 0; c < 2 * snapshot.inputPairs; ++c)
            snapshot.inputs.push_back(context->getInputs()[c]);
        for (int32_t c = 0; c < 2 * snapshot.outputPairs; ++c)
            snapshot.outputs.push_back(context->getOutputs()[c]);
        // Without a side chain both pointers stay null, and the context's side-chain array is not
        // touched.
        if (context->hasSidechain()) {
            snapshot.sidechain[0] = context->getSidechainInputs()[0];
            snapshot.sidechain[1] = context->getSidechainInputs()[1];
        }
        processed.push_back(snapshot);
        // Every sample says where it belongs: channel and frame.
        for (size_t c = 0; c < snapshot.outputs.size(); ++c)
            for (int32_t frame = 0; frame < snapshot.frames; ++frame)
                snapshot.outputs[c][frame] = marker(static_cast<int32_t>(c), frame);
    }
    // Channel 2, frame 37 gives 20037.5. Values are unique as long as a block has at most 10000
    // frames, and the half keeps channel 0, frame 0 apart from silence.
    static float marker(int32_t channel, int32_t frame) { return float(channel * 10000 + frame) + 0.5f; }

    void parameterChanged(Ostra::IPluginParameter*) override {}
    int32_t getNumParameters() override { return static_cast<int32_t>(parameters.size()); }
    // The index must be from 0 to getNumParameters() - 1.
    Ostra::IPluginParameter* getParameter(int32_t index) override { return &parameters[static_cast<size_t>(index)]; }
    void setSampleRate(double rate) override { sampleRates.push_back(rate); }
    void setBlockSize(int32_t frames) override { blockSizes.push_back(frames); }
    // The pointer leads into the blob itself and holds until the next setChunk. An empty blob
    // gives null and size 0.
    int32_t getChunk(void** data) override
    {
        *data = blob.empty() ? nullptr : blob.data();
        return static_cast<int32_t>(blob.size());
    }
    void setChunk(const void* data, int32_t size) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // The bytes are copied, so the caller's buffer is not needed after the call.
        blob.assign(bytes, bytes + size);
        ++chunksSet;
    }
    void beginSetChunk() override {}
    void endSetChunk() override {}
    void setBypass(bool bypass) override { bypassCalls.push_back(bypass); }
    void reset() override {}
    Ostra::IPluginEditor* getEditor() override { return &editor; }
    int32_t getLatency() override { return 0; }
    int32_t reserved15() override { return 36000; }
    void processMidi(Ostra::MidiList& events) override
    {
        calls.push_back("midi");
        midiBatches.push_back(events);
    }
    int32_t reserved17() override { return 0; }
    bool getOutputName(int32_t, Core::IString*) override { return false; }

    AAXRecordingParameter& parameter(size_t index) { return parameters[index]; }

    Ostra::OstraCallback* callback;
    std::vector<AAXRecordingParameter> parameters;
    AAXFakeEditor editor;
    // The zero in second place exposes code that treats the chunk as a C string, which would keep
    // just the first byte.
    std::vector<uint8_t> blob = {7, 0, 255, 3, 9};
    int chunksSet = 0;
    std::vector<double> sampleRates;
    std::vector<int32_t> blockSizes;
    std::vector<bool> bypassCalls;
    std::vector<std::string> calls;
    std::vector<ProcessSnapshot> processed;
    std::vector<Ostra::MidiList> midiBatches;

private:
    // Reports every change to the host, as the product core does.
    struct Listener : Ostra::ParameterChangeListener {
        explicit Listener(AAXFakeCore* core_) : core(core_) {}
        void parameterChanged(Ostra::ParameterProperty* property) override
        {
            // A negative index means the parameter has no place in the host's list, so there is
            // nothing to report it under.
            if (property->hostIndex >= 0)
                core->callback->automate(property->hostIndex, static_cast<float>(property->getNormalized()));
        }
        AAXFakeCore* core;
    };
    Listener listener;
};
