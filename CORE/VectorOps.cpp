#include "CORE/VectorOps.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/ipp/IppMemory.h"
#include "platform/ipp/IppVectorOps.h"

namespace Core {

using namespace ipp;

// ---------------------------------------------------------------------------------------------
// Allocation, fill and copy

float* vec_alloc(int n) { return ippsMalloc_32f(n); }

float* vec_alloc_zeroed(int n)
{
    float* vector = ippsMalloc_32f(n);
    if (vector)
        vec_zero_sparse(vector, n);
    return vector;
}

int16_t* vec_alloc_int16(int n) { return ippsMalloc_16s(n); }

void vec_free(void* vector) { ippsFree(vector); }

int vec_set(float v, float* dst, int n) { return ippsSet_32f(v, dst, n); }

int vec_zero(float* dst, int n) { return ippsZero_32f(dst, n); }

namespace {

constexpr uintptr_t kPage = 4096;

// Compared against, so the check runs in the C library's vectorised memcmp.
alignas(kPage) const unsigned char kZeroPage[kPage] = {};

bool allZeroBytes(const unsigned char* at, size_t bytes) { return std::memcmp(at, kZeroPage, bytes) == 0; }

}  // namespace

void zero_sparse(void* dst, size_t bytes)
{
    auto* at = static_cast<unsigned char*>(dst);
    unsigned char* const end = at + bytes;
    while (at < end) {
        // Up to the next page boundary; reading an untouched page maps no memory.
        unsigned char* const stop = std::min(end, reinterpret_cast<unsigned char*>(
                                                      (reinterpret_cast<uintptr_t>(at) | (kPage - 1)) + 1));
        if (!allZeroBytes(at, size_t(stop - at)))
            std::memset(at, 0, size_t(stop - at));
        at = stop;
    }
}

int vec_zero_sparse(float* dst, int n)
{
    if (!dst)
        return -8;
    if (n < 1)
        return -6;
    zero_sparse(dst, size_t(n) * sizeof(float));
    return 0;
}

int vec_zero_int16(int16_t* dst, int n) { return ippsZero_16s(dst, n); }

int vec_copy(const float* src, float* dst, int n) { return ippsCopy_32f(src, dst, n); }

int vec_copy_int16(const int16_t* src, int16_t* dst, int n) { return ippsCopy_16s(src, dst, n); }

// ---------------------------------------------------------------------------------------------
// Element-wise arithmetic

int vec_mul_const(const float* src, float k, float* dst, int n) { return ippsMulC_32f(src, k, dst, n); }

int vec_add_const(float k, const float* src, float* dst, int n) { return ippsAddC_32f(src, k, dst, n); }

int vec_add(const float* a, const float* b, float* dst, int n) { return ippsAdd_32f(a, b, dst, n); }

// The layer subtracts its first source from its second.
int vec_sub(const float* a, const float* b, float* dst, int n) { return ippsSub_32f(b, a, dst, n); }

int vec_mul(const float* a, const float* b, float* dst, int n) { return ippsMul_32f(a, b, dst, n); }

// ---------------------------------------------------------------------------------------------
// Reductions

namespace {

// The layer writes nothing for an empty vector; callers then read a defined 0.
template <typename T>
void zeroOutputsOfEmpty(int n, T* first, T* second = nullptr)
{
    if (n >= 1)
        return;
    if (first)
        *first = 0;
    if (second)
        *second = 0;
}

}  // namespace

int vec_sum(const float* src, int n, float* out)
{
    zeroOutputsOfEmpty(n, out);
    return ippsSum_32f(src, n, out, ippAlgHintFast);
}

int vec_min_max(const float* src, int n, float* outMin, float* outMax)
{
    zeroOutputsOfEmpty(n, outMin, outMax);
    return ippsMinMax_32f(src, n, outMin, outMax);
}

int vec_norm(const float* src, int n, float* out)
{
    zeroOutputsOfEmpty(n, out);
    return ippsMax_32f(src, n, out);
}

namespace {

// Both peak readings start from the extremes; `pick` turns them into the reported value.
template <typename Pick>
int peak_of_extremes(const float* src, int n, float* out, Pick pick)
{
    if (!out)
        return ippStsNullPtrErr;
    zeroOutputsOfEmpty(n, out);
    float lo = 0.0f;
    float hi = 0.0f;
    const int status = ippsMinMax_32f(src, n, &lo, &hi);
    if (status == ippStsNoErr)
        *out = pick(lo, hi);
    return status;
}

}  // namespace

int vec_max_abs(const float* src, int n, float* out)
{
    return peak_of_extremes(src, n, out, [](float lo, float hi) { return std::max(std::fabs(lo), std::fabs(hi)); });
}

int vec_max_abs_float(const float* src, int n, float* out)
{
    return peak_of_extremes(src, n, out, [](float lo, float hi) { return std::fabs(lo) > std::fabs(hi) ? lo : hi; });
}

int vec_max_abs_int16(const int16_t* src, int n, int16_t* out)
{
    if (!out)
        return ippStsNullPtrErr;
    zeroOutputsOfEmpty(n, out);
    int16_t lo = 0;
    int16_t hi = 0;
    const int status = ippsMinMax_16s(src, n, &lo, &hi);
    if (status == ippStsNoErr) {
        const int peak = std::max(std::abs(static_cast<int>(lo)), std::abs(static_cast<int>(hi)));
        *out = static_cast<int16_t>(std::min(peak, 32767));
    }
    return status;
}

// ---------------------------------------------------------------------------------------------
// Loops of our own

void vec_normalize(const float* src, float* dst, int n, bool guard, float* outScale)
{
    if (n <= 0)
        return;
    float peak = 0.0f;
    vec_max_abs(src, n, &peak);
    float scale = 1.0f / peak;
    if (guard && static_cast<double>(peak) < 1e-10)
        scale = 1.0f;
    if (scale == 1.0f)
        ippsCopy_32f(src, dst, n);
    else
        ippsMulC_32f(src, scale, dst, n);
    if (outScale)
        *outScale = scale;
}

void vec_add_product_const(const float* src, float k, float* dst, int n)
{
    if (k == 0.0f)
        return;
    for (int i = 0; i < n; ++i)
        dst[i] += src[i] * k;
}

void vec_float_to_int16(const float* src, int16_t* dst, unsigned n)
{
    for (unsigned i = 0; i < n; ++i) {
        const double x = static_cast<double>(src[i] * 32768.0f);
        if (x < -32767.0)
            dst[i] = -32767;
        else if (x > 32767.0)
            dst[i] = 32767;
        else if (x == x)
            dst[i] = static_cast<int16_t>(x);
        else
            dst[i] = 0;  // NaN has no integer value
    }
}

void vec_int16_to_float(const int16_t* src, float* dst, int n)
{
    // The single-precision value nearest to 1/32767.
    constexpr float kScale = std::bit_cast<float>(0x38000100u);
    for (int i = 0; i < n; ++i)
        dst[i] = static_cast<float>(src[i]) * kScale;
}

void vec_resample_linear(const float* src, int srcLength, float* dst, int dstLength)
{
    if (srcLength < 0 || dstLength <= 0)
        return;
    if (srcLength == dstLength) {
        vec_copy(src, dst, dstLength);
        return;
    }
    if (srcLength == 0) {
        vec_zero(dst, dstLength);
        return;
    }
    const double step = static_cast<double>(static_cast<float>(srcLength) / static_cast<float>(dstLength));
    double pos = 0.0;
    for (int j = 0; j < dstLength; ++j) {
        // Rounding of the step can carry a very long output past the source's end.
        const int i = std::min(static_cast<int>(pos), srcLength - 1);
        const float f = static_cast<float>(pos - i);
        const float lo = src[i];
        const float hi = i + 1 < srcLength ? src[i + 1] : lo;
        dst[j] = lo + f * (hi - lo);
        pos += step;
    }
}

void vec_resample_sinc(const float* src, int srcLength, float* dst, int dstLength, int halfWidth)
{
    if (srcLength < 0 || dstLength <= 0)
        return;
    if (srcLength == dstLength) {
        vec_copy(src, dst, dstLength);
        return;
    }
    if (halfWidth == 0) {
        vec_resample_linear(src, srcLength, dst, dstLength);
        return;
    }
    constexpr double kPi = std::numbers::pi;
    const float ratio = static_cast<float>(srcLength) / static_cast<float>(dstLength);
    float m = std::fabs(ratio);
    if (m == 0.0f)
        m = 1e-25f;
    // The cut-off drops below the source's Nyquist rate when the output is shorter.
    const float u = static_cast<float>(kPi) * std::min(1.0f, 1.0f / m);
    const float t = static_cast<float>(kPi / halfWidth);
    double pos = 0.0;
    for (int j = 0; j < dstLength; ++j) {
        int i = static_cast<int>(pos);
        float f = static_cast<float>(pos - i);
        if (f >= 1.0f) {
            const float whole = std::trunc(f);
            i += static_cast<int>(whole);
            f -= whole;
        }
        if (f == 0.0f)
            f = 1e-25f;  // keeps the centre tap off a division by zero
        float sum = 0.0f;
        for (int k = -halfWidth; k <= halfWidth; ++k) {
            const int index = i + k;
            if (index < 0 || index >= srcLength)
                continue;
            const float x = static_cast<float>(k) - f;
            const float w = static_cast<float>(0.5 + 0.5 * static_cast<double>(std::cos(t * x)));
            const double h = static_cast<double>(std::sin(u * x)) / (kPi * x);
            sum += static_cast<float>(w * h) * src[index];
        }
        dst[j] = sum;
        pos += ratio;
    }
}

void vec_fill_ramp(float* dst, float start, float end, int n)
{
    if (n <= 0)
        return;
    const float step = (end - start) / static_cast<float>(n);
    float value = start;
    for (int i = 0; i < n; ++i) {
        dst[i] = value;
        value += step;
    }
}

void vec_ramp(float* dst, float start, float end, int n)
{
    if (n <= 0)
        return;
    const float step = (end - start) / static_cast<float>(n);
    float value = start;
    for (int i = 0; i < n; ++i) {
        dst[i] *= value;
        value += step;
    }
}

void vec_reverse(const float* src, float* dst, int n)
{
    // Moved as 32-bit words so that every bit pattern, NaN payloads included, survives.
    auto word = [](const float* p) {
        uint32_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    auto store = [](float* p, uint32_t w) { std::memcpy(p, &w, sizeof w); };
    if (src == dst) {
        for (int i = 0; i < n / 2; ++i) {
            const uint32_t a = word(dst + i);
            const uint32_t b = word(dst + n - 1 - i);
            store(dst + i, b);
            store(dst + n - 1 - i, a);
        }
        return;
    }
    for (int i = 0; i < n; ++i)
        store(dst + n - 1 - i, word(src + i));
}

}  // namespace Core
