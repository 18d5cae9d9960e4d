// The wisdom the build records for the load's transforms: taken by the first plan of a fresh
// process, and the plans it names transform as the ones FFTW's own search makes.

#include "platform/ipp/FFTPlanner.h"
#include "platform/ipp/IppFFT.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/FreshProcess.h"

namespace {

// The presence of this variable makes the static initialiser below register the case. The next
// constant must stay the suite and test names given to RegisterTest, joined by a dot, or the name
// asked for would match no test.
constexpr const char* kFreshPlannerVariable = "QUORVEL_FFT_PLANNER_FRESH_PROCESS";
constexpr const char* kFreshPlannerCase = "FFTPlannerInAFreshProcess.TakesTheBuiltInWisdom";
constexpr int kOrder = 11;
constexpr int kLength = 1 << kOrder;

// FFTW allocates the text and leaves it to the caller to free, so it is copied first. A null
// result becomes an empty string.
std::string exportedWisdom()
{
    char* text = fftwf_export_wisdom_to_string();
    std::string copy = text ? text : "";
    fftwf_free(text);
    return copy;
}

// The entry lines of a wisdom text, in any order.
std::set<std::string> entriesOf(const std::string& wisdom)
{
    // A set makes the comparison independent of the order in which FFTW lists its entries.
    std::set<std::string> entries;
    std::istringstream lines(wisdom);
    std::string line;
    std::getline(lines, line);  // the header with the configuration's checksum
    // The filter keeps the lines that name an fftwf_ solver and drops the closing parenthesis, so
    // wisdom without plans gives an empty set.
    while (std::getline(lines, line))
        if (line.find("(fftwf_") != std::string::npos)
            entries.insert(line);
    return entries;
}

// Two sinusoids and a small sawtooth of period 7 (0 to 0.06) spread energy over many bins, and the
// signal is the same on each call.
std::vector<float> testSignal()
{
    std::vector<float> signal(kLength);
    for (int i = 0; i < kLength; ++i)
        signal[size_t(i)] = float(std::sin(0.37 * i) + 0.25 * std::cos(2.9 * i) + (i % 7) * 0.01);
    return signal;
}

// TestBody is defined here instead of through TEST_F because the case is registered by hand and
// its factory needs a concrete class. FFTW's wisdom is state of the whole process, so the steps
// depend on their order: nothing known, the planner held once, a plan made, and only then the
// wisdom forgotten.
struct FFTPlannerInAFreshProcess : testing::Test {
    void TestBody() override
    {
        const std::set<std::string> builtIn = entriesOf(ipp::builtInFFTWisdom());
        ASSERT_FALSE(builtIn.empty()) << "the build recorded wisdom";
        ASSERT_TRUE(entriesOf(exportedWisdom()).empty()) << "nothing planned yet";
        { const std::unique_lock<std::mutex> planner = ipp::lockFFTPlanner(); }
        EXPECT_EQ(entriesOf(exportedWisdom()), builtIn) << "the first hold of the planner took the recorded wisdom";

        int specSize = 0, initSize = 0, workSize = 0;
        ASSERT_EQ(ipp::ippsFFTGetSize_R_32f(kOrder, ipp::IPP_FFT_NODIV_BY_ANY, ipp::ippFFTHintFast, &specSize,
                                            &initSize, &workSize),
                  ipp::ippStsNoErr);
        std::vector<uint8_t> spec(static_cast<size_t>(specSize));
        std::vector<uint8_t> work(static_cast<size_t>(workSize));
        ipp::IppsFFTSpec_R_32f* fft = nullptr;
        ASSERT_EQ(ipp::ippsFFTInit_R_32f(&fft, kOrder, ipp::IPP_FFT_NODIV_BY_ANY, ipp::ippFFTHintFast, spec.data(),
                                         nullptr),
                  ipp::ippStsNoErr);
        // FFTW adds an entry when it has to search for a plan, so an unchanged set shows that the
        // recorded entries covered both the sizes and the flags asked for.
        EXPECT_EQ(entriesOf(exportedWisdom()), builtIn) << "the plans were found there: nothing new was searched for";

        const std::vector<float> signal = testSignal();
        // 2048 real samples give 1025 complex bins, which is 2050 floats, hence the two extra.
        std::vector<float> spectrum(kLength + 2), back(kLength);
        ASSERT_EQ(ipp::ippsFFTFwd_RToCCS_32f(signal.data(), spectrum.data(), fft, work.data()), ipp::ippStsNoErr);
        ASSERT_EQ(ipp::ippsFFTInv_CCSToR_32f(spectrum.data(), back.data(), fft, work.data()), ipp::ippStsNoErr);

        // The same problems planned by FFTW's search alone, on arrays aligned as the platform's.
        fftwf_forget_wisdom();
        float* real = fftwf_alloc_real(kLength);
        fftwf_complex* complex = fftwf_alloc_complex(kLength / 2 + 1);
        fftwf_plan forward = fftwf_plan_dft_r2c_1d(kLength, real, complex, FFTW_ESTIMATE);
        fftwf_plan inverse = fftwf_plan_dft_c2r_1d(kLength, complex, real, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
        ASSERT_TRUE(forward && inverse);
        // The input is copied in after planning, because FFTW may overwrite the arrays while
        // planning unless it only estimates.
        std::copy(signal.begin(), signal.end(), real);
        fftwf_execute(forward);
        const auto* searched = reinterpret_cast<const float*>(complex);
        // The comparison has no tolerance: a plan that computes in another order could round
        // differently and would show here.
        for (int i = 0; i < kLength + 2; ++i)
            ASSERT_EQ(spectrum[size_t(i)], searched[i]) << "spectrum float " << i;
        // Both inverses start from the same spectrum. The refill has to come after the check
        // above, and the inverse may then destroy its input, as FFTW_DESTROY_INPUT permits.
        std::copy(spectrum.begin(), spectrum.end(), reinterpret_cast<float*>(complex));
        fftwf_execute(inverse);
        for (int i = 0; i < kLength; ++i)
            ASSERT_EQ(back[size_t(i)], real[i]) << "sample " << i;
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(inverse);
        fftwf_free(real);
        fftwf_free(complex);
    }
};

// Registered only in the fresh process: the shared one has planned already.
[[maybe_unused]] const bool freshPlannerCaseRegistered =
    std::getenv(kFreshPlannerVariable) &&
    (::testing::RegisterTest("FFTPlannerInAFreshProcess", "TakesTheBuiltInWisdom", nullptr, nullptr, __FILE__,
                             __LINE__, []() -> ::testing::Test* { return new FFTPlannerInAFreshProcess; }),
     true);

TEST(FFTPlanner, AFreshProcessTakesTheBuiltInWisdomAndItsPlansTransformAsSearchedOnes)
{
    EXPECT_TRUE(testsupport::passesInAFreshProcess(kFreshPlannerVariable, kFreshPlannerCase));
}

}  // namespace
