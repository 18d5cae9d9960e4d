#include "platform/ipp/IppVectorOps.h"

#include <cstring>

namespace {

template <typename... Pointers>
IppStatus checkArguments(int len, const Pointers*... pointers)
{
    if (((pointers == nullptr) || ...))
        return ippStsNullPtrErr;
    if (len < 1)
        return ippStsSizeErr;
    return ippStsNoErr;
}

}  // namespace

IppStatus ippsSet_32f(Ipp32f val, Ipp32f* pDst, int len)
{
    if (const IppStatus status = checkArguments(len, pDst))
        return status;
    for (int i = 0; i < len; ++i)
        pDst[i] = val;
    return ippStsNoErr;
}

IppStatus ippsZero_32f(Ipp32f* pDst, int len)
{
    if (const IppStatus status = checkArguments(len, pDst))
        return status;
    std::memset(pDst, 0, sizeof(Ipp32f) * static_cast<size_t>(len));
    return ippStsNoErr;
}

IppStatus ippsZero_16s(Ipp16s* pDst, int len)
{
    if (const IppStatus status = checkArguments(len, pDst))
        return status;
    std::memset(pDst, 0, sizeof(Ipp16s) * static_cast<size_t>(len));
    return ippStsNoErr;
}

IppStatus ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len)
{
    if (const IppStatus status = checkArguments(len, pSrc, pDst))
        return status;
    std::memmove(pDst, pSrc, sizeof(Ipp32f) * static_cast<size_t>(len));
    return ippStsNoErr;
}

IppStatus ippsCopy_16s(const Ipp16s* pSrc, Ipp16s* pDst, int len)
{
    if (const IppStatus status = checkArguments(len, pSrc, pDst))
        return status;
    std::memmove(pDst, pSrc, sizeof(Ipp16s) * static_cast<size_t>(len));
    return ippStsNoErr;
}

IppStatus ippsMulC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len)
{
    if (const IppStatus status = checkArguments(len, pSrc, pDst))
        return status;
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc[i] * val;
    return ippStsNoErr;
}

IppStatus ippsAddC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len)
{
    if (const IppStatus status = checkArguments(len, pSrc, pDst))
        return status;
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc[i] + val;
    return ippStsNoErr;
}

IppStatus ippsAdd_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    if (const IppStatus status = checkArguments(len, pSrc1, pSrc2, pDst))
        return status;
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc1[i] + pSrc2[i];
    return ippStsNoErr;
}

IppStatus ippsSub_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    if (const IppStatus status = checkArguments(len, pSrc1, pSrc2, pDst))
        return status;
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc2[i] - pSrc1[i];
    return ippStsNoErr;
}

IppStatus ippsMul_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    if (const IppStatus status = checkArguments(len, pSrc1, pSrc2, pDst))
        return status;
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc1[i] * pSrc2[i];
    return ippStsNoErr;
}

IppStatus ippsSum_32f(const Ipp32f* pSrc, int len, Ipp32f* pSum, IppHintAlgorithm /*hint*/)
{
    if (const IppStatus status = checkArguments(len, pSrc, pSum))
        return status;
    // Accumulated in double: long buffers of similar values keep their small contributions.
    double sum = 0.0;
    for (int i = 0; i < len; ++i)
        sum += pSrc[i];
    *pSum = static_cast<Ipp32f>(sum);
    return ippStsNoErr;
}

IppStatus ippsMinMax_32f(const Ipp32f* pSrc, int len, Ipp32f* pMin, Ipp32f* pMax)
{
    if (const IppStatus status = checkArguments(len, pSrc, pMin, pMax))
        return status;
    Ipp32f lo = pSrc[0];
    Ipp32f hi = pSrc[0];
    for (int i = 1; i < len; ++i) {
        lo = pSrc[i] < lo ? pSrc[i] : lo;
        hi = pSrc[i] > hi ? pSrc[i] : hi;
    }
    *pMin = lo;
    *pMax = hi;
    return ippStsNoErr;
}

IppStatus ippsMax_32f(const Ipp32f* pSrc, int len, Ipp32f* pMax)
{
    if (const IppStatus status = checkArguments(len, pSrc, pMax))
        return status;
    Ipp32f hi = pSrc[0];
    for (int i = 1; i < len; ++i)
        hi = pSrc[i] > hi ? pSrc[i] : hi;
    *pMax = hi;
    return ippStsNoErr;
}

IppStatus ippsMinMax_16s(const Ipp16s* pSrc, int len, Ipp16s* pMin, Ipp16s* pMax)
{
    if (const IppStatus status = checkArguments(len, pSrc, pMin, pMax))
        return status;
    Ipp16s lo = pSrc[0];
    Ipp16s hi = pSrc[0];
    for (int i = 1; i < len; ++i) {
        lo = pSrc[i] < lo ? pSrc[i] : lo;
        hi = pSrc[i] > hi ? pSrc[i] : hi;
    }
    *pMin = lo;
    *pMax = hi;
    return ippStsNoErr;
}
