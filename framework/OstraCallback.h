#pragma once

#include <cstdint>

#include "framework/MidiRecord.h"

namespace Ostra {

// What the core and its modules call on the host wrapper; every wrapper derives from it.
// Host indexes below 0 belong to parameters no host sees and are ignored by every wrapper.
class OstraCallback {
public:
    enum WrapperKind : int32_t {
        kNoWrapper = 0,
        kWrapperVST2 = 1,
        kWrapperVST3 = 2,
        kWrapperAAX = 5,
    };

    // Callers pass text buffers of at least kHostTextCapacity bytes; a copy holds at most
    // kHostTextCapacity - 1 bytes and the terminator.
    static constexpr int32_t kHostTextCapacity = 256;

    virtual ~OstraCallback() = default;
    virtual void reserved0() {}
    virtual void hostIdle() {}
    virtual int32_t sendMidiEvent(MidiRecord* /*record*/) { return 0; }
    virtual int32_t getHostVendor(char* /*text*/) { return 0; }
    virtual int32_t getHostProduct(char* /*text*/) { return 0; }
    virtual int32_t getHostVersion() { return -1; }
    virtual int32_t updateDisplay() { return 0; }
    virtual int32_t ioChanged() { return 0; }
    virtual int32_t setNumInputPairs(int32_t /*pairs*/) { return 0; }
    virtual int32_t setNumOutputPairs(int32_t /*pairs*/) { return 0; }
    virtual int32_t setLatency(int32_t /*frames*/) { return 0; }
    virtual int32_t beginEdit(int32_t /*hostIndex*/) { return 0; }
    virtual int32_t endEdit(int32_t /*hostIndex*/) { return 0; }
    virtual void automate(int32_t /*hostIndex*/, float /*normalized*/) {}
    virtual float getHostTempo() { return 10.0f; }
    virtual int32_t resizeWindow(int32_t /*width*/, int32_t /*height*/) { return 0; }
    virtual int32_t getWrapperKind() { return kNoWrapper; }
    virtual void parametersChanged() {}
};

// Copies a host text into a caller's buffer of kHostTextCapacity bytes, cut to fit.
void copyHostText(char* destination, const char* source);

}  // namespace Ostra
