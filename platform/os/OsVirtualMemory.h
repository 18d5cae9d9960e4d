#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

namespace os {

// A block of zero pages reserved from the system: address space only, until a page is first
// written, so a large cache costs memory only as it fills and filling it never calls the
// allocator. Null when the system refuses. Release with releaseZeroPages and the same size.
void* reserveZeroPages(size_t bytes);
void releaseZeroPages(void* block, size_t bytes);
// Reservations made so far by the whole process: tests of code that must not reserve (the
// audio thread) compare it before and after.
size_t countZeroPageReservations();

// Makes the pages that hold [start, start + bytes) present without changing a byte of them, so
// that a later access takes no page fault: for writing, each page gets memory of its own; for
// reading, a page nothing has written maps the system's shared zero page and costs nothing.
// False, doing nothing, where the system cannot (before Linux 5.14) or the range is not mapped
// as it asks. It takes the address space's lock: never on the audio thread.
enum class PagePopulation { kForReading, kForWriting };
bool populatePages(const void* start, size_t bytes, PagePopulation how);
// Whether populatePages can work here at all.
bool canPopulatePages();

// Hands the whole free pages inside the heap back to the system: blocks freed in the middle of
// the heap (a start-up's temporaries) otherwise stay resident until the heap reuses them. Takes
// the allocator's locks: never on the audio thread.
void returnFreedHeapPages();

// An array of plain records in zero pages: every record starts as zero bytes, and a record
// costs memory only once something writes it. Throws std::bad_alloc when refused.
template <typename T>
class ZeroPageArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "records in zero pages are never constructed or destroyed");

public:
    ZeroPageArray() = default;
    explicit ZeroPageArray(size_t count) : bytes_(count * sizeof(T))
    {
        data_ = static_cast<T*>(reserveZeroPages(bytes_));
        if (!data_)
            throw std::bad_alloc();
    }
    ~ZeroPageArray() { releaseZeroPages(data_, bytes_); }
    ZeroPageArray(const ZeroPageArray&) = delete;
    ZeroPageArray& operator=(const ZeroPageArray&) = delete;
    ZeroPageArray& operator=(ZeroPageArray&& other) noexcept
    {
        if (this != &other) {
            releaseZeroPages(data_, bytes_);
            data_ = other.data_;
            bytes_ = other.bytes_;
            other.data_ = nullptr;
            other.bytes_ = 0;
        }
        return *this;
    }

    T* get() const { return data_; }
    T& operator[](size_t i) const { return data_[i]; }
    size_t bytes() const { return bytes_; }

private:
    T* data_ = nullptr;
    size_t bytes_ = 0;
};

}  // namespace os
