#pragma once

#include <cstdint>

namespace Ostra {

// One host block as the core's process operation sees it.
class IProcessContext {
public:
    virtual float** getOutputs() = 0;
    virtual float** getInputs() = 0;
    virtual float** getSidechainInputs() = 0;
    virtual bool hasSidechain() = 0;
    virtual int32_t getNumInputPairs() = 0;
    virtual int32_t getNumOutputPairs() = 0;
    virtual int32_t getNumFrames() = 0;
    virtual float getTempo() = 0;
    virtual bool isPlaying() = 0;
    virtual double getSamplePosition() = 0;
    virtual double getPpqPosition() = 0;

protected:
    ~IProcessContext() = default;
};

// Lives on the wrapper's stack for one block; the wrapper fills the transport fields.
class CProcessContext final : public IProcessContext {
public:
    CProcessContext(float** inputs, int32_t inputChannelCount, float** outputs,
                    int32_t outputChannelCount, float** sidechain, int32_t frames);

    float** getOutputs() override { return outputs; }
    float** getInputs() override { return inputs; }
    float** getSidechainInputs() override { return sidechain; }
    bool hasSidechain() override { return sidechain != nullptr; }
    int32_t getNumInputPairs() override { return inputPairs; }
    int32_t getNumOutputPairs() override { return outputPairs; }
    int32_t getNumFrames() override { return frames; }
    float getTempo() override { return tempo; }
    bool isPlaying() override { return playing != 0; }
    double getSamplePosition() override { return samplePosition; }
    double getPpqPosition() override { return ppqPosition; }

    float** inputs;
    float** outputs;
    float** sidechain;
    int32_t inputPairs;
    int32_t outputPairs;
    int32_t frames;
    float tempo = 100.0f;
    uint8_t playing = 1;
    double samplePosition = 0.0;
    double ppqPosition = 0.0;
};

}  // namespace Ostra
