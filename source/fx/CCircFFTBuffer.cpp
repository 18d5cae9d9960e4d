/*
 * Stores spectra in one contiguous block and moves an index instead of the data, so a push costs
 * one copy however long the history is. A count of 0 marks the empty ring, and the access methods
 * test it before they divide by it.
 */
#include "source/fx/CCircFFTBuffer.h"

#include <limits>

#include "CORE/VectorOps.h"

CCircFFTBuffer::~CCircFFTBuffer() { release(); }

bool CCircFFTBuffer::allocate(int32_t count, int32_t size)
{
    release();
    // The product is formed in 64 bits, so the 32-bit product below cannot overflow.
    if (count < 1 || size < 1 || int64_t(count) * size > std::numeric_limits<int32_t>::max())
        return false;
    m_Storage = Core::vec_alloc_zeroed(count * size);
    if (!m_Storage)
        return false;
    m_Count = count;
    m_EntrySize = size;
    m_Newest = 0;
    return true;
}

void CCircFFTBuffer::release()
{
    Core::vec_free(m_Storage);
    m_Storage = nullptr;
    m_Count = 0;
    m_Newest = 0;
}

void CCircFFTBuffer::clear()
{
    // The newest index stays where it is; with every entry zero it makes no difference.
    if (m_Storage)
        Core::vec_zero(m_Storage, m_Count * m_EntrySize);
}

void CCircFFTBuffer::push(const float* source)
{
    if (m_Count == 0)
        return;
    m_Newest = (m_Newest + 1) % m_Count;
    Core::vec_copy(source, m_Storage + int64_t(m_Newest) * m_EntrySize, m_EntrySize);
}

float* CCircFFTBuffer::pushOrGet(const float* source, int32_t age)
{
    if (m_Count == 0)
        return nullptr;
    if (age == 0)
        push(source);
    return get(age);
}

float* CCircFFTBuffer::get(int32_t age) const
{
    if (m_Count == 0)
        return nullptr;
    // The first remainder may be negative, so the count is added and the remainder taken again:
    // with 4 entries, age -1 becomes 3 and age 5 becomes 1. With newest at 1, age 3 then reads
    // entry (1 - 3 + 4) % 4 = 2.
    const int32_t wrapped = ((age % m_Count) + m_Count) % m_Count;
    return m_Storage + int64_t((m_Newest - wrapped + m_Count) % m_Count) * m_EntrySize;
}
