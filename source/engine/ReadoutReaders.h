#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

// Who reads one of the render's display readouts: the render fills a readout only while some view
// reads it. A count of readers, and the number of times the count rose from none ("openings"),
// so that a reader never takes what was published before it came as what the render does now.
// Readers come and go on any thread without a lock; the render reads the counts without waiting.
class ReadoutReaders {
public:
    void add()
    {
        if (count_.fetch_add(1, std::memory_order_acq_rel) == 0)
            openings_.fetch_add(1, std::memory_order_acq_rel);
    }
    void remove() { count_.fetch_sub(1, std::memory_order_acq_rel); }

    bool anyReader() const { return count_.load(std::memory_order_acquire) > 0; }

    // The writer's side: the opening seen before it filled the record, told once it is out.
    uint32_t opening() const { return openings_.load(std::memory_order_acquire); }
    void publishedFor(uint32_t opening) { publishedOpening_.store(opening, std::memory_order_release); }

    // Whether the record was published since its readers last came; before any reader came, what
    // was published at all counts.
    bool publishedForTheseReaders() const
    {
        return publishedOpening_.load(std::memory_order_acquire) == openings_.load(std::memory_order_acquire);
    }

private:
    std::atomic<int32_t> count_{0};
    std::atomic<uint32_t> openings_{0};
    std::atomic<uint32_t> publishedOpening_{0};
};

// A view's hold on one readout: while it lives the render publishes that readout. A copy holds
// the same readout again, for the views' copies. Empty (holding nothing) when made without
// readers, for a view with no engine.
class ReadoutReader {
public:
    ReadoutReader() = default;
    explicit ReadoutReader(ReadoutReaders& readers) : readers_(&readers) { readers_->add(); }
    ReadoutReader(ReadoutReader&& other) noexcept : readers_(std::exchange(other.readers_, nullptr)) {}
    ReadoutReader& operator=(ReadoutReader&& other) noexcept
    {
        if (this != &other) {
            release();
            readers_ = std::exchange(other.readers_, nullptr);
        }
        return *this;
    }
    ReadoutReader(const ReadoutReader& other) : readers_(other.readers_)
    {
        if (readers_)
            readers_->add();
    }
    ReadoutReader& operator=(const ReadoutReader& other)
    {
        if (this != &other)
            *this = ReadoutReader(other);
        return *this;
    }
    ~ReadoutReader() { release(); }

    bool holds() const { return readers_ != nullptr; }

private:
    void release()
    {
        if (readers_)
            readers_->remove();
        readers_ = nullptr;
    }

    ReadoutReaders* readers_ = nullptr;
};
