/*
 * Gives each channel an allocation of its own and rebuilds them all on every resize, so neither
 * old samples nor old channel pointers survive one, not even one that fails.
 */
#include "source/fx/CNChannelBuffer.h"

#include <cstddef>
#include <new>

#include "CORE/VectorOps.h"

CNChannelBuffer::~CNChannelBuffer() { release(); }

bool CNChannelBuffer::resize(int32_t length, int32_t channels)
{
    release();
    if (length < 1 || channels < 1)
        return false;
    // The array starts out with null pointers, so the release after a failed channel meets no
    // stray address.
    m_Channels = new (std::nothrow) float*[size_t(channels)]();
    if (!m_Channels)
        return false;
    m_ChannelCount = channels;
    m_Length = length;
    for (int32_t c = 0; c < channels; ++c) {
        m_Channels[c] = Core::vec_alloc_zeroed(length);
        if (!m_Channels[c]) {
            release();
            return false;
        }
    }
    return true;
}

void CNChannelBuffer::clear()
{
    if (!m_Channels)
        return;
    for (int32_t c = 0; c < m_ChannelCount; ++c)
        Core::vec_zero(m_Channels[c], m_Length);
}

void CNChannelBuffer::release()
{
    if (m_Channels) {
        for (int32_t c = 0; c < m_ChannelCount; ++c)
            Core::vec_free(m_Channels[c]);
        delete[] m_Channels;
    }
    m_Channels = nullptr;
    m_ChannelCount = 0;
    m_Length = 0;
}
