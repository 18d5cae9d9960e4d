/*
 * Element-wise arithmetic and reductions over float and 16-bit vectors, written as plain loops.
 * Each public function first passes its pointers and count to checkArguments and returns a
 * non-zero status before touching any data. The element-wise loops read index i before writing
 * index i, which is what lets the destination be one of the sources. Reductions gather their
 * result in locals and store it after the loop.
 */
#include "platform/ipp/IppVectorOps.h"

namespace ipp {

namespace {

// The fold tests all the pointers, however many are passed, and runs before the count test.
// Callers use the result directly as a condition, which relies on ippStsNoErr being 0.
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

IppStatus ippsSet_32f(float val, float* pDst, int len)
{
    if (const IppStatus status = checkArguments(len, pDst))
        return status;
    for (int i = 0; i < len; ++i)
        pDst[i] = val;
    return ippStsNoErr;
}

IppStatus ippsMulC_32f(const float* pSrc, float val, float* pDst, int len)
{
    if (const IppStatus status = checkArguments(len, pSrc, pDst))
        return status;
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc[i] * val;
    return ippStsNoErr;
}

IppStatus ippsAddC_32f(const float* pSrc, float val, float* pDst, int len)
{
    if (const IppStatus status = checkArguments(len, pSrc, pDst))
        return status;
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc[i] + val;
    return ippStsNoErr;
}

IppStatus ippsAdd_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len)
{
    if (const IppStatus status = checkArguments(len, pSrc1, pSrc2, pDst))
        return status;
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc1[i] + pSrc2[i];
    return ippStsNoErr;
}

// The operand order is the reverse of what the parameter order suggests: pSrc1 = {1}, pSrc2 = {5}
// gives 4.
IppStatus ippsSub_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len)
{
    if (const IppStatus status = checkArguments(len, pSrc1, pSrc2, pDst))
        return status;
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc2[i] - pSrc1[i];
    return ippStsNoErr;
}

IppStatus ippsMul_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len)
{
    if (const IppStatus status = checkArguments(len, pSrc1, pSrc2, pDst))
        return status;
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc1[i] * pSrc2[i];
    return ippStsNoErr;
}

IppStatus ippsSum_32f(const float* pSrc, int len, float* pSum, IppHintAlgorithm /*hint*/)
{
    if (const IppStatus status = checkArguments(len, pSrc, pSum))
        return status;
    // Accumulated in double: long buffers of similar values keep their small contributions.
    double sum = 0.0;
    for (int i = 0; i < len; ++i)
        sum += pSrc[i];
    *pSum = static_cast<float>(sum);
    return ippStsNoErr;
}

IppStatus ippsMinMax_32f(const float* pSrc, int len, float* pMin, float* pMax)
{
    if (const IppStatus status = checkArguments(len, pSrc, pMin, pMax))
        return status;
    // Starting from the first element needs len to be at least 1, which the check guarantees. It
    // also gives the right answer when all values share a sign; starting from 0 would report a
    // maximum of 0 for {-3, -2}.
    float lo = pSrc[0];
    float hi = pSrc[0];
    for (int i = 1; i < len; ++i) {
        lo = pSrc[i] < lo ? pSrc[i] : lo;
        hi = pSrc[i] > hi ? pSrc[i] : hi;
    }
    *pMin = lo;
    *pMax = hi;
    return ippStsNoErr;
}

IppStatus ippsMax_32f(const float* pSrc, int len, float* pMax)
{
    if (const IppStatus status = checkArguments(len, pSrc, pMax))
        return status;
    float hi = pSrc[0];
    for (int i = 1; i < len; ++i)
        hi = pSrc[i] > hi ? pSrc[i] : hi;
    *pMax = hi;
    return ippStsNoErr;
}

IppStatus ippsAdd_32f_I(const float* pSrc, float* pSrcDst, int len)
{
    if (const IppStatus status = checkArguments(len, pSrc, pSrcDst))
        return status;
    for (int i = 0; i < len; ++i)
        pSrcDst[i] += pSrc[i];
    return ippStsNoErr;
}

// Example for one complex pair: (1, 2) times (3, 4) gives re = 3 - 8 = -5 and im = 4 + 6 = 10.
IppStatus ippsMulPack_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len)
{
    if (const IppStatus status = checkArguments(len, pSrc1, pSrc2, pDst))
        return status;
    pDst[0] = pSrc1[0] * pSrc2[0];
    int k = 1;
    // Needs both k and k + 1 inside the vector. With len 6 it handles (1, 2) and (3, 4) and leaves
    // k at 5 for the real product below; with len 5 it also ends at k = 5, and nothing is left.
    for (; k + 1 < len; k += 2) {
        // Both parts are computed before either is stored, because pDst may be one of the sources
        // and im still needs the old element k.
        const float re = pSrc1[k] * pSrc2[k] - pSrc1[k + 1] * pSrc2[k + 1];
        const float im = pSrc1[k] * pSrc2[k + 1] + pSrc1[k + 1] * pSrc2[k];
        pDst[k] = re;
        pDst[k + 1] = im;
    }
    if (k < len)
        pDst[k] = pSrc1[k] * pSrc2[k];
    return ippStsNoErr;
}

IppStatus ippsMaxAbs_32f(const float* pSrc, int len, float* pMaxAbs)
{
    if (const IppStatus status = checkArguments(len, pSrc, pMaxAbs))
        return status;
    // Zero is a valid start here because no magnitude is below it.
    float hi = 0.0f;
    for (int i = 0; i < len; ++i) {
        const float magnitude = pSrc[i] < 0.0f ? -pSrc[i] : pSrc[i];
        hi = magnitude > hi ? magnitude : hi;
    }
    *pMaxAbs = hi;
    return ippStsNoErr;
}

IppStatus ippsMinMax_16s(const int16_t* pSrc, int len, int16_t* pMin, int16_t* pMax)
{
    if (const IppStatus status = checkArguments(len, pSrc, pMin, pMax))
        return status;
    int16_t lo = pSrc[0];
    int16_t hi = pSrc[0];
    for (int i = 1; i < len; ++i) {
        lo = pSrc[i] < lo ? pSrc[i] : lo;
        hi = pSrc[i] > hi ? pSrc[i] : hi;
    }
    *pMin = lo;
    *pMax = hi;
    return ippStsNoErr;
}

}  // namespace ipp
