#pragma once

#include <bitset>
#include <cstdint>
#include <cstring>

#include "source/engine/voices/voice_t.h"

// A fixed list of up to 80 voice pointers, moved with block copies. The slot after the last
// voice is always null, a full list included, so the render step can walk to the first null.
struct VoiceList {
    static constexpr uint64_t kCapacity = 80;

    voice_t* items[kCapacity + 1] = {};
    uint64_t capacity = kCapacity;
    uint64_t count = 0;

    void clear()
    {
        std::memset(items, 0, sizeof(items));
        count = 0;
    }

    // Dropped when the list is full.
    void append(voice_t* voice)
    {
        if (count < capacity)
            items[count++] = voice;
    }

    voice_t* takeFront()
    {
        if (count == 0)
            return nullptr;
        voice_t* front = items[0];
        removeAt(0);
        return front;
    }

    void removeAt(uint64_t position)
    {
        if (position >= count)
            return;
        std::memmove(&items[position], &items[position + 1], sizeof(voice_t*) * (count - position - 1));
        items[--count] = nullptr;
    }

    // Removes the first entry that is the voice; false when it is not held.
    bool remove(const voice_t* voice)
    {
        const int64_t position = find(voice);
        if (position < 0)
            return false;
        removeAt(static_cast<uint64_t>(position));
        return true;
    }

    int64_t find(const voice_t* voice) const
    {
        for (uint64_t i = 0; i < count; ++i)
            if (items[i] == voice)
                return static_cast<int64_t>(i);
        return -1;
    }

    bool containsPosition(int32_t poolPosition) const
    {
        for (uint64_t i = 0; i < count; ++i)
            if (items[i]->poolPosition == poolPosition)
                return true;
        return false;
    }
};

// The pool positions a list holds, taken once, for many questions in a row: a voice steal asks
// it for every voice in its scope, where containsPosition would walk the list each time.
class VoicePositionSet {
public:
    explicit VoicePositionSet(const VoiceList& list) : list_(list)
    {
        for (uint64_t i = 0; i < list.count; ++i) {
            const int32_t position = list.items[i]->poolPosition;
            if (position >= 0 && position < int32_t(kPositions))
                positions_.set(size_t(position));
            else
                outsideHeld_ = true;
        }
    }

    bool contains(int32_t position) const
    {
        if (position >= 0 && position < int32_t(kPositions))
            return positions_.test(size_t(position));
        return outsideHeld_ && list_.containsPosition(position);
    }

private:
    static constexpr uint64_t kPositions = 128;
    const VoiceList& list_;
    std::bitset<kPositions> positions_;
    bool outsideHeld_ = false;
};
