#include "platform/ipp/IppFFT.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ipp;

TEST(IppFFT, SizesAndInitialisationCheckTheirArguments)
{
    int spec = 0, init = 0, work = 0;
    EXPECT_EQ(ippsFFTGetSize_R_32f(0, IPP_FFT_DIV_FWD_BY_N, ippFFTHintFast, &spec, &init, &work), ippStsFftOrderErr);
    EXPECT_EQ(ippsFFTGetSize_R_32f(21, IPP_FFT_DIV_FWD_BY_N, ippFFTHintFast, &spec, &init, &work), ippStsFftOrderErr);
    EXPECT_EQ(ippsFFTGetSize_R_32f(4, IPP_FFT_DIV_FWD_BY_N, ippFFTHintFast, nullptr, &init, &work), ippStsNullPtrErr);
    ASSERT_EQ(ippsFFTGetSize_R_32f(4, IPP_FFT_DIV_INV_BY_N, ippFFTHintFast, &spec, &init, &work), ippStsNoErr);
    EXPECT_GT(spec, 0);
    // Room for 16 samples and 18 packed floats.
    EXPECT_GE(work, int((16 + 18) * sizeof(float)));

    uint8_t* specMemory = ippsMalloc_8u(spec);
    uint8_t* workMemory = ippsMalloc_8u(work);
    IppsFFTSpec_R_32f* fft = nullptr;
    EXPECT_EQ(ippsFFTInit_R_32f(&fft, 4, IPP_FFT_DIV_INV_BY_N, ippFFTHintFast, nullptr, nullptr), ippStsNullPtrErr);
    ASSERT_EQ(ippsFFTInit_R_32f(&fft, 4, IPP_FFT_DIV_INV_BY_N, ippFFTHintFast, specMemory, nullptr), ippStsNoErr);

    // Here the inverse divides: a DC of 1 goes to bin 0 as 16 and comes back as 1.
    std::vector<float> ones(16, 1.0f);
    std::vector<float> packed(18);
    ASSERT_EQ(ippsFFTFwd_RToCCS_32f(ones.data(), packed.data(), fft, workMemory), ippStsNoErr);
    EXPECT_FLOAT_EQ(packed[0], 16.0f);
    std::vector<float> back(16);
    ASSERT_EQ(ippsFFTInv_CCSToR_32f(packed.data(), back.data(), fft, workMemory), ippStsNoErr);
    EXPECT_FLOAT_EQ(back[7], 1.0f);
    EXPECT_EQ(ippsFFTFwd_RToCCS_32f(ones.data(), packed.data(), nullptr, workMemory), ippStsContextMatchErr);
    EXPECT_EQ(ippsFFTInv_CCSToR_32f(nullptr, back.data(), fft, workMemory), ippStsNullPtrErr);
    ippsFree(specMemory);
    ippsFree(workMemory);
}
