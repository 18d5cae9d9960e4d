#include "source/modmatrix/ModEnvelopeSpeedText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/ParameterDisplayText.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace {

int32_t truncatedThousandfold(double speed)
{
    const double k = speed * 1000.0 + 0.02;
    if (!(k == k))
        return 0;
    return static_cast<int32_t>(std::clamp(k, -2147483648.0, 2147483647.0));
}

int32_t snapToCommonFactor(int32_t k)
{
    for (int32_t whole = 1000; whole <= 10000; whole += 1000)
        if (std::abs(k - whole) < 100)
            k = whole;
    if (std::abs(k - 500) < 10)
        k = 500;
    for (int32_t fraction : {333, 250, 200, 166, 142, 125})
        if (std::abs(k - fraction) < 5)
            k = fraction;
    return k;
}

}  // namespace

float parseSpeedText(const char* text, CQuorvelParam* parameter)
{
    std::string copy = text ? text : "";
    std::replace(copy.begin(), copy.end(), ',', '.');

    double h = Ostra::leadingNumber(copy.c_str());
    if (h > -1.0 && h <= 0.0)
        h = 1.0;
    const size_t slash = copy.find('/');
    if (slash != std::string::npos) {
        h = 1.0;
        const char next = copy[slash + 1];
        if (next >= '0' && next <= '9')
            h = Ostra::leadingNumber(copy.c_str() + slash + 1);
        if (h > 1.0)
            h = 1.0 / h;
    }

    const int32_t k = snapToCommonFactor(truncatedThousandfold(h <= -1.0 ? 1.0 / -h : h));
    double speed = k / 1000.0;
    if (std::abs(k - 111) < 3)
        speed = 0.111;
    else if (std::abs(k - 100) < 3)
        speed = 0.1;

    const double w = k >= 1000 ? (speed - 1.0) / 9.0 : (1.0 / speed - 1.0) / -9.0;
    const double normalized = (w + 1.0) / 2.0;
    if (!parameter)
        return static_cast<float>(normalized);
    return static_cast<float>(parameter->fromNormalized(normalized));
}
