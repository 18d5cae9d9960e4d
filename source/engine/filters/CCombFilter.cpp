#include "source/engine/filters/CCombFilter.h"

#include <algorithm>
#include <cmath>

#include "CORE/VectorOps.h"

CCombFilter::CCombFilter() { updateCoefficients(); }

void CCombFilter::updateCoefficients()
{
    CBasicFilter::updateCoefficients();
    const float t = std::clamp(normalizedCutoff * semitonesToRatio(cutoffShift), 0.0f, 1.0f);
    const double delay = (1.0 - double(t)) * 150.0 + 0.01;
    delay_ = static_cast<float>(std::clamp(delay, 0.001, 1014.0));
    polarity_ = 1.0f - 2.0f * drive;
}

float CCombFilter::process(float x)
{
    // Slot 0 mirrors slot 1023, so the interpolation below never reads before the line.
    float a = float(writePosition_) - delay_;
    if (a < 1.0f)
        a += float(kLineLength - 1);
    const int32_t i = static_cast<int32_t>(a);
    const float delayed = line_[i - 1] + (line_[i] - line_[i - 1]) * (a - float(i));
    const float y = x - delayed;
    line_[writePosition_] = (feedback_ * y + x) * polarity_;
    lineWritten_ = true;
    if (++writePosition_ >= kLineLength) {
        line_[0] = line_[kLineLength - 1];
        writePosition_ = 1;
    }
    return y;
}

void CCombFilter::reset()
{
    writePosition_ = 1;
    // A line nothing wrote since it was mapped or cleared is left unread: reading fresh pages
    // commits them on some kernels.
    if (lineWritten_) {
        Core::zero_sparse(line_.get(), line_.bytes());
        lineWritten_ = false;
    }
}

float CCombFilter::getBalancedGain(float r)
{
    return static_cast<float>(std::pow(10.0, (-14.0 * double(r) - 3.0) / 20.0));
}
