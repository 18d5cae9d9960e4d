/*
 * Checks the real FFT in its two spectrum layouts, CCS with N + 2 floats and Pack with N, and the
 * packed product that turns two spectra into a circular convolution. Each transform follows the
 * same path: ask for sizes, allocate, initialise, then run forward and inverse with the same spec
 * and work buffer. Expected values come from closed forms such as a single cosine, or from a
 * direct sum over seeded noise, so failures can be reproduced. The scaling flag chosen at set-up
 * decides which direction divides by N, and the expected values depend on it.
 */
#include "platform/ipp/IppFFT.h"
#include "platform/ipp/IppVectorOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ipp;

TEST(IppFFT, SizesAndInitialisationCheckTheirArguments)
{
    int spec = 0, init = 0, work = 0;
    // Order 0 would be a single sample and order 21 would be 2097152; both are refused with the
    // order error.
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
    // CCS stores bins 0 to 8 of the 16 samples as real and imaginary pairs, 9 * 2 = 18 floats.
    std::vector<float> packed(18);
    ASSERT_EQ(ippsFFTFwd_RToCCS_32f(ones.data(), packed.data(), fft, workMemory), ippStsNoErr);
    EXPECT_FLOAT_EQ(packed[0], 16.0f);
    std::vector<float> back(16);
    ASSERT_EQ(ippsFFTInv_CCSToR_32f(packed.data(), back.data(), fft, workMemory), ippStsNoErr);
    EXPECT_FLOAT_EQ(back[7], 1.0f);
    // A missing spec counts as a context mismatch, while missing data counts as a null pointer.
    EXPECT_EQ(ippsFFTFwd_RToCCS_32f(ones.data(), packed.data(), nullptr, workMemory), ippStsContextMatchErr);
    EXPECT_EQ(ippsFFTInv_CCSToR_32f(nullptr, back.data(), fft, workMemory), ippStsNullPtrErr);
    ippsFree(specMemory);
    ippsFree(workMemory);
}

namespace {

// An unscaled transform of one order with its own set-up record and work buffer.
struct UnscaledFFT {
    explicit UnscaledFFT(int order) : length(1 << order)
    {
        int spec = 0, init = 0, work = 0;
        // The checks here are EXPECT because gtest's ASSERT macros return from the function and
        // cannot be used in a constructor.
        EXPECT_EQ(ippsFFTGetSize_R_32f(order, IPP_FFT_NODIV_BY_ANY, ippFFTHintFast, &spec, &init, &work), ippStsNoErr);
        specMemory = ippsMalloc_8u(spec);
        workMemory = ippsMalloc_8u(work);
        EXPECT_EQ(ippsFFTInit_R_32f(&fft, order, IPP_FFT_NODIV_BY_ANY, ippFFTHintFast, specMemory, nullptr),
                  ippStsNoErr);
    }
    ~UnscaledFFT()
    {
        ippsFree(specMemory);
        ippsFree(workMemory);
    }
    // Pack output has as many floats as there are samples: DC first, then a real and imaginary
    // pair for each bin, and the Nyquist value last.
    std::vector<float> forward(const std::vector<float>& in)
    {
        std::vector<float> out(static_cast<size_t>(length));
        EXPECT_EQ(ippsFFTFwd_RToPack_32f(in.data(), out.data(), fft, workMemory), ippStsNoErr);
        return out;
    }
    std::vector<float> inverse(const std::vector<float>& in)
    {
        std::vector<float> out(static_cast<size_t>(length));
        EXPECT_EQ(ippsFFTInv_PackToR_32f(in.data(), out.data(), fft, workMemory), ippStsNoErr);
        return out;
    }

    int length;
    uint8_t* specMemory = nullptr;
    uint8_t* workMemory = nullptr;
    IppsFFTSpec_R_32f* fft = nullptr;
};

// A linear congruential generator, with the seed wrapping modulo 2^32. The upper 24 bits are
// centred and scaled to [-1, 1), which a float holds exactly. Seed 7 becomes 1025555898; shifted
// by 8 that is 4006077, less 8388608 is -4382531, and the first value is about -0.522.
std::vector<float> seededNoise(size_t n, uint32_t seed)
{
    std::vector<float> out(n);
    for (float& v : out) {
        seed = seed * 1664525u + 1013904223u;
        v = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);
    }
    return out;
}

}  // namespace

