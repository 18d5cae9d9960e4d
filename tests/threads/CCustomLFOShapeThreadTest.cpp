#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "source/modmatrix/CCustomLFOShape.h"
#include "source/modmatrix/CMMX_LFO.h"

namespace {

// The editor re-renders a custom shape while an LFO on the audio thread reads it: every value
// the LFO outputs is one of the two flat shapes' values, never a torn float.
TEST(CCustomLFOShapeThread, AnLFOReadsAShapeWhileItIsRendered)
{
    CCustomLFOShape::envelope_t shape;
    CMMX_LFO lfo{0, nullptr};
    lfo.setCustomShape(0, shape.getShapeTable());
    lfo.resetToDefaults();
    auto set = [&](int32_t k, float plain) {
        lfo.getParameterValues()[k] = CMMX_LFO::descriptorTable()[k].toNormalized(plain);
        lfo.applyParameter(k);
    };
    set(CMMX_LFO::kShape, 17.0f);  // CUSTOM1
    set(CMMX_LFO::kMode, float(kModulationMode_Free));
    set(CMMX_LFO::kRate, 1.0f);

    std::atomic<bool> done{false};
    std::atomic<int32_t> strays{0};
    std::thread audio([&] {
        while (!done.load()) {
            lfo.process(64);
            const float v = lfo.getOutputs()[0];
            if (v != 1.0f && v != -1.0f && v != 0.0f)
                strays.fetch_add(1);
        }
    });
    for (int32_t i = 0; i < 200; ++i) {
        const float level = i % 2 ? 1.0f : 0.0f;
        shape.startLevel = level;
        shape.getPoint(0)->level = level;
        shape.updateAllPoints();
        shape.updateShapeTable();
    }
    done.store(true);
    audio.join();
    EXPECT_EQ(strays.load(), 0);
}

}  // namespace
