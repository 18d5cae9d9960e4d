// Band switches on the editor's thread while the audio thread runs the equaliser: the band's
// filter history is cleared by the audio thread itself, at the start of a block.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "source/fx/effects/CFXMasterEQ.h"
#include "support/ScratchConfig.h"
#include "support/TestSupport.h"

namespace {

TEST(CFXEQ_BandThreads, EnableChangesWhileTheBandsProcess)
{
    testsupport::ScratchConfig config;
    CFXMasterEQ* eq = new CFXMasterEQ();
    eq->setSampleRate(44100.0f);
    eq->setBlockSize(256);
    for (int32_t band = 0; band < CFXMasterEQ::kBands; ++band)
        eq->getProperty(band * CFXEQ_Band::kSettings + CFXEQ_Band::kGain)->setValue(12.0f);

    constexpr int32_t kFrames = 256;
    const std::vector<float> in = testsupport::sine(1000.0, 44100.0, kFrames, 0.25f);
    std::vector<float> left(kFrames), right(kFrames), inLeft(in), inRight(in);
    float* inputs[2] = {inLeft.data(), inRight.data()};
    float* outputs[2] = {left.data(), right.data()};
    FXTransport transport;

    std::atomic<bool> done{false};
    std::atomic<int32_t> switches{0};
    std::thread editor([&] {
        for (int32_t n = 0; !done.load(); ++n) {
            const int32_t band = n % CFXMasterEQ::kBands;
            eq->getProperty(band * CFXEQ_Band::kSettings + CFXEQ_Band::kEnable)->setValue(float((n / 4) % 2));
            ++switches;
        }
    });
    int32_t notFinite = 0;
    for (int32_t block = 0; block < 400 || switches.load() < 8; ++block) {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        eq->process(inputs, outputs, &transport, kFrames);
        for (int32_t i = 0; i < kFrames; ++i)
            notFinite += std::isfinite(left[size_t(i)]) && std::isfinite(right[size_t(i)]) ? 0 : 1;
    }
    done = true;
    editor.join();
    EXPECT_EQ(notFinite, 0);
    EXPECT_GE(switches.load(), 8);
    eq->forget();
}

}  // namespace