TEST(IppFFT, PackLayoutIsUnscaledBothWaysAtTheConvolutionSizes)
{
    for (int order : {11, 14}) {
        SCOPED_TRACE(order);
        UnscaledFFT fft(order);
        const int length = fft.length;
        const int half = length / 2;

        const std::vector<float> input = seededNoise(size_t(length), 7);
        // Neither direction divides, so the round trip multiplies each sample by N, and the
        // tolerance grows with N as well: about 0.2 for 2048.
        const std::vector<float> back = fft.inverse(fft.forward(input));
        for (int i = 0; i < length; i += 97)
            EXPECT_NEAR(back[size_t(i)], float(length) * input[size_t(i)], 1e-4f * float(length)) << i;

        // A cosine of amplitude 1 at bin k: N / 2 in the real part of bin k and nothing elsewhere.
        for (int k : {1, 5, half - 1}) {
            std::vector<float> cosine(static_cast<size_t>(length));
            for (int i = 0; i < length; ++i)
                cosine[size_t(i)] = float(std::cos(2.0 * M_PI * double(k) * double(i) / double(length)));
            const std::vector<float> packed = fft.forward(cosine);
            // Bin k has its real part at 2k - 1 and its imaginary part at 2k, so bin 5 is at 9 and
            // 10. For N = 2048 the last pair, bin 1023, is at 2045 and 2046, right before the
            // Nyquist value at 2047.
            EXPECT_NEAR(packed[size_t(2 * k - 1)], float(half), 1e-2f) << k;
            EXPECT_NEAR(packed[size_t(2 * k)], 0.0f, 1e-2f) << k;
            EXPECT_NEAR(packed[0], 0.0f, 1e-2f);
            EXPECT_NEAR(packed[size_t(length - 1)], 0.0f, 1e-2f);
        }

        // DC and Nyquist sit at the two ends: constant 1 gives N at 0, (-1)^i gives N at N - 1.
        std::vector<float> dc(static_cast<size_t>(length), 1.0f), alternating(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i)
            alternating[size_t(i)] = (i % 2) ? -1.0f : 1.0f;
        EXPECT_NEAR(fft.forward(dc)[0], float(length), 1e-2f);
        const std::vector<float> nyquist = fft.forward(alternating);
        EXPECT_NEAR(nyquist[size_t(length - 1)], float(length), 1e-2f);
        EXPECT_NEAR(nyquist[0], 0.0f, 1e-2f);
    }
}

TEST(IppFFT, PackedProductGivesCircularConvolution)
{
    // Order 5: small enough for a direct circular convolution as the reference.
    UnscaledFFT fft(5);
    const size_t length = size_t(fft.length);
    const std::vector<float> a = seededNoise(length, 1), b = seededNoise(length, 2);
    // Two zero floats past the spectrum, as the convolution engine's buffers have them.
    std::vector<float> spectrumA = fft.forward(a), spectrumB = fft.forward(b);
    // With 34 elements the product pairs index 31 with 32, so the Nyquist value at 31 is
    // multiplied as a complex number whose imaginary part is the first added zero. That gives the
    // plain real product at 31 and 0 at 32; the second zero is the lone last element.
    spectrumA.resize(length + 2, 0.0f);
    spectrumB.resize(length + 2, 0.0f);
    // The fill of -1 shows that the two zeros checked below were really written by the product.
    std::vector<float> product(length + 2, -1.0f);
    ASSERT_EQ(ippsMulPack_32f(spectrumA.data(), spectrumB.data(), product.data(), int(length + 2)), ippStsNoErr);
    EXPECT_EQ(product[length], 0.0f);
    EXPECT_EQ(product[length + 1], 0.0f);
    // The inverse reads only the 32 packed floats, so the two padding elements are dropped.
    product.resize(length);
    const std::vector<float> result = fft.inverse(product);
    for (size_t n = 0; n < length; ++n) {
        double expected = 0.0;
        // Adding length before subtracting m keeps the unsigned index from going below zero: n = 0
        // and m = 1 read b[31].
        for (size_t m = 0; m < length; ++m)
            expected += double(a[m]) * double(b[(n + length - m) % length]);
        // The unscaled forward and inverse leave one factor N on the convolution, so the reference
        // is multiplied by it.
        EXPECT_NEAR(result[n], float(expected * double(length)), 1e-3f * float(length)) << n;
    }

    // The odd length leaves its last element to the pairs: nothing past it is written.
    std::vector<float> odd(4, 5.0f);
    // Element 0 is a plain product, 2 * 5 = 10. The other two form one complex product, (3 + 4i)(6
    // + 7i) = -10 + 45i, and the fourth float keeps its 5.
    const float x[3] = {2, 3, 4}, y[3] = {5, 6, 7};
    ASSERT_EQ(ippsMulPack_32f(x, y, odd.data(), 3), ippStsNoErr);
    EXPECT_EQ(odd, (std::vector<float>{10, 3 * 6 - 4 * 7, 3 * 7 + 4 * 6, 5}));
    EXPECT_EQ(ippsMulPack_32f(x, nullptr, odd.data(), 3), ippStsNullPtrErr);
}
