#pragma once

// An independent rasteriser for checking drawing code: the coverage of ideal shapes per pixel,
// measured by 16 x 16 point samples. Straight edges on whole or half pixels come out exact;
// other edges are within a few percent.

#include <functional>
#include <vector>

namespace testsupport {

// Coverage 0..1 per pixel, row by row.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<double> values;

    double at(int x, int y) const { return values[size_t(y) * size_t(width) + size_t(x)]; }
};

// The share of each pixel's samples for which inside(x, y) holds.
Coverage coverageOf(int width, int height, const std::function<bool(double, double)>& inside);

Coverage rectangleCoverage(int width, int height, double left, double top, double right, double bottom);
Coverage ellipseCoverage(int width, int height, double cx, double cy, double rx, double ry);
// A line of the given width with butt ends, from (x0, y0) to (x1, y1).
Coverage lineCoverage(int width, int height, double x0, double y0, double x1, double y1, double lineWidth);
// A rectangle rotated by the angle (radians, clockwise on screen) around its centre.
Coverage rotatedRectangleCoverage(int width, int height, double cx, double cy, double halfWidth, double halfHeight,
                                  double angle);

}  // namespace testsupport
