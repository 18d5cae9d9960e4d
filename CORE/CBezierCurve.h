#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Core::Math {

// One point of a curve, in double precision.
struct CurvePoint {
    double x = 0.0;
    double y = 0.0;
};

// Reusable copy of a point list for the in-place de Casteljau steps; grows only.
class CurveScratch {
public:
    // Copies the points in, growing to size + 10 when the array is too small.
    CurvePoint* fill(const std::vector<CurvePoint>& points);
    // Grows as fill would for that many points, so that a later fill of no more allocates nothing.
    void reserve(int64_t size);
    int64_t getCapacity() const { return capacity; }

private:
    int64_t capacity = 0;
    std::unique_ptr<CurvePoint[]> array;
};

// The polyline through an ordered list of points, evaluated at t in 0..1.
class CBasicCurve {
public:
    virtual ~CBasicCurve() = default;

    virtual void add_point(float x, float y);
    // Appends without sorting: points keep the order in which they were added.
    virtual void insert_point(const CurvePoint& point);
    virtual void clear();
    virtual int32_t get_num_points() const { return static_cast<int32_t>(points.size()); }
    virtual void evaluate(float t, CurvePoint& out);
    virtual CurvePoint& get_value(CurvePoint& out, float t);
    virtual void invalidate() {}

    // Renders y over x into n cells; the first curve segment that reaches a cell decides its
    // value, cells that none reaches keep -1.0. Points with x outside 0..1 write nothing outside
    // the table.
    void render_table(float* table, int32_t n, int32_t steps);

    const std::vector<CurvePoint>& getPoints() const { return points; }

protected:
    // The polyline at t; t below 0 gives the first point, t at or above 1 the last.
    CurvePoint evaluatePolyline(float t) const;

    std::vector<CurvePoint> points;
};

// One Bezier curve that uses every point as a control point.
class CBezierCurve : public CBasicCurve {
public:
    void evaluate(float t, CurvePoint& out) override;
    void invalidate() override { bezierDirty = true; }

    bool isBezierDirty() const { return bezierDirty; }

protected:
    CurvePoint evaluateBezier(float t);

    CurveScratch bezierScratch;
    bool bezierDirty = false;
};

// Moves continuously from the polyline (fade 0) to the plain Bezier curve (fade 1). In between
// it uses the Bezier curve of a derived control polygon whose extra points cluster beside each
// corner and pull the curve towards the polyline.
class CBezierCurveLinFade : public CBezierCurve {
public:
    CBezierCurveLinFade() = default;

    void evaluate(float t, CurvePoint& out) override;
    void invalidate() override;
    virtual void evaluate_cached(float t, CurvePoint& out);

    // Stores sqrt(amount). It does not invalidate: the derived polygon follows only after the
    // next point or clear, so clients set the fade before adding their points.
    void set_fade(float amount);
    float getFade() const { return fade; }
    // Room for curves of up to pointCount points in every form the evaluation uses, so that
    // adding and evaluating that many points afterwards allocates nothing.
    void reserve(size_t pointCount);

    const std::vector<CurvePoint>& getDerivedPoints() const { return derivedPoints; }
    bool isDerivedDirty() const { return derivedDirty; }

protected:
    void rebuild();

    std::vector<CurvePoint> derivedPoints;
    CurveScratch derivedScratch;
    bool derivedDirty = false;
    float fade = 0.0f;
};

}  // namespace Core::Math
