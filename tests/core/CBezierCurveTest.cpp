/*
 * Checks three curve shapes, a polyline, a Bezier curve and a blend of both, through the same
 * calls: points are added, then the curve is read at a parameter t. Expected values are either
 * worked out by hand or come from two helpers that reach the same curve by another route. The
 * blend stores the square root of the amount it is given and builds a derived polygon when it is
 * evaluated, so most of its tests set the fade first, then add points, then read. The last tests
 * render a polyline into a table of floats and check the cells and the memory beside them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CORE/CBezierCurve.h"

namespace {

using Core::Math::CBasicCurve;
using Core::Math::CBezierCurve;
using Core::Math::CBezierCurveLinFade;
using Core::Math::CurvePoint;

// Bezier point by the Bernstein form: a different route to the same curve than de Casteljau,
// so the two agree to rounding (1e-12 on coordinates of order 1).
CurvePoint bernstein(const std::vector<CurvePoint>& p, double t)
{
    // n is the degree. An empty list gives -1, so the loop does not run and the start value is
    // returned.
    const int n = static_cast<int>(p.size()) - 1;
    CurvePoint out;
    double binomial = 1.0;
    for (int i = 0; i <= n; ++i) {
        // std::pow(0, 0) is 1, so at t = 0 the first point gets the whole weight and at t = 1 the
        // last one does.
        const double weight = binomial * std::pow(t, i) * std::pow(1.0 - t, n - i);
        out.x += weight * p[i].x;
        out.y += weight * p[i].y;
        // Steps from C(n, i) to C(n, i + 1) without factorials: for four points the values run 1,
        // 3, 3, 1.
        binomial = binomial * (n - i) / (i + 1);
    }
    return out;
}

// The derived polygon written out from its definition, for a stored fade f.
std::vector<CurvePoint> derivedPolygon(const std::vector<CurvePoint>& p, float f)
{
    // With e at most 0.5 the near offsets reach 0.4 and the mirrored ones start at 0.6, so the two
    // clusters of a segment cannot cross.
    const float e = std::min(0.5f, f);
    std::vector<CurvePoint> out;
    for (size_t m = 0; m < p.size(); ++m) {
        out.push_back(p[m]);
        // The last point opens no segment, so four points give 3 x 11 + 1 = 34 entries.
        if (m + 1 == p.size())
            break;
        auto at = [&](double a) {
            out.push_back({p[m].x + (p[m + 1].x - p[m].x) * a, p[m].y + (p[m + 1].y - p[m].y) * a});
        };
        // Offsets near the segment's start, rising: for e = 0.2 they are 0.0125, 0.025, 0.05, 0.1
        // and 0.16. The product is formed in float, and the exact comparisons of derived points
        // depend on that rounding.
        for (float k : {0.0625f, 0.125f, 0.25f, 0.5f, 0.8f})
            at(static_cast<float>(k * e));
        // The mirrored cluster, with k falling so that the fractions go on rising: 0.84, 0.9,
        // 0.95, 0.975, 0.9875 for e = 0.2. Here the arithmetic is in double and rounds to float
        // once at the end.
        for (double k : {0.8, 0.5, 0.25, 0.125, 0.0625})
            at(static_cast<float>(1.0 - k * e));
    }
    return out;
}

CurvePoint valueAt(CBasicCurve& curve, float t)
{
    // Starts far from the origin, so a buffer handed back unwritten cannot pass for the (0, 0)
    // expected of an empty curve.
    CurvePoint out{99.0, 99.0};
    return curve.get_value(out, t);
}

// The coordinates are narrowed to float on the way in, so 0.9 is not kept exactly. Comparisons at
// 1e-10 or tighter therefore take the control points back from getPoints() instead of using the
// input list.
void addPoints(CBasicCurve& curve, const std::vector<CurvePoint>& points)
{
    for (const CurvePoint& p : points)
        curve.add_point(static_cast<float>(p.x), static_cast<float>(p.y));
}

// The y values go up, down and up again, which keeps the polyline and the Bezier curve well apart
// between the ends.
const std::vector<CurvePoint> kWave = {{0.0, 0.0}, {0.25, 0.9}, {0.5, 0.2}, {1.0, 1.0}};

TEST(CBezierCurveTest, EmptyCurvesGiveTheOriginAndOnePointCurvesThatPoint)
{
    CBasicCurve polyline;
    CBezierCurve bezier;
    CBezierCurveLinFade faded;
    faded.set_fade(0.04f);
    // Stored fades of 0.2 and 1 take different branches of the blend, and both have to cope with
    // no points and with one.
    CBezierCurveLinFade fadedFull;
    fadedFull.set_fade(1.0f);
    std::vector<std::pair<std::string, CBasicCurve*>> shapes = {
        {"polyline", &polyline}, {"bezier", &bezier}, {"faded", &faded}, {"fadedFull", &fadedFull}};
    for (auto& [name, curve] : shapes) {
        SCOPED_TRACE(name);
        for (float t : {0.0f, 0.3f, 1.0f}) {
            const CurvePoint p = valueAt(*curve, t);
            EXPECT_EQ(p.x, 0.0);
            EXPECT_EQ(p.y, 0.0);
        }
        // Both coordinates are exact in binary, so the checks below can ask for equality even
        // after blending.
        curve->add_point(0.375f, -0.5f);
        for (float t : {0.0f, 0.3f, 1.0f}) {
            const CurvePoint p = valueAt(*curve, t);
            EXPECT_EQ(p.x, 0.375);
            EXPECT_EQ(p.y, -0.5);
        }
        EXPECT_EQ(curve->get_num_points(), 1);
        curve->clear();
        EXPECT_EQ(curve->get_num_points(), 0);
        EXPECT_EQ(valueAt(*curve, 0.5f).y, 0.0);
    }
}

TEST(CBezierCurveTest, PolylineInterpolatesSegmentsAndHoldsItsEnds)
{
    CBasicCurve curve;
    addPoints(curve, {{0, 0}, {1, 1}, {2, 0}});
    struct Row {
        float t;
        double x, y;
    };
    // Three points make two segments that share t evenly: t = 0.75 lies at 1.5 segments, halfway
    // down the second one, which is (1.5, 0.5). Values of t outside 0 to 1 hold the nearer end.
    const Row rows[] = {{0.0f, 0, 0}, {0.25f, 0.5, 0.5}, {0.5f, 1, 1}, {0.75f, 1.5, 0.5},
                        {1.0f, 2, 0}, {1.5f, 2, 0},      {-0.5f, 0, 0}, {-3.0f, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.t);
        const CurvePoint p = valueAt(curve, row.t);
        EXPECT_DOUBLE_EQ(p.x, row.x);
        EXPECT_DOUBLE_EQ(p.y, row.y);
    }
}

TEST(CBezierCurveTest, PointsKeepTheirInsertionOrder)
{
    CBasicCurve curve;
    addPoints(curve, {{1, 1}, {0, 0}});
    EXPECT_EQ(curve.getPoints()[0].x, 1.0);
    // A quarter of the way from x = 1 to x = 0 is 0.75; a list sorted by x would give 0.25.
    EXPECT_DOUBLE_EQ(valueAt(curve, 0.25f).x, 0.75) << "the polyline runs from the first added point";
}

TEST(CBezierCurveTest, BezierMatchesTheBernsteinForm)
{
    CBezierCurve two;
    addPoints(two, {{0, 0}, {1, 2}});
    const CurvePoint mid = valueAt(two, 0.3f);
    EXPECT_NEAR(mid.x, 0.3, 1e-7) << "two points give the straight segment (t is a float)";
    EXPECT_NEAR(mid.y, 0.6, 1e-7);

    CBezierCurve three;
    addPoints(three, {{0, 0}, {0.5, 1}, {1, 0}});
    const CurvePoint half = valueAt(three, 0.5f);
    // At t = 0.5 the three weights are 0.25, 0.5 and 0.25. Only the middle point has a y other
    // than 0, hence 0.5 x 1 for y.
    EXPECT_DOUBLE_EQ(half.x, 0.25 * 0 + 0.5 * 0.5 + 0.25 * 1);
    EXPECT_DOUBLE_EQ(half.y, 0.5);

    CBezierCurve wave;
    addPoints(wave, kWave);
    for (float t : {0.0f, 0.125f, 0.4f, 0.77f, 1.0f}) {
        SCOPED_TRACE(t);
        const CurvePoint expected = bernstein(wave.getPoints(), t);
        const CurvePoint p = valueAt(wave, t);
        EXPECT_NEAR(p.x, expected.x, 1e-12);
        EXPECT_NEAR(p.y, expected.y, 1e-12);
    }
    EXPECT_FALSE(wave.isBezierDirty()) << "evaluation clears the flag";
    wave.add_point(1.0f, 0.0f);
    EXPECT_TRUE(wave.isBezierDirty()) << "adding a point sets it";
}

TEST(CBezierCurveTest, FadeEndsAreThePolylineAndThePlainBezier)
{
    CBasicCurve polyline;
    CBezierCurve bezier;
    addPoints(polyline, kWave);
    addPoints(bezier, kWave);

    CBezierCurveLinFade zero;
    zero.set_fade(0.0f);
    addPoints(zero, kWave);
    CBezierCurveLinFade one;
    one.set_fade(1.0f);
    addPoints(one, kWave);

    for (float t : {0.0f, 0.1f, 0.33f, 0.5f, 0.9f, 1.0f}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(valueAt(zero, t).x, valueAt(polyline, t).x) << "fade 0 is the polyline exactly";
        EXPECT_EQ(valueAt(zero, t).y, valueAt(polyline, t).y);
        // C + (B - C) x 1 may differ from B by one rounding.
        EXPECT_NEAR(valueAt(one, t).x, valueAt(bezier, t).x, 1e-15);
        EXPECT_NEAR(valueAt(one, t).y, valueAt(bezier, t).y, 1e-15);
    }
}

// A stored fade of 0.2 lies in the range where the derived polygon's curve is the result by
// itself, with no share of the polyline or the plain Bezier mixed in.
TEST(CBezierCurveTest, MiddleFadeIsTheBezierOfTheDerivedPolygon)
{
    CBezierCurveLinFade curve;
    curve.set_fade(0.04f);
    EXPECT_FLOAT_EQ(curve.getFade(), 0.2f) << "the square root is stored";
    addPoints(curve, kWave);
    const std::vector<CurvePoint> polygon = derivedPolygon(curve.getPoints(), curve.getFade());
    for (float t : {0.0f, 0.2f, 0.5f, 0.8f, 1.0f}) {
        SCOPED_TRACE(t);
        const CurvePoint expected = bernstein(polygon, t);
        const CurvePoint p = valueAt(curve, t);
        // 34 control points: the Bernstein sum loses a few more bits than de Casteljau.
        EXPECT_NEAR(p.x, expected.x, 1e-10);
        EXPECT_NEAR(p.y, expected.y, 1e-10);
    }
    // The corners' clusters pull the curve towards the polyline: closer than the plain Bezier.
    CBasicCurve polyline;
    CBezierCurve bezier;
    addPoints(polyline, kWave);
    addPoints(bezier, kWave);
    const double derivedGap = std::fabs(valueAt(curve, 0.3f).y - valueAt(polyline, 0.3f).y);
    const double plainGap = std::fabs(valueAt(bezier, 0.3f).y - valueAt(polyline, 0.3f).y);
    // At t = 0.3 the polyline is at y = 0.81 and the plain Bezier near 0.46, a gap of about 0.35
    // that the derived curve has to undercut.
    EXPECT_LT(derivedGap, plainGap);
}

TEST(CBezierCurveTest, DerivedPolygonHasElevenPointsPerSegment)
{
    CBezierCurveLinFade curve;
    curve.set_fade(0.09f);
    addPoints(curve, {{0, 0}, {0.5, 1}, {1, 0}});
    CurvePoint out;
    // The polygon is built by evaluation, so this call has to come before getDerivedPoints() is
    // read.
    curve.evaluate_cached(0.5f, out);
    const auto& derived = curve.getDerivedPoints();
    ASSERT_EQ(derived.size(), 23u);
    EXPECT_EQ(derived[0].x, 0.0);
    EXPECT_EQ(derived[11].x, 0.5) << "the curve's own points stay in it";
    EXPECT_EQ(derived[22].x, 1.0);
    // The stored fade is 0.3, so the first offset is 0.0625 x 0.3 = 0.01875 of a segment 0.5 wide,
    // x = 0.009375. Its mirror image, entry 10, sits at 0.490625.
    EXPECT_DOUBLE_EQ(derived[1].x, 0.5 * static_cast<float>(0.0625f * curve.getFade()));
    EXPECT_DOUBLE_EQ(derived[10].x, 0.5 * static_cast<float>(1.0 - 0.0625 * curve.getFade()));
    EXPECT_FALSE(curve.isDerivedDirty());
}

TEST(CBezierCurveTest, BlendRegimesWeighThePartsByTheStoredFade)
{
    CBasicCurve polyline;
    CBezierCurve bezier;
    addPoints(polyline, kWave);
    addPoints(bezier, kWave);
    struct Row {
        const char* name;
        float amount;
        bool towardsBezier;  // false: between polyline and cached, true: between cached and Bezier
        double weight;
    };
    // The amounts are squares of the f in the names: 0.0025 is stored as 0.05, and ten times that
    // is the weight 0.5. At f = 0.1 the weight reaches 1 and the polyline has dropped out.
    const Row rows[] = {
        {"f 0.05, a tenth of the way is half", 0.0025f, false, 0.5},
        {"f 0.1 is the cached curve", 0.01f, false, static_cast<float>(10.0f * std::sqrt(0.01f))},
        {"f 0.75 moves a quarter to Bezier", 0.5625f, true, 0.25},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CBezierCurveLinFade curve;
        curve.set_fade(row.amount);
        addPoints(curve, kWave);
        for (float t : {0.15f, 0.6f}) {
            CurvePoint cached;
            // Read from the same curve object, so the reference uses the polygon of this row's own
            // fade.
            curve.evaluate_cached(t, cached);
            const CurvePoint from = row.towardsBezier ? cached : valueAt(polyline, t);
            const CurvePoint to = row.towardsBezier ? valueAt(bezier, t) : cached;
            const CurvePoint p = valueAt(curve, t);
            EXPECT_NEAR(p.y, from.y + (to.y - from.y) * row.weight, 1e-7);
        }
    }
}

TEST(CBezierCurveTest, ChangingTheFadeKeepsTheOldPolygonUntilInvalidated)
{
    CBezierCurveLinFade curve;
    curve.set_fade(0.04f);
    addPoints(curve, kWave);
    const CurvePoint before = valueAt(curve, 0.4f);
    const std::vector<CurvePoint> oldPolygon = curve.getDerivedPoints();

    curve.set_fade(0.16f);  // stored 0.4: still the cached regime
    const CurvePoint after = valueAt(curve, 0.4f);
    EXPECT_EQ(after.y, before.y) << "the derived polygon of the old fade is kept";
    EXPECT_EQ(curve.getDerivedPoints().size(), oldPolygon.size());

    // The list ends up as the same four points as before, so a changed value can only come from
    // the new fade.
    curve.add_point(1.0f, 0.5f);
    curve.clear();
    addPoints(curve, kWave);
    const CurvePoint rebuilt = valueAt(curve, 0.4f);
    const CurvePoint expected = bernstein(derivedPolygon(curve.getPoints(), curve.getFade()), 0.4f);
    EXPECT_NE(rebuilt.y, before.y);
    EXPECT_NEAR(rebuilt.y, expected.y, 1e-10);
}

// A shape that replaces the cached evaluation: the faded evaluation must go through it.
class ConstantCachedCurve : public CBezierCurveLinFade {
public:
    // 7 lies far outside the 0 to 1 range of the wave's y values, so the real curve cannot produce
    // it.
    void evaluate_cached(float, CurvePoint& out) override { out = {0.5, 7.0}; }
};

TEST(CBezierCurveTest, CachedEvaluationCanBeReplacedByADerivedClass)
{
    ConstantCachedCurve curve;
    // Stored as 0.3, inside the range without blending, so the constant must arrive unchanged.
    curve.set_fade(0.09f);
    addPoints(curve, kWave);
    EXPECT_EQ(valueAt(curve, 0.3f).y, 7.0);
}

TEST(CBezierCurveTest, ScratchGrowsToTheListSizePlusTen)
{
    CBezierCurve curve;
    addPoints(curve, kWave);
    valueAt(curve, 0.5f);
    Core::Math::CurveScratch scratch;
    std::vector<CurvePoint> points(4);
    scratch.fill(points);
    EXPECT_EQ(scratch.getCapacity(), 14);
    points.resize(12);
    scratch.fill(points);
    EXPECT_EQ(scratch.getCapacity(), 14) << "still large enough";
    points.resize(15);
    // 15 no longer fits in 14, so the capacity becomes 15 + 10 = 25; the 12 points before it
    // caused no growth.
    scratch.fill(points);
    EXPECT_EQ(scratch.getCapacity(), 25);
}

TEST(CBezierCurveTest, RenderTableFillsCellsFromTheFirstSegmentThatReachesThem)
{
    CBasicCurve curve;
    addPoints(curve, {{0, 0}, {1, 1}});
    // The start value 5 is above any y of this curve, so a cell that was not touched breaks the
    // upper bound below.
    std::vector<float> table(100, 5.0f);
    curve.render_table(table.data(), 100, 128);
    EXPECT_EQ(table[0], 0.0078125f) << "the y of the first step";
    EXPECT_EQ(table[99], 1.0f);
    for (size_t i = 0; i < table.size(); ++i) {
        ASSERT_GE(table[i], 0.0f) << "cell " << i << " is written";
        // Each cell holds the y at the end of the first step that starts inside it: never
        // before the cell, at most one step (1/128) past its end.
        ASSERT_GE(table[i], i / 100.0f);
        ASSERT_LE(table[i], (i + 1) / 100.0f + 1.0f / 128.0f + 1e-6f);
    }

    // The table still holds the previous result here, so the -1 values show that it is reset
    // before any step is drawn.
    curve.render_table(table.data(), 100, 0);
    for (float cell : table)
        ASSERT_EQ(cell, -1.0f) << "no steps: every cell stays -1";
}

TEST(CBezierCurveTest, RenderTableInterpolatesAcrossWideSteps)
{
    CBasicCurve curve;
    addPoints(curve, {{0, 0}, {1, 1}});
    std::vector<float> table(64, 0.0f);
    // Two steps over 64 cells: each spans 32 cells and is filled by the linear ramp.
    curve.render_table(table.data(), 64, 2);
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_NEAR(table[31], 0.5f, 1e-6);
    // The first step ramps from cell 0 to cell 31, which is 31 gaps, so cell 16 holds 16/31 of
    // 0.5, about 0.258. The second step starts again from 0.5 at cell 32, so cells 31 and 32 are
    // equal.
    EXPECT_NEAR(table[16], 0.5f * 16.0f / 31.0f, 1e-6);
    EXPECT_NEAR(table[32], 0.5f, 1e-6);
    EXPECT_NEAR(table[63], 1.0f, 1e-6);
}

TEST(CBezierCurveTest, RenderTableNeverWritesOutsideTheTable)
{
    CBasicCurve curve;
    // The x values run from -0.5 to 2, past both ends of the table's 0 to 1 range.
    addPoints(curve, {{-0.5, 0.1}, {0.5, 0.3}, {2.0, 0.7}});
    // One extra float on each side acts as a guard; the table proper is entries 1 to 40. The
    // curve's y stays between 0.1 and 0.7, so 9 cannot be a rendered value.
    std::vector<float> guarded(40 + 2, 9.0f);
    curve.render_table(guarded.data() + 1, 40, 50);
    EXPECT_EQ(guarded.front(), 9.0f);
    EXPECT_EQ(guarded.back(), 9.0f);
    for (size_t i = 1; i <= 40; ++i)
        ASSERT_NE(guarded[i], 9.0f);
}

}  // namespace
