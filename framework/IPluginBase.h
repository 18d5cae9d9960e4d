#pragma once

#include <cstdint>

#include "CORE/CString.h"
#include "framework/IPluginEditor.h"
#include "framework/IPluginParameter.h"
#include "framework/IProcessContext.h"
#include "framework/MidiRecord.h"

namespace Ostra {

// What every host wrapper calls on the plug-in core.
class IPluginBase {
public:
    virtual ~IPluginBase() = default;
    virtual void process(IProcessContext* context) = 0;
    virtual void parameterChanged(IPluginParameter* parameter) = 0;
    virtual int32_t getNumParameters() = 0;
    virtual IPluginParameter* getParameter(int32_t index) = 0;
    virtual void setSampleRate(double sampleRate) = 0;
    virtual void setBlockSize(int32_t frames) = 0;
    // The blob stays owned by the core until the next call.
    virtual int32_t getChunk(void** data) = 0;
    virtual void setChunk(const void* data, int32_t size) = 0;
    virtual void beginSetChunk() = 0;
    virtual void endSetChunk() = 0;
    virtual void setBypass(bool bypass) = 0;
    virtual void reset() = 0;
    virtual IPluginEditor* getEditor() = 0;
    virtual int32_t getLatency() = 0;
    virtual int32_t reserved15() = 0;
    // The block's MIDI, before process of the same block; valid only during the call.
    virtual void processMidi(MidiList& events) = 0;
    virtual int32_t reserved17() = 0;
    virtual bool getOutputName(int32_t channel, Core::IString* name) = 0;
};

}  // namespace Ostra
