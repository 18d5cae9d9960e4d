#pragma once

#include <cstdint>

namespace libFX {

// Base of the library's stereo effect blocks: the calls an insert effect forwards to its block,
// and a silence tracker that tells when a block's tail has died away.
class CFXBase {
public:
    virtual ~CFXBase() = default;

    // Two channel pointers each, left then right; the double's meaning belongs to the block.
    virtual void process(float** input, float** output, int32_t frames, double value);
    virtual void setSampleRate(float rate) { m_SampleRate = rate; }
    virtual float getSampleRate() { return m_SampleRate; }
    virtual void setTempo(float bpm) { m_Tempo = bpm; }
    virtual float getTempo() { return m_Tempo; }
    // The value comes in the unit of the owning effect's parameter row.
    virtual void setParameter(int32_t id, float value);
    virtual int32_t reset();
    // Counts consecutive silent frames of the output pair (both samples within +-1e-10).
    virtual void trackSilence(float** output, int32_t frames);
    virtual void setTailLength(int32_t frames) { m_TailLength = frames; }
    virtual bool isTailRunning() { return m_SilenceCounter < m_TailLength; }
    virtual int32_t resetTail();
    // Non-zero: the block passes its input through unchanged.
    virtual void setMode(uint8_t flag) { m_Mode = flag; }
    virtual uint8_t getMode() { return m_Mode; }
    virtual void setMaxBlockSize(int32_t frames) { m_MaxBlockSize = frames; }

protected:
    // For the blocks' process: copies input to output and returns true while the mode flag is set.
    bool passThroughWhenBypassed(float** input, float** output, int32_t frames) const;

    uint8_t m_Mode = 0;
    float m_Tempo = 120.0f;
    float m_SampleRate = 44100.0f;
    int32_t m_TailLength = 0;
    int32_t m_SilenceCounter = 0;
    int32_t m_MaxBlockSize = 512;
};

}  // namespace libFX
