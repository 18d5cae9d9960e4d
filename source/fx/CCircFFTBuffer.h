#pragma once

#include <cstdint>

// A ring of past input spectra of one size. The entry of age a was written a pushes before the
// newest one; age 0 is the newest.
class CCircFFTBuffer {
public:
    CCircFFTBuffer() = default;
    virtual ~CCircFFTBuffer();
    CCircFFTBuffer(const CCircFFTBuffer&) = delete;
    CCircFFTBuffer& operator=(const CCircFFTBuffer&) = delete;

    // count entries of size floats, zeroed. False when memory runs out or a count is below 1; the
    // ring is then empty.
    bool allocate(int32_t count, int32_t size);
    void release();
    void clear();

    // Copies size floats from source into the entry after the newest, which becomes the newest.
    void push(const float* source);
    // For age 0: pushes source and returns the new newest entry; otherwise the entry of that age.
    float* pushOrGet(const float* source, int32_t age);
    // Null on an empty ring. Ages are taken modulo the count.
    float* get(int32_t age) const;

    int32_t getCount() const { return m_Count; }
    int32_t getEntrySize() const { return m_EntrySize; }

private:
    float* m_Storage = nullptr;
    int32_t m_EntrySize = 0;
    int32_t m_Newest = 0;
    int32_t m_Count = 0;
};
