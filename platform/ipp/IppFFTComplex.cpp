/*
 * Runs a complex FFT on a copy in the caller's work buffer, then writes the scaled result back
 * over the input. Callers ask for the sizes, build the record, then transform. The record only
 * borrows its plan, which a table of one plan per order keeps for the process. That table is
 * filled under the planner lock, while a transform takes no lock.
 */
#include "platform/ipp/IppFFTComplex.h"

#include <fftw3.h>

#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/ipp/FFTPlanner.h"

namespace ipp {

struct IppsFFTSpec_C_32fc {
    uint32_t magic;
    int order;
    int length;
    int flag;
    fftwf_plan forward;
};

namespace {

constexpr uint32_t kSpecMagic = 0x43464654u;  // "CFFT"

// In-place forward plans on an aligned array; transforms run them on the work buffer, which is
// aligned the same way, so a caller's array of any alignment is accepted.
fftwf_plan forwardPlan(int order)
{
    // Indexed by the order itself, so slot 0 stays null. A slot left null by a failure is tried
    // again on the next call.
    static std::array<fftwf_plan, kMaxFFTOrder + 1> plans{};
    const std::unique_lock<std::mutex> guard = lockFFTPlanner();
    if (!plans[order]) {
        const int length = 1 << order;
        float* data = ippsMalloc_32f(2 * length);
        if (data) {
            auto* complex = reinterpret_cast<fftwf_complex*>(data);
            // The same array in and out makes this an in-place plan, and FFTW requires later
            // arrays to match both that and the alignment.
            plans[order] = fftwf_plan_dft_1d(length, complex, complex, FFTW_FORWARD, FFTW_ESTIMATE);
        }
        ippsFree(data);
    }
    return plans[order];
}

size_t complexBytes(int length) { return static_cast<size_t>(length) * sizeof(Ipp32fc); }

uint8_t* alignedWork(uint8_t* buffer)
{
    const auto address = reinterpret_cast<uintptr_t>(buffer);
    // Moves forward by at most kVectorAlignment - 1 bytes, which the extra kVectorAlignment in the
    // reported work size covers.
    const uintptr_t aligned = (address + kVectorAlignment - 1) / kVectorAlignment * kVectorAlignment;
    return buffer + (aligned - address);
}

}  // namespace

// Order 10 means 1024 values of 8 bytes, so the work size is 8192 bytes plus the alignment slack.
IppStatus ippsFFTGetSize_C_32fc(int order, int flag, IppHintFFT hint, int* pSpecSize, int* pSpecBufferSize,
                                int* pBufferSize)
{
    (void)flag;
    (void)hint;
    if (!pSpecSize || !pSpecBufferSize || !pBufferSize)
        return ippStsNullPtrErr;
    if (order < 1 || order > kMaxFFTOrder)
        return ippStsFftOrderErr;
    *pSpecSize = static_cast<int>(sizeof(IppsFFTSpec_C_32fc));
    *pSpecBufferSize = 0;
    *pBufferSize = static_cast<int>(complexBytes(1 << order) + kVectorAlignment);
    return ippStsNoErr;
}

IppStatus ippsFFTInit_C_32fc(IppsFFTSpec_C_32fc** ppFFTSpec, int order, int flag, IppHintFFT hint,
                             uint8_t* pMemSpec, uint8_t* pMemInit)
{
    (void)hint;
    (void)pMemInit;
    if (!ppFFTSpec || !pMemSpec)
        return ippStsNullPtrErr;
    if (order < 1 || order > kMaxFFTOrder)
        return ippStsFftOrderErr;
    fftwf_plan plan = forwardPlan(order);
    if (!plan)
        return ippStsMemAllocErr;
    *ppFFTSpec = new (pMemSpec) IppsFFTSpec_C_32fc{kSpecMagic, order, 1 << order, flag, plan};
    return ippStsNoErr;
}

IppStatus ippsFFTFwd_CToC_32fc_I(Ipp32fc* pSrcDst, const IppsFFTSpec_C_32fc* pFFTSpec, uint8_t* pBuffer)
{
    if (!pSrcDst || !pBuffer)
        return ippStsNullPtrErr;
    // The tag differs from the real transform's, so a record built there is refused here.
    if (!pFFTSpec || pFFTSpec->magic != kSpecMagic || !pFFTSpec->forward)
        return ippStsContextMatchErr;
    const int length = pFFTSpec->length;
    auto* work = reinterpret_cast<float*>(alignedWork(pBuffer));
    std::memcpy(work, pSrcDst, complexBytes(length));
    auto* complex = reinterpret_cast<fftwf_complex*>(work);
    fftwf_execute_dft(pFFTSpec->forward, complex, complex);
    // Divide-by-N wins if both flags are set; for 16 points the factor is 1/16, or 1/4 with the
    // square-root flag alone.
    float factor = 1.0f;
    if (pFFTSpec->flag & IPP_FFT_DIV_FWD_BY_N)
        factor = 1.0f / static_cast<float>(length);
    else if (pFFTSpec->flag & IPP_FFT_DIV_BY_SQRTN)
        factor = 1.0f / std::sqrt(static_cast<float>(length));
    auto* out = reinterpret_cast<float*>(pSrcDst);
    for (int i = 0; i < 2 * length; ++i)
        out[i] = work[i] * factor;
    return ippStsNoErr;
}

IppStatus ippsMagnitude_32fc(const Ipp32fc* pSrc, float* pDst, int len)
{
    if (!pSrc || !pDst)
        return ippStsNullPtrErr;
    if (len < 1)
        return ippStsSizeErr;
    // hypot avoids overflow from squaring large parts; (3, 4) gives 5.
    for (int i = 0; i < len; ++i)
        pDst[i] = std::hypot(pSrc[i].re, pSrc[i].im);
    return ippStsNoErr;
}

}  // namespace ipp
