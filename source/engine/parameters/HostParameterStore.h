#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "source/engine/parameters/CQuorvelParam.h"

// The core's parameters in creation order: their records side by side in one block, their
// texts in a few more, each text where the one before ended. A parameter stays where it was
// made until the store goes.
class HostParameterStore {
public:
    HostParameterStore() = default;
    ~HostParameterStore();
    HostParameterStore(const HostParameterStore&) = delete;
    HostParameterStore& operator=(const HostParameterStore&) = delete;

    // Room for capacity records; made once, before the first add.
    void reserve(int32_t capacity);
    // The next record, made of the arguments (those of a constructor that takes texts()); null
    // when full.
    template <typename... Arguments>
    CQuorvelParam* add(Arguments&&... arguments)
    {
        if (size_ >= capacity_)
            return nullptr;
        CQuorvelParam* parameter = new (records_ + size_) CQuorvelParam(std::forward<Arguments>(arguments)...);
        ++size_;
        return parameter;
    }
    ParamTextPool& texts() { return texts_; }

    int32_t size() const { return size_; }
    // 0 <= i < size().
    CQuorvelParam* operator[](int32_t i) const { return std::launder(reinterpret_cast<CQuorvelParam*>(records_ + i)); }

private:
    struct alignas(CQuorvelParam) Record {
        std::byte bytes[sizeof(CQuorvelParam)];
    };
    Record* records_ = nullptr;
    int32_t size_ = 0;
    int32_t capacity_ = 0;
    ParamTextPool texts_;
};
