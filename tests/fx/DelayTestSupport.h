/*
 * Builds stereo test signals, feeds them block by block to a processor and measures single
 * channels of the result. render starts from a silent output of the input's length, so frames the
 * processor leaves unwritten read as zero. Both channels of a pair must be equally long, since the
 * left one sets the frame count.
 */
#pragma once

// Signals, a block driver and measures shared by the tests of the delay engine and delay block.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace delaytest {

struct Pair {
    std::vector<float> left, right;
};

inline Pair silence(size_t frames) { return {std::vector<float>(frames), std::vector<float>(frames)}; }

// at must lie below frames, as the writes are not range-checked.
inline Pair clicks(size_t frames, float left, float right, size_t at = 0)
{
    Pair p = silence(frames);
    p.left[at] = left;
    p.right[at] = right;
    return p;
}

inline Pair constant(size_t frames, float left, float right)
{
    return {std::vector<float>(frames, left), std::vector<float>(frames, right)};
}

// Runs `process(in, out, frames)` over the input in blocks of at most `block` frames.
template <typename Process>
Pair render(Process&& process, const Pair& input, size_t block)
{
    Pair out = silence(input.left.size());
    // block must be above 0, or at never moves on. 1000 frames in blocks of 512 run as 512 and
    // 488.
    for (size_t at = 0; at < input.left.size(); at += block) {
        const auto frames = int32_t(std::min(block, input.left.size() - at));
        // process must only read in: the const is cast away just to fit its signature.
        float* in[2] = {const_cast<float*>(input.left.data() + at), const_cast<float*>(input.right.data() + at)};
        float* dst[2] = {out.left.data() + at, out.right.data() + at};
        process(in, dst, frames);
    }
    return out;
}

// Gives 0 for an empty signal; on a tie the first frame wins.
inline size_t loudest(const std::vector<float>& s)
{
    size_t best = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (std::fabs(s[i]) > std::fabs(s[best]))
            best = i;
    return best;
}

inline float loudestExcept(const std::vector<float>& s, size_t skip)
{
    float worst = 0.0f;
    for (size_t i = 0; i < s.size(); ++i)
        if (i != skip)
            worst = std::max(worst, std::fabs(s[i]));
    return worst;
}

inline float largestDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float worst = 0.0f;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

}  // namespace delaytest
