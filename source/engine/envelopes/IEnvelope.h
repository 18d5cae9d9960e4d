#pragma once

#include <cstdint>

class CBasicModule;

// The per-voice envelope interface of the analogue and the modulation envelopes. Voices are pool
// positions 0..79; offsets are sample offsets within the current block.
class IEnvelope {
public:
    // Renders the voice for the block (at most once per block) and returns its level; raw asks
    // envelopes that shape their output for the plain level.
    virtual float tickVoice(int32_t voice, int32_t frames, bool raw) = 0;
    // As tickVoice; with a buffer pair, the first buffer gets the level from the first sample
    // that is not delayed on and the second is multiplied by it.
    virtual void processVoice(int32_t voice, float** buffers, int32_t frames, bool raw) = 0;
    virtual bool isIdle(int32_t voice) = 0;
    virtual void noteOn(int32_t voice, int32_t offset) = 0;
    virtual void noteOff(int32_t voice, int32_t offset) = 0;
    virtual void unusedOperation() {}
    virtual void onParameterChanged(int32_t index) = 0;
    // The level the voice shows at its note start.
    virtual float getStartLevel(int32_t voice) = 0;
    // The block counter value of the voice's last rendering.
    virtual uint64_t getVoiceStamp(int32_t voice) = 0;
    // The level after the voice's last rendering.
    virtual float getLevel(int32_t voice, bool raw) = 0;
    virtual CBasicModule* asModule() = 0;

protected:
    ~IEnvelope() = default;
};
