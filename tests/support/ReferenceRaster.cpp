#include "support/ReferenceRaster.h"

#include <cmath>

namespace testsupport {

Coverage coverageOf(int width, int height, const std::function<bool(double, double)>& inside)
{
    constexpr int kSamples = 16;
    Coverage coverage;
    coverage.width = width;
    coverage.height = height;
    coverage.values.assign(size_t(width) * size_t(height), 0.0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    hits += inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples) ? 1 : 0;
            coverage.values[size_t(y) * size_t(width) + size_t(x)] = double(hits) / (kSamples * kSamples);
        }
    return coverage;
}

Coverage rectangleCoverage(int width, int height, double left, double top, double right, double bottom)
{
    return coverageOf(width, height, [=](double x, double y) { return x >= left && x < right && y >= top && y < bottom; });
}

Coverage ellipseCoverage(int width, int height, double cx, double cy, double rx, double ry)
{
    return coverageOf(width, height, [=](double x, double y) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy < 1.0;
    });
}

Coverage lineCoverage(int width, int height, double x0, double y0, double x1, double y1, double lineWidth)
{
    const double length = std::hypot(x1 - x0, y1 - y0);
    const double ux = (x1 - x0) / length, uy = (y1 - y0) / length;
    return coverageOf(width, height, [=](double x, double y) {
        const double along = (x - x0) * ux + (y - y0) * uy;
        const double across = -(x - x0) * uy + (y - y0) * ux;
        return along >= 0 && along < length && std::fabs(across) < lineWidth / 2;
    });
}

Coverage rotatedRectangleCoverage(int width, int height, double cx, double cy, double halfWidth, double halfHeight,
                                  double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return coverageOf(width, height, [=](double x, double y) {
        const double dx = x - cx, dy = y - cy;
        const double u = dx * c + dy * s, v = -dx * s + dy * c;
        return std::fabs(u) < halfWidth && std::fabs(v) < halfHeight;
    });
}

}  // namespace testsupport
