#pragma once

#include <atomic>

namespace Core {

// A single setting that one thread writes while another reads it whole (an editor's menu and
// the render, the render and a display): every access is one relaxed atomic access, so neither
// side sees a torn value and a reader may see the old one for a block. Copies read and write
// the value the same way, so records that hold it stay copyable.
template <typename T>
class RelaxedAtomic {
public:
    RelaxedAtomic(T value = T{}) : value_(value) {}
    RelaxedAtomic(const RelaxedAtomic& other) : value_(other.load()) {}
    RelaxedAtomic& operator=(const RelaxedAtomic& other)
    {
        store(other.load());
        return *this;
    }
    RelaxedAtomic& operator=(T value)
    {
        store(value);
        return *this;
    }

    operator T() const { return load(); }
    T load() const { return value_.load(std::memory_order_relaxed); }
    void store(T value) { value_.store(value, std::memory_order_relaxed); }

private:
    std::atomic<T> value_;
};

}  // namespace Core
