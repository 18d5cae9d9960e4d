#pragma once

// Complex single-precision FFT of the vector layer, in the call shape of the library it stands in
// for: size query, set-up record built inside caller memory, in-place forward transform with a
// caller's work buffer, and complex magnitudes. Runs on FFTW3; plans are made once per order for
// the whole process under the planner lock, on initialisation only, so a transform never plans.

#include <cstdint>

#include "platform/ipp/IppFFT.h"

namespace ipp {

struct Ipp32fc {
    float re;
    float im;
};

struct IppsFFTSpec_C_32fc;

// Sizes in bytes of the set-up record, the initialisation buffer and the work buffer.
IppStatus ippsFFTGetSize_C_32fc(int order, int flag, IppHintFFT hint, int* pSpecSize, int* pSpecBufferSize,
                                int* pBufferSize);
// Builds the set-up record inside pMemSpec and points *ppFFTSpec at it; pMemInit may be null.
IppStatus ippsFFTInit_C_32fc(IppsFFTSpec_C_32fc** ppFFTSpec, int order, int flag, IppHintFFT hint,
                             uint8_t* pMemSpec, uint8_t* pMemInit);
// N complex values transformed in place; pBuffer must hold the work size.
IppStatus ippsFFTFwd_CToC_32fc_I(Ipp32fc* pSrcDst, const IppsFFTSpec_C_32fc* pFFTSpec, uint8_t* pBuffer);
// pDst[i] = |pSrc[i]|.
IppStatus ippsMagnitude_32fc(const Ipp32fc* pSrc, float* pDst, int len);

}  // namespace ipp
