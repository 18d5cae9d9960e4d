#pragma once

// A block driver shared by the tests of the mono-to-stereo units, which take one input and write
// a left and a right output.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace monotostereotest {

struct PairRender {
    std::vector<float> left, right;
};

// Runs `unit.process(input, output, frames)` over the input in blocks of at most `block` frames.
template <typename Unit>
PairRender runMonoToStereo(Unit& unit, const std::vector<float>& input, size_t block = 64)
{
    PairRender out{std::vector<float>(input.size()), std::vector<float>(input.size())};
    for (size_t at = 0; at < input.size(); at += block) {
        float* output[2] = {out.left.data() + at, out.right.data() + at};
        unit.process(input.data() + at, output, int32_t(std::min(block, input.size() - at)));
    }
    return out;
}

}  // namespace monotostereotest
