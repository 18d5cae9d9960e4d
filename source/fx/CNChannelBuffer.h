#pragma once

#include <cstdint>

// Plain channels of aligned floats for the convolution engine and its impulse loader. Unlike the
// framework's channel buffer it has no lock and counts in 32 bits; its owner serialises access.
class CNChannelBuffer {
public:
    CNChannelBuffer() = default;
    virtual ~CNChannelBuffer();
    CNChannelBuffer(const CNChannelBuffer&) = delete;
    CNChannelBuffer& operator=(const CNChannelBuffer&) = delete;

    // Replaces the channels with zeroed ones of length floats. False when memory runs out or a
    // count is below 1; the buffer is then empty.
    bool resize(int32_t length, int32_t channels);
    void clear();
    void release();

    // Null for a channel the buffer does not have.
    float* channel(int32_t index) const
    {
        return m_Channels && index >= 0 && index < m_ChannelCount ? m_Channels[index] : nullptr;
    }
    int32_t getChannelCount() const { return m_ChannelCount; }
    int32_t getLength() const { return m_Length; }

private:
    float** m_Channels = nullptr;
    int32_t m_ChannelCount = 0;
    int32_t m_Length = 0;
};
