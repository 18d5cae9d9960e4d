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
    // The next record, made of the arguments with its texts in the store's pool (a leading
    // CQuorvelParam::FromText tag picks that constructor); null when full.
    template <typename... Arguments>
    CQuorvelParam* add(Arguments&&... arguments)
    {
        return emplace(texts_, std::forward<Arguments>(arguments)...);
    }
    template <typename... Arguments>
    CQuorvelParam* add(CQuorvelParam::FromText tag, Arguments&&... arguments)
    {
        return emplace(tag, texts_, std::forward<Arguments>(arguments)...);
    }

    int32_t size() const { return size_; }
    // 0 <= i < size().
    CQuorvelParam* operator[](int32_t i) const { return std::launder(reinterpret_cast<CQuorvelParam*>(records_ + i)); }

private:
    template <typename... Arguments>
    CQuorvelParam* emplace(Arguments&&... arguments)
    {
        if (size_ >= capacity_)
            return nullptr;
        CQuorvelParam* parameter = new (records_ + size_) CQuorvelParam(std::forward<Arguments>(arguments)...);
        ++size_;
        return parameter;
    }

    struct alignas(CQuorvelParam) Record {
        std::byte bytes[sizeof(CQuorvelParam)];
    };
    Record* records_ = nullptr;
    int32_t size_ = 0;
    int32_t capacity_ = 0;
    ParamTextPool texts_;
};
