#pragma once

#include <algorithm>
#include <cstdint>

// A grain window as the granular sample view draws it: 2,048 values written one by one.
class CGrainShapeTable {
public:
    static constexpr int32_t kSize = 2048;

    void clear() { written_ = 0; }
    // Values beyond the size are dropped.
    void append(float value)
    {
        if (written_ < kSize)
            values_[written_++] = value;
    }
    bool isFilled() const { return written_ >= kSize; }
    int32_t writtenCount() const { return written_; }
    // Entry int(x x 2047); x outside 0..1 reads the nearest end.
    float valueAt(float x) const
    {
        const float scaled = x * static_cast<float>(kSize - 1);
        const int32_t i = scaled > 0.0f ? std::min(static_cast<int32_t>(std::min(scaled, float(kSize - 1))), kSize - 1) : 0;
        return values_[i];
    }

private:
    float values_[kSize] = {};
    int32_t written_ = 0;
};
