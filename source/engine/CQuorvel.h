#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "CORE/Lock.h"
#include "framework/IPluginBase.h"
#include "framework/OstraCallback.h"
#include "lib/CMerrabelEditor.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"

class CModuleDispatcher;
class CModuleKeeper;

// The plug-in core: one per instance, created by the framework's factory for every wrapper.
// It builds the engine hub with its modules and voices, but renders silence and keeps its
// state blob until the rendering and the preset tree join it.
class CQuorvel : public Ostra::IPluginBase {
public:
    static constexpr int32_t kNumOutputPairs = 17;
    static constexpr int32_t kEditorWidth = 1200;
    static constexpr int32_t kEditorHeight = 800;
    static constexpr int32_t kUndoSteps = 20;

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

    // Serialises the audio cycle against changes from other threads; re-entrant.
    Core::Threads::Lock* getProcessingLock() { return &locks_.processing; }
    // Held while an oscillator parameter is applied.
    Core::Threads::Lock* getOscillatorParameterLock() { return &locks_.oscillatorParameter; }
    // Held while tables or samples the engine reads are replaced and while voice memory is freed.
    Core::Threads::Lock* getCoreLock() { return &locks_.core; }
    float getTempo() const { return tempo_; }
    // The A tuning over 440 Hz.
    float getTuningFactor() const { return 1.0f; }
    CQuorvelPreset* getPresetHolder() { return &presetHolder_; }
    CUndoManager* getUndoManager() { return &undoManager_; }
    CModuleDispatcher* getDispatcher() { return dispatcher_.get(); }
    CModuleKeeper* getModuleKeeper();
    // Counts the rendered sub-blocks; every engine module keeps a pointer to it.
    uint64_t* getSubBlockCounter() { return &subBlockCounter_; }

private:
    // Created before and destroyed after everything that uses them.
    struct LockPair {
        LockPair();
        ~LockPair();
        Core::Threads::Lock processing;
        Core::Threads::Lock oscillatorParameter;
        Core::Threads::Lock core;
    };

    LockPair locks_;
    CQuorvelPreset presetHolder_;
    uint64_t subBlockCounter_ = 0;
    CUndoManager undoManager_;
    std::unique_ptr<CModuleDispatcher> dispatcher_;
    Ostra::OstraCallback* callback_;
    std::unique_ptr<Merra::CMerrabelEditor> editor_;
    float tempo_ = 120.0f;  // beats per minute
    double hostSampleRate_ = 44100.0;
    int32_t hostBlockSize_ = 1024;
    std::mutex stateLock_;
    std::vector<uint8_t> stateBlob_;
    std::vector<uint8_t> handedOutBlob_;  // what the last getChunk returned
};
