/*
 * Checks that a transform borrowed from a shared lender computes exactly what the caller's own
 * would. Both tests first make reference results with an unlent transform, then repeat the forward
 * and inverse passes through borrowed ones and compare bits. A loan lasts as long as its
 * BorrowedTransform object, so scopes and resets decide when a transform is free for the next
 * borrower.
 */
#include "source/engine/wavetable/BorrowedTransform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

namespace {

constexpr int kLentSize = CRealFFT::kTableSize;

// Compares bytes, so 0.0 and -0.0 count as different; the size check keeps memcmp within both
// buffers.
bool lentSameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

struct LentTransformed {
    // Two floats more than the wave, room for kLentSize / 2 + 1 complex bins.
    std::vector<float> spectrum = std::vector<float>(kLentSize + 2);
    std::vector<float> wave = std::vector<float>(kLentSize);
};

LentTransformed lentTransform(CRealFFT& fft, const std::vector<float>& input)
{
    LentTransformed out;
    fft.forward(input.data(), out.spectrum.data());
    fft.inverse(out.spectrum.data(), out.wave.data());
    return out;
}

}  // namespace

// Both lent transforms go to the first two borrowers, a third gets its own, and a returned one
// goes to the next; each gives the bits the caller's own transform gives.
TEST(BorrowedTransform, LentTransformsGoToTheFirstBorrowersAndGiveTheOwnTransformsBits)
{
    TransformLender lender;
    CRealFFT own[3];
    const std::vector<float> input = testsupport::noise(kLentSize, 5u);
    const LentTransformed expect = lentTransform(own[0], input);
    {
        // Held in an optional so this loan can end early while second and third stay alive.
        std::optional<BorrowedTransform> first(std::in_place, lender, own[0]);
        const BorrowedTransform second(lender, own[1]);
        const BorrowedTransform third(lender, own[2]);
        EXPECT_NE(&first->fft(), &own[0]);
        EXPECT_NE(&second.fft(), &own[1]);
        EXPECT_NE(&first->fft(), &second.fft());
        EXPECT_EQ(&third.fft(), &own[2]) << "both are lent";
        for (const BorrowedTransform* borrowed : {static_cast<const BorrowedTransform*>(&*first), &second, &third}) {
            const LentTransformed got = lentTransform(borrowed->fft(), input);
            EXPECT_TRUE(lentSameBits(got.spectrum, expect.spectrum));
            EXPECT_TRUE(lentSameBits(got.wave, expect.wave));
        }
        // The address is taken before the reset empties the optional, and is only compared
        // afterwards.
        CRealFFT* returned = &first->fft();
        first.reset();
        const BorrowedTransform next(lender, own[2]);
        EXPECT_EQ(&next.fft(), returned);
    }
}

// Threads borrowing at once, more of them than there are lent transforms, each get their own
// input's bits back.
TEST(BorrowedTransform, ThreadsBorrowingAtOnceEachGetTheirInputsBits)
{
    TransformLender lender;
    constexpr int kThreads = 3;
    std::vector<std::vector<float>> inputs;
    std::vector<LentTransformed> expect;
    for (int t = 0; t < kThreads; ++t) {
        // Seeds 40, 41 and 42 give each thread its own input, so samples mixed between threads
        // would show as wrong bits.
        inputs.push_back(testsupport::noise(kLentSize, 40u + uint32_t(t)));
        CRealFFT fft;
        expect.push_back(lentTransform(fft, inputs.back()));
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread needs its own fallback, since with three borrowers and two lent
            // transforms one may have to use it.
            CRealFFT own;
            for (int i = 0; i < 200; ++i) {
                // Borrowed anew in each pass and returned at its end, so the threads contend for
                // loans up to 600 times.
                const BorrowedTransform borrowed(lender, own);
                const LentTransformed got = lentTransform(borrowed.fft(), inputs[size_t(t)]);
                if (!lentSameBits(got.spectrum, expect[size_t(t)].spectrum) || !lentSameBits(got.wave, expect[size_t(t)].wave))
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
