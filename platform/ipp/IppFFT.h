#pragma once

// Real FFT of the vector layer, in the call shape of the library it stands in for: the caller
// asks for three buffer sizes, allocates them, initialises a set-up record in the first, and
// then transforms with the set-up record and a work buffer of its own. Forward output and
// inverse input are in the packed CCS form: bins 0..N/2 as (real, imaginary) pairs, N + 2
// floats, DC and Nyquist with imaginary 0; or in the Pack form of exactly N floats: DC, then
// (real, imaginary) of bins 1..N/2 - 1, then Nyquist, leaving out the two imaginary zeros.
//
// Runs on FFTW3 in single precision. Plans are made once per order and direction for the whole
// process, under one lock, on initialisation (never inside a transform). A transform only reads
// the shared plan and works in the caller's buffers, so threads may transform at the same time
// with set-up records and work buffers of their own.

#include <cstdint>

#include "platform/ipp/IppMemory.h"

namespace ipp {

constexpr IppStatus ippStsMemAllocErr = -9;
constexpr IppStatus ippStsContextMatchErr = -13;
constexpr IppStatus ippStsFftOrderErr = -15;

// Scaling flags: which direction is divided by N.
constexpr int IPP_FFT_DIV_FWD_BY_N = 1;
constexpr int IPP_FFT_DIV_INV_BY_N = 2;
constexpr int IPP_FFT_DIV_BY_SQRTN = 4;
constexpr int IPP_FFT_NODIV_BY_ANY = 8;

enum IppHintFFT { ippFFTHintNone = 0, ippFFTHintFast = 1, ippFFTHintAccurate = 2 };

// Orders 1..20 (2..1,048,576 points).
constexpr int kMaxFFTOrder = 20;

struct IppsFFTSpec_R_32f;

uint8_t* ippsMalloc_8u(int length);

// Sizes in bytes of the set-up record, the initialisation buffer and the work buffer.
IppStatus ippsFFTGetSize_R_32f(int order, int flag, IppHintFFT hint, int* pSpecSize, int* pSpecBufferSize,
                               int* pBufferSize);
// Builds the set-up record inside pMemSpec (at least the set-up record size) and points *ppFFTSpec
// at it; the initialisation buffer may be null. Makes the shared plans of the order when missing.
IppStatus ippsFFTInit_R_32f(IppsFFTSpec_R_32f** ppFFTSpec, int order, int flag, IppHintFFT hint, uint8_t* pMemSpec,
                            uint8_t* pMemInit);
// N real samples to N + 2 CCS floats; pBuffer must hold the work size.
IppStatus ippsFFTFwd_RToCCS_32f(const float* pSrc, float* pDst, const IppsFFTSpec_R_32f* pFFTSpec, uint8_t* pBuffer);
// N + 2 CCS floats to N real samples; the source is left unchanged.
IppStatus ippsFFTInv_CCSToR_32f(const float* pSrc, float* pDst, const IppsFFTSpec_R_32f* pFFTSpec, uint8_t* pBuffer);
// N real samples to N Pack floats, and back; the source is left unchanged.
IppStatus ippsFFTFwd_RToPack_32f(const float* pSrc, float* pDst, const IppsFFTSpec_R_32f* pFFTSpec, uint8_t* pBuffer);
IppStatus ippsFFTInv_PackToR_32f(const float* pSrc, float* pDst, const IppsFFTSpec_R_32f* pFFTSpec, uint8_t* pBuffer);

}  // namespace ipp
