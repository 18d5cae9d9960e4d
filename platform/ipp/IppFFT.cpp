#include "platform/ipp/IppFFT.h"

#include <fftw3.h>

#include <array>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/ipp/FFTPlanner.h"

namespace ipp {

struct IppsFFTSpec_R_32f {
    uint32_t magic;
    int order;
    int length;
    int flag;
    fftwf_plan forward;
    fftwf_plan inverse;
};

namespace {

constexpr uint32_t kSpecMagic = 0x52464654u;  // "RFFT"

struct PlanPair {
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

std::array<PlanPair, kMaxFFTOrder + 1>& sharedPlans()
{
    static std::array<PlanPair, kMaxFFTOrder + 1> plans;
    return plans;
}

size_t realBytes(int length) { return static_cast<size_t>(length) * sizeof(float); }
size_t packedBytes(int length) { return static_cast<size_t>(length + 2) * sizeof(float); }

// Work layout: the real samples, then the packed spectrum, each on the vector boundary, so that
// every transform runs on arrays aligned as the plans' own were.
size_t alignUp(size_t bytes) { return (bytes + kVectorAlignment - 1) / kVectorAlignment * kVectorAlignment; }
size_t workBytes(int length) { return alignUp(realBytes(length)) + alignUp(packedBytes(length)) + kVectorAlignment; }

uint8_t* alignedWork(uint8_t* buffer)
{
    const auto address = reinterpret_cast<uintptr_t>(buffer);
    return buffer + (alignUp(address) - address);
}

// Plans are made with FFTW_ESTIMATE so that making them never runs trial transforms.
PlanPair& plansForOrder(int order)
{
    const std::unique_lock<std::mutex> guard = lockFFTPlanner();
    PlanPair& pair = sharedPlans()[order];
    if (pair.forward && pair.inverse)
        return pair;
    const int length = 1 << order;
    float* real = ippsMalloc_32f(length);
    float* packed = ippsMalloc_32f(length + 2);
    if (real && packed) {
        auto* complex = reinterpret_cast<fftwf_complex*>(packed);
        if (!pair.forward)
            pair.forward = fftwf_plan_dft_r2c_1d(length, real, complex, FFTW_ESTIMATE);
        if (!pair.inverse)
            pair.inverse = fftwf_plan_dft_c2r_1d(length, complex, real, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    }
    ippsFree(real);
    ippsFree(packed);
    return pair;
}

bool validOrder(int order) { return order >= 1 && order <= kMaxFFTOrder; }

bool validSpec(const IppsFFTSpec_R_32f* spec)
{
    return spec && spec->magic == kSpecMagic && spec->forward && spec->inverse;
}

void scale(float* values, int count, float factor)
{
    for (int i = 0; i < count; ++i)
        values[i] *= factor;
}

// The factor of the direction whose divide-by-N flag is given.
float scaleOf(const IppsFFTSpec_R_32f& spec, int divideFlag)
{
    if (spec.flag & divideFlag)
        return 1.0f / static_cast<float>(spec.length);
    if (spec.flag & IPP_FFT_DIV_BY_SQRTN)
        return 1.0f / std::sqrt(static_cast<float>(spec.length));
    return 1.0f;
}

}  // namespace

uint8_t* ippsMalloc_8u(int length)
{
    // Rides on the float allocator, which gives the vector alignment.
    if (length < 1)
        return nullptr;
    return reinterpret_cast<uint8_t*>(ippsMalloc_32f((length + 3) / 4));
}

IppStatus ippsFFTGetSize_R_32f(int order, int flag, IppHintFFT hint, int* pSpecSize, int* pSpecBufferSize,
                               int* pBufferSize)
{
    (void)flag;
    (void)hint;
    if (!pSpecSize || !pSpecBufferSize || !pBufferSize)
        return ippStsNullPtrErr;
    if (!validOrder(order))
        return ippStsFftOrderErr;
    *pSpecSize = static_cast<int>(sizeof(IppsFFTSpec_R_32f));
    *pSpecBufferSize = 0;
    *pBufferSize = static_cast<int>(workBytes(1 << order));
    return ippStsNoErr;
}

IppStatus ippsFFTInit_R_32f(IppsFFTSpec_R_32f** ppFFTSpec, int order, int flag, IppHintFFT hint, uint8_t* pMemSpec,
                            uint8_t* pMemInit)
{
    (void)hint;
    (void)pMemInit;
    if (!ppFFTSpec || !pMemSpec)
        return ippStsNullPtrErr;
    if (!validOrder(order))
        return ippStsFftOrderErr;
    const PlanPair& plans = plansForOrder(order);
    if (!plans.forward || !plans.inverse)
        return ippStsMemAllocErr;
    auto* spec = new (pMemSpec) IppsFFTSpec_R_32f{kSpecMagic, order, 1 << order, flag, plans.forward, plans.inverse};
    *ppFFTSpec = spec;
    return ippStsNoErr;
}

namespace {

struct WorkArrays {
    float* real;
    float* packed;
};

WorkArrays workArraysOf(uint8_t* buffer, int length)
{
    uint8_t* work = alignedWork(buffer);
    return {reinterpret_cast<float*>(work), reinterpret_cast<float*>(work + alignUp(realBytes(length)))};
}

IppStatus checkTransform(const float* pSrc, const float* pDst, const IppsFFTSpec_R_32f* pFFTSpec,
                         const uint8_t* pBuffer)
{
    if (!pSrc || !pDst || !pBuffer)
        return ippStsNullPtrErr;
    return validSpec(pFFTSpec) ? ippStsNoErr : ippStsContextMatchErr;
}

}  // namespace

namespace {

// Transforms pSrc into the CCS spectrum inside the work buffer and returns it there.
float* forwardToWork(const float* pSrc, const IppsFFTSpec_R_32f& spec, uint8_t* pBuffer)
{
    const WorkArrays work = workArraysOf(pBuffer, spec.length);
    std::memcpy(work.real, pSrc, realBytes(spec.length));
    fftwf_execute_dft_r2c(spec.forward, work.real, reinterpret_cast<fftwf_complex*>(work.packed));
    scale(work.packed, spec.length + 2, scaleOf(spec, IPP_FFT_DIV_FWD_BY_N));
    return work.packed;
}

// The inverse of the CCS spectrum the caller has put into the work buffer; returns the samples there.
float* inverseFromWork(const IppsFFTSpec_R_32f& spec, uint8_t* pBuffer)
{
    const WorkArrays work = workArraysOf(pBuffer, spec.length);
    fftwf_execute_dft_c2r(spec.inverse, reinterpret_cast<fftwf_complex*>(work.packed), work.real);
    scale(work.real, spec.length, scaleOf(spec, IPP_FFT_DIV_INV_BY_N));
    return work.real;
}

}  // namespace

IppStatus ippsFFTFwd_RToCCS_32f(const float* pSrc, float* pDst, const IppsFFTSpec_R_32f* pFFTSpec, uint8_t* pBuffer)
{
    if (const IppStatus status = checkTransform(pSrc, pDst, pFFTSpec, pBuffer); status != ippStsNoErr)
        return status;
    std::memcpy(pDst, forwardToWork(pSrc, *pFFTSpec, pBuffer), packedBytes(pFFTSpec->length));
    return ippStsNoErr;
}

IppStatus ippsFFTInv_CCSToR_32f(const float* pSrc, float* pDst, const IppsFFTSpec_R_32f* pFFTSpec, uint8_t* pBuffer)
{
    if (const IppStatus status = checkTransform(pSrc, pDst, pFFTSpec, pBuffer); status != ippStsNoErr)
        return status;
    // The inverse plan destroys its input, so it runs on a copy.
    std::memcpy(workArraysOf(pBuffer, pFFTSpec->length).packed, pSrc, packedBytes(pFFTSpec->length));
    std::memcpy(pDst, inverseFromWork(*pFFTSpec, pBuffer), realBytes(pFFTSpec->length));
    return ippStsNoErr;
}

// Pack is CCS without the imaginary parts of DC and Nyquist, which are always 0: CCS element
// 2k is Pack element 2k - 1 for k = 1 .. N/2 - 1, and the Nyquist term moves from N to N - 1.
IppStatus ippsFFTFwd_RToPack_32f(const float* pSrc, float* pDst, const IppsFFTSpec_R_32f* pFFTSpec, uint8_t* pBuffer)
{
    if (const IppStatus status = checkTransform(pSrc, pDst, pFFTSpec, pBuffer); status != ippStsNoErr)
        return status;
    const int length = pFFTSpec->length;
    const float* ccs = forwardToWork(pSrc, *pFFTSpec, pBuffer);
    const float nyquist = ccs[length];
    pDst[0] = ccs[0];
    std::memmove(pDst + 1, ccs + 2, realBytes(length - 2));
    pDst[length - 1] = nyquist;
    return ippStsNoErr;
}

IppStatus ippsFFTInv_PackToR_32f(const float* pSrc, float* pDst, const IppsFFTSpec_R_32f* pFFTSpec, uint8_t* pBuffer)
{
    if (const IppStatus status = checkTransform(pSrc, pDst, pFFTSpec, pBuffer); status != ippStsNoErr)
        return status;
    const int length = pFFTSpec->length;
    float* ccs = workArraysOf(pBuffer, length).packed;
    ccs[0] = pSrc[0];
    ccs[1] = 0.0f;
    std::memcpy(ccs + 2, pSrc + 1, realBytes(length - 2));
    ccs[length] = pSrc[length - 1];
    ccs[length + 1] = 0.0f;
    std::memcpy(pDst, inverseFromWork(*pFFTSpec, pBuffer), realBytes(length));
    return ippStsNoErr;
}

}  // namespace ipp
