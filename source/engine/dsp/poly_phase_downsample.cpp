#include "source/engine/dsp/poly_phase_downsample.h"

namespace {

// Order 4, steep: two sections per path.
constexpr double kSteepOrder4[4] = {
    0.12073211751675449,
    0.6632020224193995,
    0.3903621872345006,
    0.890786832653497,
};

void fill(AllPassCascade& path, const double* coefficients, int32_t count)
{
    path = AllPassCascade{};
    path.count = count;
    for (int32_t i = 0; i < count; ++i)
        path.sections[i].a = coefficients[i];
}

}  // namespace

bool createPolyphaseDownsampler(HalfBandStage& stage, int32_t order, bool steep)
{
    stage = HalfBandStage{};
    if (order != 4 || !steep)
        return false;
    fill(stage.pathA, kSteepOrder4, 2);
    fill(stage.pathB, kSteepOrder4 + 2, 2);
    return true;
}
