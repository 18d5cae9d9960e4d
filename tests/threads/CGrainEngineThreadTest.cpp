/*
 * Runs two grain engines on a thread each while the main thread draws from the same random
 * generators. Both engines are set up before the threads start and play one shared sample zone.
 * Each thread then touches only its own engine, buffers and result flag, which leaves the zone and
 * the generators as the common ground.
 */
#include "source/engine/wavetable/CGrainEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "support/engine/SampleZones.h"

namespace {

// Two plug-in instances render grains on their own audio threads while a third thread draws
// too, all from the shared generators: no data race, and both outputs stay finite.
TEST(CGrainEngineThreads, InstancesOnTwoThreadsShareTheGenerators)
{
    std::vector<float> data(4000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = std::sin(0.05f * static_cast<float>(i));
    auto sample = enginetest::makeSampleZone(enginetest::ZoneSpec(data));
    sample->zones.front()->peakGain = 1.0f;

    std::unique_ptr<CGrainEngine> engines[2] = {std::make_unique<CGrainEngine>(), std::make_unique<CGrainEngine>()};
    for (auto& engine : engines) {
        engine->setParameter(CGrainEngine::kSize, 5.0f);
        engine->setParameter(CGrainEngine::kDensity, 1.0f);
        engine->setParameter(CGrainEngine::kRangeEnd, 1.0f);
        engine->setParameter(CGrainEngine::kRandomPitch, 1.0f);
        engine->setParameter(CGrainEngine::kRandomPosition, 1.0f);
        engine->setParameter(CGrainEngine::kPanSpread, -1.0f);
        engine->setParameter(CGrainEngine::kForwardShare, 0.5f);
        engine->setSample(sample->zones.front());
        engine->restart(0);
    }
    // Each thread writes only its own element, and separate array elements may be written at the
    // same time without a race. They are read after the joins.
    bool finite[2] = {true, true};
    auto audio = [&](int32_t k) {
        std::vector<float> left(64), right(64);
        std::vector<double> pitch(64, 0.7);
        std::vector<float> amplitude(64, 1.0f);
        for (int32_t block = 0; block < 400; ++block) {
            engines[k]->process(left.data(), right.data(), pitch.data(), amplitude.data(), 64);
            // Once false, a flag stays false, so one bad sample in any of the 400 blocks is
            // remembered.
            for (int32_t i = 0; i < 64; ++i)
                finite[k] = finite[k] && std::isfinite(left[i]) && std::isfinite(right[i]);
        }
    };
    std::thread first(audio, 0);
    std::thread second(audio, 1);
    // The value is dropped; the draw matters only as a third user of the generators.
    for (int32_t i = 0; i < 400; ++i)
        (void)drawGrainRandom(GrainRandom::kPan);
    first.join();
    second.join();
    EXPECT_TRUE(finite[0]);
    EXPECT_TRUE(finite[1]);
    EXPECT_LT(drawGrainRandom(GrainRandom::kDirection), 65536u);
}

}  // namespace
