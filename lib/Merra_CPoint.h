#pragma once

namespace Merra {

// A position, offset or size in GUI units; as a size, x is the width and y the height.
struct CPoint {
    double x = 0.0;
    double y = 0.0;

    CPoint() = default;
    CPoint(double x_, double y_) : x(x_), y(y_) {}
};

}  // namespace Merra
