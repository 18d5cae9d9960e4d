/*
 * Checks the in-place complex FFT against a directly summed DFT, and also its error codes and its
 * handling of data off the usual alignment. A small owner asks for the buffer sizes, allocates the
 * buffers and initialises the transform, in that order. Its status carries the first failure, so a
 * test asserts on it before passing the owner's spec and work buffer to a transform.
 */
#include "platform/ipp/IppFFTComplex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

using namespace ipp;

namespace {

// Holds one transform's memory for the length of a test. The spec is set up inside specMemory, so
// it is usable only while this object lives.
struct ComplexFFT {
    explicit ComplexFFT(int order, int flag = IPP_FFT_DIV_FWD_BY_N)
    {
        int init = 0;
        status = ippsFFTGetSize_C_32fc(order, flag, ippFFTHintFast, &specSize, &init, &workSize);
        // On a refused order the pointers stay null, which ippsFree accepts in the destructor.
        if (status != ippStsNoErr)
            return;
        specMemory = ippsMalloc_8u(specSize);
        work = ippsMalloc_8u(workSize);
        status = ippsFFTInit_C_32fc(&spec, order, flag, ippFFTHintFast, specMemory, nullptr);
    }
    ~ComplexFFT()
    {
        ippsFree(specMemory);
        ippsFree(work);
    }
    IppStatus status = ippStsNoErr;
    int specSize = 0, workSize = 0;
    uint8_t* specMemory = nullptr;
    uint8_t* work = nullptr;
    IppsFFTSpec_C_32fc* spec = nullptr;
};

}  // namespace

TEST(IppFFTComplex, ChecksItsArguments)
{
    int spec = 0, init = 0, work = 0;
    EXPECT_EQ(ippsFFTGetSize_C_32fc(0, IPP_FFT_DIV_FWD_BY_N, ippFFTHintFast, &spec, &init, &work), ippStsFftOrderErr);
    EXPECT_EQ(ippsFFTGetSize_C_32fc(4, IPP_FFT_DIV_FWD_BY_N, ippFFTHintFast, nullptr, &init, &work), ippStsNullPtrErr);
    IppsFFTSpec_C_32fc* fft = nullptr;
    EXPECT_EQ(ippsFFTInit_C_32fc(&fft, 4, IPP_FFT_DIV_FWD_BY_N, ippFFTHintFast, nullptr, nullptr), ippStsNullPtrErr);
    // Sixteen values fit order 4, so the missing spec is what is refused, and it is reported as a
    // context mismatch and not as a null pointer.
    Ipp32fc values[16] = {};
    uint8_t buffer[256] = {};
    EXPECT_EQ(ippsFFTFwd_CToC_32fc_I(values, nullptr, buffer), ippStsContextMatchErr);
    float out[2];
    EXPECT_EQ(ippsMagnitude_32fc(values, out, 0), ippStsSizeErr);
}

TEST(IppFFTComplex, ForwardOfOrder11MatchesTheDftScaledByN)
{
    constexpr int kN = 2048;
    ComplexFFT fft(11);
    ASSERT_EQ(fft.status, ippStsNoErr);
    // A chirp in the real part and a sine in the imaginary part leave no symmetry that could hide
    // swapped parts or a wrong sign in the exponent.
    std::vector<Ipp32fc> data(kN);
    for (int i = 0; i < kN; ++i)
        data[size_t(i)] = {float(std::cos(0.01 * i * i)), float(std::sin(0.3 * i))};
    // The transform overwrites data, so the reference sum needs its own copy of the input.
    const std::vector<Ipp32fc> input = data;
    ASSERT_EQ(ippsFFTFwd_CToC_32fc_I(data.data(), fft.spec, fft.work), ippStsNoErr);
    std::vector<float> magnitude(kN);
    ASSERT_EQ(ippsMagnitude_32fc(data.data(), magnitude.data(), kN), ippStsNoErr);
    // These are DC, the lowest bin, one in between, the Nyquist bin N / 2 and the last bin, which
    // stands for frequency -1.
    for (int k : {0, 1, 97, 1024, 2047}) {
        std::complex<double> sum = 0;
        for (int i = 0; i < kN; ++i)
            sum += std::complex<double>(input[size_t(i)].re, input[size_t(i)].im) *
                   std::polar(1.0, -2.0 * std::numbers::pi * double(k) * i / kN);
        // The owner's default flag divides the forward transform by N, so the reference does too.
        sum /= kN;
        EXPECT_NEAR(data[size_t(k)].re, sum.real(), 1e-5) << k;
        EXPECT_NEAR(data[size_t(k)].im, sum.imag(), 1e-5) << k;
        EXPECT_NEAR(magnitude[size_t(k)], std::abs(sum), 1e-5) << k;
    }
}

TEST(IppFFTComplex, UnalignedDataIsAccepted)
{
    ComplexFFT fft(3, IPP_FFT_NODIV_BY_ANY);
    ASSERT_EQ(fft.status, ippStsNoErr);
    // Eight complex values take 16 floats. The extra one lets the data start 4 bytes into the
    // storage, off any 8-byte or wider boundary.
    std::vector<float> storage(2 * 8 + 1, 0.0f);
    auto* data = reinterpret_cast<Ipp32fc*>(storage.data() + 1);
    data[0] = {1.0f, 0.0f};
    ASSERT_EQ(ippsFFTFwd_CToC_32fc_I(data, fft.spec, fft.work), ippStsNoErr);
    // An impulse at sample 0 gives 1 + 0i in every bin; had the forward divided by N, each would
    // be 0.125.
    for (int k = 0; k < 8; ++k) {
        EXPECT_FLOAT_EQ(data[k].re, 1.0f);
        EXPECT_FLOAT_EQ(data[k].im, 0.0f);
    }
}
