#pragma once

// Arithmetic and reductions of the vector layer (its memory primitives are in IppMemory.h):
// plain loops the compiler vectorises, in the argument order and with the status codes of the
// library they stand in for. A null pointer gives ippStsNullPtrErr and a count below 1
// ippStsSizeErr; on either nothing is written. Element-wise operations accept a destination
// that is one of their sources.

#include "platform/ipp/IppMemory.h"

namespace ipp {

// Accuracy hint of the reductions; the loops here ignore it.
enum IppHintAlgorithm { ippAlgHintNone = 0, ippAlgHintFast = 1, ippAlgHintAccurate = 2 };

IppStatus ippsSet_32f(float val, float* pDst, int len);

// pDst = pSrc * val, pDst = pSrc + val.
IppStatus ippsMulC_32f(const float* pSrc, float val, float* pDst, int len);
IppStatus ippsAddC_32f(const float* pSrc, float val, float* pDst, int len);
// pDst = pSrc1 + pSrc2, pDst = pSrc2 - pSrc1 (the first source is subtracted from the second),
// pDst = pSrc1 * pSrc2.
IppStatus ippsAdd_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len);
IppStatus ippsSub_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len);
IppStatus ippsMul_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len);

IppStatus ippsSum_32f(const float* pSrc, int len, float* pSum, IppHintAlgorithm hint);
IppStatus ippsMinMax_32f(const float* pSrc, int len, float* pMin, float* pMax);
IppStatus ippsMax_32f(const float* pSrc, int len, float* pMax);
// pSrcDst += pSrc, element by element.
IppStatus ippsAdd_32f_I(const float* pSrc, float* pSrcDst, int len);
// The largest magnitude: {-3, 2} gives 3.
// Bin-by-bin product of two spectra in the FFT's Pack layout: element 0 as real numbers, the pairs
// (1, 2), (3, 4), ... as complex numbers and, when len is even, the last element as real numbers.
IppStatus ippsMulPack_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len);
IppStatus ippsMaxAbs_32f(const float* pSrc, int len, float* pMaxAbs);
IppStatus ippsMinMax_16s(const int16_t* pSrc, int len, int16_t* pMin, int16_t* pMax);

}  // namespace ipp
