#pragma once

#include <cstdint>

#include "platform/vst2/VstBinaryInterface.h"

class AEffEditor;

// The plug-in side of a VST2 instance: owns the effect record that the host holds, routes the
// host's dispatcher calls to virtual operations and offers the basic calls back to the host.
// Every entry the host reaches catches what the plug-in throws and answers 0.
class AudioEffect {
public:
    AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    virtual ~AudioEffect();
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    AEffect* getAeffect() { return &cEffect; }

    // Host opcodes of the first interface generation; effClose deletes the object.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}

    virtual void setProgram(int32_t program) { curProgram = program; }
    virtual int32_t getProgram() { return curProgram; }
    virtual void setProgramName(char* /*name*/) {}
    virtual void getProgramName(char* name) { name[0] = 0; }

    // Normalised values 0..1; texts are written into the host's buffers.
    virtual void setParameter(int32_t /*index*/, float /*value*/) {}
    virtual float getParameter(int32_t /*index*/) { return 0.0f; }
    virtual void getParameterLabel(int32_t /*index*/, char* label) { label[0] = 0; }
    virtual void getParameterDisplay(int32_t /*index*/, char* text) { text[0] = 0; }
    virtual void getParameterName(int32_t /*index*/, char* text) { text[0] = 0; }
    // Sets the value, then tells the host (automation recording).
    virtual void setParameterAutomated(int32_t index, float value);

    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32_t frames) { blockSize = frames; }
    float getSampleRate() const { return sampleRate; }
    int32_t getBlockSize() const { return blockSize; }

    // The blob stays owned by the plug-in until the next call.
    virtual int32_t getChunk(void** /*data*/, bool /*isPreset*/) { return 0; }
    virtual int32_t setChunk(void* /*data*/, int32_t /*size*/, bool /*isPreset*/) { return 0; }

    virtual void processReplacing(float** inputs, float** outputs, int32_t frames) = 0;
    // Only called when canDoubleReplacing(true) was announced; the default writes silence.
    virtual void processDoubleReplacing(double** inputs, double** outputs, int32_t frames);

    virtual AEffEditor* getEditor() { return editor; }
    // Not owned; sets or clears the has-editor flag of the record.
    void setEditor(AEffEditor* newEditor);

    // Set-up of the effect record.
    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void setNumInputs(int32_t inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(int32_t outputs) { cEffect.numOutputs = outputs; }
    void setInitialDelay(int32_t frames) { cEffect.initialDelay = frames; }
    void canProcessReplacing(bool state) { setFlag(effFlagsCanReplacing, state); }
    void canDoubleReplacing(bool state) { setFlag(effFlagsCanDoubleReplacing, state); }
    void programsAreChunks(bool state) { setFlag(effFlagsProgramChunks, state); }
    void setEffectVersion(int32_t version) { cEffect.version = version; }

    // Calls to the host.
    int32_t getMasterVersion();
    int32_t getCurrentUniqueId();
    void masterIdle();

protected:
    // One host call; 0 when the host gave no callback.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    void setFlag(int32_t flag, bool state);

    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;
    int32_t numPrograms;
    int32_t numParams;
    int32_t curProgram = 0;
    AEffect cEffect;
};
