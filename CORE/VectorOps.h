#pragma once

// Sample-vector primitives on float and 16-bit arrays: aligned allocation, fill, copy,
// element-wise arithmetic, peaks, normalisation, sample-format conversion, resampling, gain
// ramps and reversal. All are pure functions of their arguments and safe on any thread; none
// allocates except the three allocation functions.
//
// The wrappers that return a status give 0 on success, -8 for a null pointer and -6 for a count
// below 1, and then write nothing (the peak and extreme functions excepted, see below).
// Element-wise operations, vec_normalize included, accept a destination that is one of the
// sources.

#include <cstddef>
#include <cstdint>

namespace Core {

// Aligned to 64 bytes; null for a count below 1, an oversized request or no memory.
// Released only with vec_free.
float* vec_alloc(int n);
float* vec_alloc_zeroed(int n);
int16_t* vec_alloc_int16(int n);
void vec_free(void* vector);

int vec_set(float v, float* dst, int n);
int vec_zero(float* dst, int n);
// As vec_zero, but writes only the memory pages that hold a non-zero byte: pages the system
// handed out zeroed and nobody wrote stay untouched, so they cost no resident memory.
int vec_zero_sparse(float* dst, int n);
// The same on bytes, for records kept in fresh zeroed memory.
void zero_sparse(void* dst, size_t bytes);
// Tags a construction in memory known to hold only zero bytes (fresh pages): a record whose
// cleared state is all zero bytes is then left as it is, neither read nor written. Reading a
// fresh page commits it on some kernels, so clearing by reading first would cost the memory.
struct OnZeroBytes {};
inline constexpr OnZeroBytes onZeroBytes{};
int vec_zero_int16(int16_t* dst, int n);
int vec_copy(const float* src, float* dst, int n);
int vec_copy_int16(const int16_t* src, int16_t* dst, int n);

// dst = src * k; dst = src + k; dst = a + b; dst = a - b; dst = a * b.
int vec_mul_const(const float* src, float k, float* dst, int n);
int vec_add_const(float k, const float* src, float* dst, int n);
int vec_add(const float* a, const float* b, float* dst, int n);
int vec_sub(const float* a, const float* b, float* dst, int n);
int vec_mul(const float* a, const float* b, float* dst, int n);

// Reductions. For an empty vector (n below 1) they store 0 in every non-null out and give -6.
int vec_sum(const float* src, int n, float* out);
int vec_min_max(const float* src, int n, float* outMin, float* outMax);
// The largest element, signed: {-3, -2} gives -2.
int vec_norm(const float* src, int n, float* out);
// Peak magnitude max(|min|, |max|).
int vec_max_abs(const float* src, int n, float* out);
// Whichever of min and max has the larger magnitude, with its sign; max on a tie.
int vec_max_abs_float(const float* src, int n, float* out);
// Peak magnitude of 16-bit samples; a minimum of -32768 reports 32767, the largest that fits.
int vec_max_abs_int16(const int16_t* src, int n, int16_t* out);

// dst = src / peak magnitude. With the guard flag a peak below 1e-10 leaves the samples as they
// are (scale 1); without it a silent vector is scaled by infinity. outScale may be null.
void vec_normalize(const float* src, float* dst, int n, bool guard, float* outScale);

// dst += src * k; with k exactly 0 dst is not touched at all, even where src holds NaN.
void vec_add_product_const(const float* src, float k, float* dst, int n);

// x * 32768, clipped to the symmetric range -32767..32767 and truncated toward zero;
// NaN gives 0.
void vec_float_to_int16(const float* src, int16_t* dst, unsigned n);
// src * (1 / 32767): 32767 gives exactly 1.0.
void vec_int16_to_float(const int16_t* src, float* dst, int n);

// Linear interpolation of srcLength samples onto dstLength; past the last source sample the
// last value holds. An empty source gives silence.
void vec_resample_linear(const float* src, int srcLength, float* dst, int dstLength);
// Hann-windowed sinc with 2a + 1 taps, the cut-off lowered when shrinking. Taps outside the
// source count as silence. Equal lengths copy exactly. A half-width of 0 would make every
// sample NaN, so it falls back to linear interpolation.
void vec_resample_sinc(const float* src, int srcLength, float* dst, int dstLength, int halfWidth);

// dst[i] = start + i * (end - start) / n, by repeated addition; end itself is never reached.
void vec_fill_ramp(float* dst, float start, float end, int n);
// dst[i] *= start + i * (end - start) / n: a linear gain ramp in place.
void vec_ramp(float* dst, float start, float end, int n);

// dst[n - 1 - i] = src[i], bit patterns kept; src == dst reverses in place.
void vec_reverse(const float* src, float* dst, int n);

}  // namespace Core
