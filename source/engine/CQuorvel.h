#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/IPluginBase.h"
#include "framework/OstraCallback.h"
#include "lib/CMerrabelEditor.h"

// The plug-in core: one per instance, created by the framework's factory for every wrapper.
// For now it renders silence and keeps its state blob; the engine joins it as it lands.
class CQuorvel : public Ostra::IPluginBase {
public:
    static constexpr int32_t kNumOutputPairs = 17;
    static constexpr int32_t kEditorWidth = 1200;
    static constexpr int32_t kEditorHeight = 800;

    explicit CQuorvel(Ostra::OstraCallback* callback);
    ~CQuorvel() override;

    void process(Ostra::IProcessContext* context) override;
    void parameterChanged(Ostra::IPluginParameter* parameter) override;
    int32_t getNumParameters() override { return 0; }
    Ostra::IPluginParameter* getParameter(int32_t /*index*/) override { return nullptr; }
    void setSampleRate(double sampleRate) override { hostSampleRate_ = sampleRate; }
    void setBlockSize(int32_t frames) override { hostBlockSize_ = frames; }
    int32_t getChunk(void** data) override;
    void setChunk(const void* data, int32_t size) override;
    void beginSetChunk() override;
    void endSetChunk() override;
    void setBypass(bool /*bypass*/) override {}
    void reset() override {}
    Ostra::IPluginEditor* getEditor() override { return editor_.get(); }
    int32_t getLatency() override { return 0; }
    int32_t reserved15() override { return 36000; }
    void processMidi(Ostra::MidiList& events) override;
    int32_t reserved17() override { return 0; }
    bool getOutputName(int32_t channel, Core::IString* name) override;

    double getHostSampleRate() const { return hostSampleRate_; }
    int32_t getHostBlockSize() const { return hostBlockSize_; }

private:
    Ostra::OstraCallback* callback_;
    std::unique_ptr<Merra::CMerrabelEditor> editor_;
    double hostSampleRate_ = 44100.0;
    int32_t hostBlockSize_ = 1024;
    std::mutex stateLock_;
    std::vector<uint8_t> stateBlob_;
    std::vector<uint8_t> handedOutBlob_;  // what the last getChunk returned
};
