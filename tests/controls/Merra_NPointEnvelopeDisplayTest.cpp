// The envelope editor's model: the area, tempo and zoom settings, the automatic zoom in fit and
// follow mode, handle kinds and positions from the envelope, the curve kinds, the play position
// with its highlight counters, and the context menu's frame following attach and remove.
#include "Controls/Merra_NPointEnvelopeDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_DrawingHelpers.h"
#include "libFX/CNPointEnvelope.h"
#include "support/FilmStripPng.h"

using Merra::CPoint;
using Merra::CRect;
using Merra::EnvelopePointView;
using Merra::Merra_NPointEnvelopeDisplay;

namespace {

// The time is the length of the segment that ends at the point, in milliseconds, not a position on
// the time axis: times 200 and 300 put the second point at 500. Curve and flag default to a
// straight segment with a freely movable handle, so a plain case needs just {time, level}.
struct FlaggedPointSpec {
    double time;
    float level;
    float curve = 0.0f;
    int32_t flag = 0;
};

// Replaces the envelope's points in list order; index -1 appends. It does not touch a display, so
// a test that fills an envelope after building the editor has to call syncFromEnvelope (or a
// rebuild) before it reads the handles.
void fill(libFX::CNPointEnvelope& envelope, const std::vector<FlaggedPointSpec>& points)
{
    envelope.clearPoints();
    for (const FlaggedPointSpec& p : points) {
        libFX::NPoint point;
        point.timeMs = p.time;
        point.level = p.level;
        point.curve = p.curve;
        point.flag = p.flag;
        envelope.insertPoint(-1, point);
    }
}

// A display of (0, 0, 200, 100) without a bitmap: 8-pixel handles, area (5.5, 5.5, 194.5, 89.5).
struct Editor {
    // The envelope is filled before the display is built because the constructor already lays out
    // the handles from it. Tests that pass points can read handles[1] without a sync of their own.
    explicit Editor(const std::vector<FlaggedPointSpec>& points = {})
    {
        fill(envelope, points);
        display = new Merra_NPointEnvelopeDisplay(CRect(0, 0, 200, 100), nullptr, &envelope, nullptr, false);
    }
    // Gives back the reference that came with new. This body runs before the members are
    // destroyed, so the display still has a living envelope behind its pointer while it goes.
    ~Editor() { display->forget(); }
    libFX::CNPointEnvelope envelope;
    Merra_NPointEnvelopeDisplay* display = nullptr;
};

}  // namespace

TEST(Merra_NPointEnvelopeDisplay, ConstructionSetsTheAreaAndTheDefaults)
{
    Editor e;
    Merra_NPointEnvelopeDisplay& d = *e.display;
    // Left, top and right are inset by half the handle width plus 1.5: 8 / 2 + 1.5 = 5.5, hence
    // 200 - 5.5 = 194.5 on the right. The bottom inset is a fixed 10.5.
    EXPECT_EQ(d.area.left, 5.5);
    EXPECT_EQ(d.area.top, 5.5);
    EXPECT_EQ(d.area.right, 194.5);
    EXPECT_EQ(d.area.bottom, 89.5);
    EXPECT_EQ(d.getTag(), 0);
    // This starting index matters to the highlight counters: a first move to a lower index, as in
    // PlayPositionLightsThePassedPoint, must not light a point.
    EXPECT_EQ(d.playIndex, 4);
    EXPECT_EQ(d.followMode, 1);
    EXPECT_EQ(d.getCurveKind(), 0);
    EXPECT_EQ(d.getSpareValue1(), 5.0f);
    EXPECT_EQ(d.getSpareValue2(), -1.0f);
    EXPECT_EQ(d.dragHandle, -1);
    EXPECT_EQ(d.hoverHandle, -1);
    EXPECT_EQ(d.menuHandle, -1);
    EXPECT_EQ(d.labelFont, &Merra::standardFont);
    // The menu exists from construction on, still empty, and reports to the display itself, so
    // entries can be added later without wiring up a listener.
    ASSERT_NE(d.getMenu(), nullptr);
    EXPECT_STREQ(d.getMenu()->getClassName(), "COptionMenu");
    EXPECT_EQ(d.getMenu()->getNbEntries(), 0);
    EXPECT_EQ(d.getMenu()->getListener(), &d);
    // Only the start handle, ending at 0, far inside the follow margin of the 189-pixel area:
    // the zoom becomes 0 + 1000 - (1000 - 150 / 189 x 1000).
    ASSERT_EQ(d.handles.size(), 1u);
    EXPECT_NEAR(d.getTimeZoom(), 150.0 / 189.0 * 1000.0, 1e-3);
    EXPECT_TRUE(d.isTypeOf("Merra_NPointEnvelopeDisplay"));
    EXPECT_TRUE(d.isTypeOf("CControl"));
    EXPECT_TRUE(d.isTypeOf("CView"));
    EXPECT_FALSE(d.isTypeOf("CKnob"));
    // The display is passed as the sender here, not its menu, and such a click is answered with 0.
    EXPECT_EQ(d.controlModifierClicked(&d, Merra::kLButton), 0);
}

TEST(Merra_NPointEnvelopeDisplay, AreaAndHandleSizeFollowTheBitmapAndTheViewSize)
{
    // The areas show which measure counts. For the 12 x 9 handle the top inset is 12 / 2 + 1.5 =
    // 7.5, so it follows the handle's width, not its height; the bottom stays at 100 - 10.5 = 89.5
    // in both rows.
    struct Case {
        const char* name;
        int width, frameHeight, frames;
        bool threeFrames;
        double handleWidth, handleHeight;
        CRect area;
    };
    const Case cases[] = {
        {"two frames", 12, 9, 2, false, 12, 9, CRect(7.5, 7.5, 192.5, 89.5)},
        {"three frames", 10, 7, 3, true, 10, 7, CRect(6.5, 6.5, 193.5, 89.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Merra::CBitmap* bitmap = testsupport::filmStripBitmap(c.width, c.frameHeight,
                                                              testsupport::distinctColours(c.frames));
        libFX::CNPointEnvelope envelope;
        auto* d = new Merra_NPointEnvelopeDisplay(CRect(0, 0, 200, 100), nullptr, &envelope, bitmap, c.threeFrames);
        EXPECT_EQ(d->handleWidth, c.handleWidth);
        // The height is that of one frame, 9 or 7, not that of the whole strip, and the last
        // constructor argument has to agree with the number of frames in the bitmap.
        EXPECT_EQ(d->handleHeight, c.handleHeight);
        EXPECT_EQ(d->area.left, c.area.left);
        EXPECT_EQ(d->area.top, c.area.top);
        EXPECT_EQ(d->area.right, c.area.right);
        EXPECT_EQ(d->area.bottom, c.area.bottom);
        d->forget();
        bitmap->forget();
    }

    // A new size computes the area again and lays the handles out in it; a view too small for
    // the margins keeps its edges in order.
    Editor e({{500, 1.0f}});
    e.display->setViewSize(CRect(10, 20, 410, 220));
    EXPECT_EQ(e.display->area.left, 15.5);
    EXPECT_EQ(e.display->area.top, 25.5);
    EXPECT_EQ(e.display->area.right, 404.5);
    EXPECT_EQ(e.display->area.bottom, 209.5);
    const EnvelopePointView& point = e.display->handles[1];
    // Handle 0 is the start handle, so handles[1] belongs to the first point. Its x counts from
    // the area's left edge, while handleRect below is in view coordinates and adds the 15.5. The
    // zoom is read back instead of written as a number because follow mode may have changed it.
    // The 389 is 404.5 - 15.5.
    EXPECT_NEAR(point.x, 500.0 / double(e.display->timeZoom) * 389.0, 1e-9);
    EXPECT_NEAR(point.handleRect.left, 15.5 + point.x - 4.0, 1e-9);
    // With the usual insets this view would give left 5.5 and right 0.5, and top 5.5 and bottom
    // -2.5. The edges must not cross, as the area's width and height go into the time and level
    // mapping.
    e.display->setViewSize(CRect(0, 0, 6, 8));
    EXPECT_LE(e.display->area.left, e.display->area.right);
    EXPECT_LE(e.display->area.top, e.display->area.bottom);
}

TEST(Merra_NPointEnvelopeDisplay, TempoZoomScrollAndGhostSettings)
{
    Editor e;
    Merra_NPointEnvelopeDisplay& d = *e.display;
    d.followMode = 0;
    // Tempo is limited to 10..1000 and zoom to at least 1. With tempo sync the zoom is limited
    // first and then multiplied by 128 / tempo: 0.25 becomes 1, and at tempo 64 it is stored as 1
    // x 128 / 64 = 2.
    struct Case {
        const char* name;
        bool synced;
        float tempoIn;
        float zoomIn;
        float tempo, zoom;
    };
    const Case cases[] = {
        {"tempo below the range", false, 5.0f, 10.0f, 10.0f, 10.0f},
        {"tempo above the range", false, 2000.0f, 10.0f, 1000.0f, 10.0f},
        {"zoom below one", false, 120.0f, 0.5f, 120.0f, 1.0f},
        {"synced zoom at tempo 64", true, 64.0f, 100.0f, 64.0f, 200.0f},
        {"synced zoom at tempo 256", true, 256.0f, 100.0f, 256.0f, 50.0f},
        {"synced zoom below one", true, 64.0f, 0.25f, 64.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.tempoSync = c.synced;
        // The tempo goes in before the zoom, since setTimeZoom scales by the tempo in force at the
        // time of the call.
        d.setTempo(c.tempoIn);
        EXPECT_EQ(d.getTempo(), c.tempo);
        d.setTimeZoom(c.zoomIn);
        EXPECT_FLOAT_EQ(d.getTimeZoom(), c.zoom);
    }
    d.tempoSync = false;
    d.setScrollTime(-20.0f);
    EXPECT_EQ(d.scrollTime, 0.0f);
    d.setScrollTime(35.0f);
    EXPECT_EQ(d.scrollTime, 35.0f);

    for (auto [in, out] : {std::pair{-0.2f, 0.0f}, {1.3f, 1.0f}, {0.4f, 0.4f}, {0.0f, 0.0f}}) {
        d.setGhostAmount(in);
        EXPECT_EQ(d.ghostAmount, out) << in;
    }
    // A NaN fails every ordinary comparison, so a limiter has to be written in a way that lets it
    // end at the lower limit. If it got through, it would spread into the handle positions.
    d.setGhostAmount(NAN);
    EXPECT_EQ(d.ghostAmount, 0.0f);
    // Values that are not numbers fall to the lower limits.
    d.setTempo(NAN);
    EXPECT_EQ(d.getTempo(), 10.0f);
    d.setTimeZoom(NAN);
    EXPECT_EQ(d.getTimeZoom(), 1.0f);
    d.setScrollTime(NAN);
    EXPECT_EQ(d.scrollTime, 0.0f);
    d.setSpareValue1(2.5f);
    d.setSpareValue2(7.0f);
    EXPECT_EQ(d.getSpareValue1(), 2.5f);
    EXPECT_EQ(d.getSpareValue2(), 7.0f);
    // Cleared first, so that the dirty mark checked below can come from setEditable alone.
    d.setDirty(false);
    d.setEditable(false);
    EXPECT_FALSE(d.editable);
    EXPECT_TRUE(d.isDirty());
}

TEST(Merra_NPointEnvelopeDisplay, AutomaticZoomFitsOrFollowsTheEnvelope)
{
    // Fit mode makes the zoom the total time plus 50, and tempo sync scales both parts: (30 + 50)
    // x 128 / 64 = 160. Follow mode looks at the room right of the end. At zoom 1000 an end at 950
    // leaves 50, less than 100, so the zoom becomes 950 + 100. An end at 100 leaves 900, more than
    // 750, so it becomes 100 + 750. An end at 600 leaves 400, within the band, and the zoom stays.
    struct Case {
        const char* name;
        int32_t followMode;
        bool synced;
        float tempo;
        float zoomBefore;  // stored zoom before the rebuild
        std::vector<FlaggedPointSpec> points;
        float zoom;
    };
    // Follow cases: a 200-pixel area, so 20 pixels are 100 time units and the margin is 750.
    const Case cases[] = {
        {"fit a total of 30", 0, false, 120.0f, 1000.0f, {{10, 0.5f}, {20, 0.2f}}, 80.0f},
        {"fit no points", 0, false, 120.0f, 1000.0f, {}, 50.0f},
        {"fit synced at tempo 64", 0, true, 64.0f, 1000.0f, {{30, 0.5f}}, 160.0f},
        {"follow an end near the edge", 1, false, 120.0f, 1000.0f, {{450, 1.0f}, {500, 0.0f}}, 1050.0f},
        {"follow an end far from the edge", 1, false, 120.0f, 1000.0f, {{100, 1.0f}}, 850.0f},
        {"follow an end inside the band", 1, false, 120.0f, 1000.0f, {{600, 1.0f}}, 1000.0f},
        // In display time the end lies at 475 x 128 / 64 = 950.
        {"follow synced at tempo 64", 1, true, 64.0f, 1000.0f, {{475, 1.0f}}, 1050.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor e;
        Merra_NPointEnvelopeDisplay& d = *e.display;
        d.followMode = c.followMode;
        d.tempoSync = c.synced;
        d.tempo = c.tempo;
        d.setArea(CRect(0, 0, 200, 80));
        fill(e.envelope, c.points);
        // Written straight to the field and as the last step before the sync, so that neither the
        // limits of setTimeZoom nor the layout done by setArea can move the case's starting value.
        d.timeZoom = c.zoomBefore;
        d.syncFromEnvelope();
        EXPECT_NEAR(d.getTimeZoom(), c.zoom, 1e-3);
        // The handles are laid out with the new zoom.
        const double end = double(d.handles.back().startTime + d.handles.back().segmentTime);
        // The handle times are already in display time, scaled by 128 / tempo when synced, so the
        // expected x needs no tempo factor: 950 / 1050 x 200 in the last case. Without points the
        // last handle is the start handle at x 0.
        EXPECT_NEAR(d.handles.back().x, end / double(c.zoom) * 200.0, 1e-3);
    }
}

TEST(Merra_NPointEnvelopeDisplay, HandlesTakeTheirKindsAndPositionsFromTheEnvelope)
{
    Editor e;
    libFX::CNPointEnvelope& env = e.envelope;
    // The first two limits are the level range. The start level of 0.5 within -1..1 becomes (0.5 +
    // 1) / 2 = 0.75 on the start handle.
    env.setRanges(-1.0f, 1.0f, 0.0f, 80000.0f, -10.0f, 10.0f);
    env.startLevel = 0.5f;
    // The four flags cover both bits and their combination. Flag 1 fixes the time, flag 2 fixes
    // the level, and with 3 the first one wins, so the handle moves in level only.
    fill(env, {{200, 1.0f, 0.0f, 0}, {300, 0.25f, 2.0f, 1}, {100, -1.0f, -3.0f, 2}, {400, 0.0f, 0.0f, 3}});
    Merra_NPointEnvelopeDisplay& d = *e.display;
    d.followMode = 0;
    d.setArea(CRect(10, 20, 210, 120));
    d.syncFromEnvelope();
    ASSERT_EQ(d.handles.size(), 5u);
    // Fit: the total 1000 plus 50.
    ASSERT_FLOAT_EQ(d.getTimeZoom(), 1050.0f);

    const int32_t kinds[] = {EnvelopePointView::kLevelOnly, EnvelopePointView::kFree, EnvelopePointView::kLevelOnly,
                             EnvelopePointView::kTimeOnly, EnvelopePointView::kLevelOnly};
    // The neighbours are indices into the handle list. The start handle names itself as its
    // previous one, so following previous cannot leave the list, while -1 marks the end for next.
    const int32_t previous[] = {0, 0, 1, 2, 3};
    const int32_t next[] = {1, 2, 3, 4, -1};
    // The start times are running sums of the segments before: 0, 200, 200 + 300 = 500, 500 + 100
    // = 600. The last segment of 400 then ends at the total of 1000.
    const double start[] = {0, 0, 200, 500, 600};
    const double segment[] = {0, 200, 300, 100, 400};
    // The points' levels are taken as stored; the start handle's is mapped into 0..1.
    const float levels[] = {0.75f, 1.0f, 0.25f, -1.0f, 0.0f};
    double lastY = 0.0;
    for (size_t i = 0; i < d.handles.size(); ++i) {
        SCOPED_TRACE(i);
        const EnvelopePointView& h = d.handles[i];
        EXPECT_EQ(h.kind, kinds[i]);
        EXPECT_EQ(h.flags, i == 0 ? 1 : 0);
        // Handle i stands for point i - 1, because the start handle takes the first place and has
        // no point behind it.
        EXPECT_EQ(h.point, i == 0 ? nullptr : env.getPoint(int32_t(i) - 1));
        EXPECT_EQ(h.previous, previous[i]);
        EXPECT_EQ(h.next, next[i]);
        EXPECT_DOUBLE_EQ(h.startTime, start[i]);
        EXPECT_DOUBLE_EQ(h.segmentTime, segment[i]);
        EXPECT_FLOAT_EQ(h.level, levels[i]);
        const double x = (start[i] + segment[i]) / 1050.0 * 200.0;
        // Levels are not limited to the area: the stored -1 gives y = 100 + 100 = 200, below an
        // area that is 100 high.
        const double y = 100.0 - double(levels[i]) * 100.0;
        EXPECT_NEAR(h.x, x, 1e-4);
        EXPECT_NEAR(h.y, y, 1e-4);
        EXPECT_NEAR(h.handleRect.left, 10.0 + x - 4.0, 1e-4);
        EXPECT_NEAR(h.handleRect.top, 20.0 + y - 4.0, 1e-4);
        EXPECT_NEAR(h.handleRect.right, 10.0 + x + 4.0, 1e-4);
        EXPECT_NEAR(h.handleRect.bottom, 20.0 + y + 4.0, 1e-4);
        // Direction is 1 when the handle lies lower on the screen than the one before, as y grows
        // downwards, and -1 otherwise, which includes equal heights. The start handle is compared
        // with y 0.
        EXPECT_EQ(h.direction, y > lastY ? 1.0f : -1.0f);
        // The curve handle's corner is 0.4 along the bent segment from the previous handle.
        const CPoint from = i == 0 ? CPoint(0, 0) : CPoint(d.handles[i - 1].x, d.handles[i - 1].y);
        const double curve = i == 0 ? 0.0 : double(env.getPoint(int32_t(i) - 1)->curve);
        // The start handle has no segment before it, so its curve handle is worked out from the
        // area's corner with curve 0. The rectangle's left top lies on the bent line; it is not
        // centred on it.
        EXPECT_NEAR(h.curveHandleRect.left, 10.0 + from.x + (x - from.x) * 0.4, 1e-4);
        EXPECT_NEAR(h.curveHandleRect.top, 20.0 + from.y + (y - from.y) * double(Merra::bendCurve(0.4f, curve)),
                    1e-4);
        // Twice the width of the 8-pixel point handle.
        EXPECT_NEAR(h.curveHandleRect.getWidth(), 16.0, 1e-9);
        lastY = y;
    }

    // A fixed start point makes a start handle of kind 0.
    env.flags = 1;
    d.syncFromEnvelope();
    EXPECT_EQ(d.handles[0].kind, EnvelopePointView::kFixedStart);

    // Scrolling moves every handle left by the scrolled time.
    d.setScrollTime(100.0f);
    // setScrollTime lays the handles out by itself, with no sync in between. Handle 2 ends at 500,
    // so 400 remain after the scroll; the start handle goes to a negative x and is not held at the
    // edge.
    EXPECT_NEAR(d.handles[2].x, 400.0 / 1050.0 * 200.0, 1e-4);
    EXPECT_NEAR(d.handles[0].x, -100.0 / 1050.0 * 200.0, 1e-4);

    // Without an envelope the list stays as it was.
    d.setEnvelope(nullptr);
    EXPECT_EQ(d.handles.size(), 5u);
    // Dropping the envelope leaves the old handles in place, together with their point pointers,
    // so emptying the list takes this separate call.
    d.clearHandles();
    EXPECT_TRUE(d.handles.empty());
}

TEST(Merra_NPointEnvelopeDisplay, TempoSyncedPositionsDependOnTheZoomArgumentOnly)
{
    // Both the segment and the zoom are scaled by 128 / bpm, so the tempo cancels out in x. At 64
    // the segment is 600 and the zoom 1200, at 200 they are 192 and 384, and x is 100 in both.
    for (float bpm : {64.0f, 128.0f, 200.0f}) {
        SCOPED_TRACE(bpm);
        Editor e({{300, 1.0f}});
        Merra_NPointEnvelopeDisplay& d = *e.display;
        d.followMode = 0;
        d.tempoSync = true;
        d.tempo = bpm;
        d.setArea(CRect(0, 0, 200, 80));
        d.rebuildHandles(0);
        d.setTimeZoom(600.0f);
        // rebuildHandles lays out with the zoom as it stands and does not fit it again, unlike
        // syncFromEnvelope. A refit here would give zoom 350 at tempo 128, and x would be about
        // 171 instead of 100.
        d.rebuildHandles(0);
        EXPECT_NEAR(d.handles[1].segmentTime, 300.0 * 128.0 / bpm, 1e-3);
        EXPECT_NEAR(d.handles[1].x, 100.0, 1e-3);
        // setTimeScale doubles the visible span and refits the zoom.
        d.setTimeScale(2.0f);
        EXPECT_NEAR(d.getTimeZoom(), 350.0f * 128.0f / bpm, 1e-2);
        EXPECT_NEAR(d.handles[1].x, 300.0 / 350.0 * 200.0 / 2.0, 1e-3);
    }
}

TEST(Merra_NPointEnvelopeDisplay, MappingConvertsBothWays)
{
    Editor e;
    Merra_NPointEnvelopeDisplay& d = *e.display;
    d.setArea(CRect(0, 0, 250, 50));
    // The zoom and scale are written as fields because setTimeScale would also refit the zoom.
    // With these numbers 100 time units are 100 / 500 x 250 / 2 = 25 pixels, and 25 pixels lead
    // back to 100.
    d.timeZoom = 500.0f;
    d.timeScale = 2.0f;
    EXPECT_DOUBLE_EQ(d.timeToXSpan(nullptr, 100.0), 100.0 / 500.0 * 250.0 / 2.0);
    EXPECT_DOUBLE_EQ(d.xSpanToTime(nullptr, 25.0), 25.0 / 250.0 * 500.0 * 2.0);
    // Level runs against y: 1 - 10 / 50 = 0.8. These four mappings take a handle for the sake of
    // overriding classes; the base versions give their results without one.
    EXPECT_DOUBLE_EQ(d.yToLevel(nullptr, 10.0), 0.8);
    EXPECT_DOUBLE_EQ(d.levelToY(nullptr, 0.8), 10.0);

    e.envelope.setRanges(-2.0f, 2.0f, 0.0f, 80000.0f, -10.0f, 10.0f);
    EnvelopePointView h;
    h.startTime = 30.0;
    double time = 0.0;
    float level = 0.0f;
    // pointInfo turns a position into what the point would store: the time from the handle's own
    // start, 100 - 30 = 70, and the level in the envelope's range. With y 12.5 of 50 the share is
    // 0.75, and -2 + 0.75 x 4 = 1.
    d.pointInfo(&h, CPoint(25.0, 12.5), time, level);
    EXPECT_DOUBLE_EQ(time, 100.0 - 30.0);
    EXPECT_FLOAT_EQ(level, 1.0f);  // 0.75 of -2..2
    // Without a handle nothing is subtracted, so the time counts from the start of the axis.
    d.pointInfo(nullptr, CPoint(25.0, 50.0), time, level);
    EXPECT_DOUBLE_EQ(time, 100.0);
    EXPECT_FLOAT_EQ(level, -2.0f);
    // An empty area maps every span to no time instead of dividing by zero.
    d.setArea(CRect(0, 0, 0, 50));
    EXPECT_EQ(d.xSpanToTime(nullptr, 25.0), 0.0);
}

TEST(Merra_NPointEnvelopeDisplay, CurveKindsSelectTheirFunctions)
{
    Editor e;
    Merra_NPointEnvelopeDisplay& d = *e.display;
    // The sign of the curve picks the formula within a kind. In these rows a negative curve lifts
    // the value above the straight line (0.75 at t 0.5) and a positive one lowers it (0.2, 0.25
    // and 0.3125 at t 0.5).
    struct Case {
        int32_t kind;
        double curve;
        float t;
        float expected;
    };
    const Case cases[] = {
        {0, -2.0, 0.5f, 3.0f * 0.5f / 2.0f},                    // (1 - c) t / (1 - c t)
        {0, 3.0, 0.5f, 1.0f - 4.0f * 0.5f / 2.5f},              // 1 - (1 + c)(1 - t) / (c (1 - t) + 1)
        {1, 1.0, 0.5f, 0.25f},                                  // t^(c + 1)
        {1, -1.0, 0.5f, 0.75f},                                 // 1 - (1 - t)^(1 - c)
        {2, 0.5, 0.5f, 0.5f + (0.125f - 0.5f) * 0.5f},          // towards t^3
        {2, -1.0, 0.25f, 0.25f + (1.0f - 0.421875f - 0.25f)},   // towards 1 - (1 - t)^3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " curve " << c.curve);
        // One call switches two function pointers, the one for a single value and the one for a
        // point on a segment, and the checks below hold them to the same curve.
        d.setCurveKind(c.kind);
        EXPECT_EQ(d.getCurveKind(), c.kind);
        EXPECT_NEAR(d.curveValueFunction(c.t, c.curve), c.expected, 1e-6);
        CPoint p;
        // Time stays linear and just the level bends. In the first row x is 10 + 20 x 0.5 = 20,
        // while y is 100 - 100 x 0.75 = 25.
        d.curveFunction(p, CPoint(10, 100), CPoint(30, 0), c.curve, c.t);
        EXPECT_NEAR(p.x, 10.0 + 20.0 * double(c.t), 1e-5);
        EXPECT_NEAR(p.y, 100.0 - 100.0 * double(c.expected), 1e-4);
    }
    // An unknown kind is stored and keeps the functions of the last one.
    d.setCurveKind(2);
    d.setCurveKind(7);
    EXPECT_EQ(d.getCurveKind(), 7);
    EXPECT_EQ(d.curveValueFunction, &Merra_NPointEnvelopeDisplay::cubicBlendCurve);
}

TEST(Merra_NPointEnvelopeDisplay, PlayPositionLightsThePassedPoint)
{
    Editor e;
    Merra_NPointEnvelopeDisplay& d = *e.display;
    // From index 4 down to 1 is a step back, as when the envelope starts again, and lights
    // nothing.
    d.setPlayPosition(1, 0.9f);
    for (int32_t i = 0; i < Merra_NPointEnvelopeDisplay::kNumPassCounters; ++i)
        ASSERT_EQ(d.passCounters[i], 0) << i;  // coming from the initial index 4
    d.setPlayPosition(2, 0.5f);
    // Moving on from 1 to 2 sets the counter of the point just left, not that of the new index.
    EXPECT_EQ(d.passCounters[1], 3);
    EXPECT_EQ(d.playIndex, 2);
    EXPECT_EQ(d.playFraction, 0.5f);
    // Cleared by hand, so that the step back from 2 to 0 can be seen to light nothing.
    d.passCounters[1] = 0;
    d.setPlayPosition(0, 0.2f);
    for (int32_t i = 0; i < Merra_NPointEnvelopeDisplay::kNumPassCounters; ++i)
        ASSERT_EQ(d.passCounters[i], 0) << i;
    // A fraction outside 0..1 becomes 0 instead of the nearer limit: 1.5 gives 0, while exactly
    // 1.0 is kept.
    for (auto [in, out] : {std::pair{1.5f, 0.0f}, {-0.1f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}}) {
        d.setPlayPosition(3, in);
        EXPECT_EQ(d.playFraction, out) << in;
    }
    // Indices past the counters touch neither them nor the curve kind after them.
    d.setCurveKind(1);
    // Set directly, so that the next call counts as a move forward from 254. The step need not be
    // to the next index: 254 to 300 lights 254.
    d.playIndex = 254;
    d.setPlayPosition(300, 0.0f);
    EXPECT_EQ(d.passCounters[254], 3);
    // Here the index being left, 300, lies past the counters, so nothing may be written for it.
    // The nonzero curve kind set above would show a stray write.
    d.setPlayPosition(400, 0.0f);
    EXPECT_EQ(d.getCurveKind(), 1);
    int32_t index = 0;
    float fraction = 0.0f;
    d.getPlayMarker(0, index, fraction);
    EXPECT_EQ(index, 400);
    EXPECT_EQ(d.getPlayMarkerCount(), 1);
}

TEST(Merra_NPointEnvelopeDisplay, PollReadsTheEnvelopesOwnPlayState)
{
    Editor e({{100, 1.0f}, {100, 0.0f}});
    Merra_NPointEnvelopeDisplay& d = *e.display;
    d.pollPlayPosition();
    // An idle envelope replaces the initial index 4 with -1, which playMarkerPoint maps to a place
    // outside the area.
    EXPECT_EQ(d.playIndex, -1);  // idle
    EXPECT_EQ(d.playFraction, 0.0f);
    // At 1000 samples a second one tick is one millisecond. The 150 ticks below use up the first
    // segment of 100 and half of the second, which gives index 1 and a fraction near 0.5.
    e.envelope.setSampleRate(1000.0f);
    e.envelope.trigger(0.0);
    for (int i = 0; i < 150; ++i)
        e.envelope.tickVoice(e.envelope.getBuiltInState());
    d.pollPlayPosition();
    EXPECT_EQ(d.playIndex, 1);
    EXPECT_NEAR(d.playFraction, 0.5f, 0.05f);
}

TEST(Merra_NPointEnvelopeDisplay, PlayMarkerPointLiesOnTheDrawnSegment)
{
    Editor e;
    Merra_NPointEnvelopeDisplay& d = *e.display;
    // The segments are set by hand, each as start, end and curve, so the marker can be checked
    // without drawing. The second one is just half a pixel wide.
    d.segments = {{CPoint(10, 80), CPoint(110, 20), 2.0f}, {CPoint(110, 20), CPoint(110.5, 60), 0.0f}};
    CPoint p;
    d.playMarkerPoint(p, 0, 0.25f);
    EXPECT_NEAR(p.x, 35.0, 1e-9);
    EXPECT_NEAR(p.y, 80.0 - 60.0 * double(Merra::bendCurve(0.25f, 2.0)), 1e-4);
    // Too large a fraction is held at the segment's end here, unlike in setPlayPosition, which
    // turns it into 0.
    d.playMarkerPoint(p, 0, 3.0f);
    EXPECT_NEAR(p.x, 110.0, 1e-9);
    // Narrower than a pixel: the segment's start.
    d.playMarkerPoint(p, 1, 0.7f);
    EXPECT_EQ(p.x, 110.0);
    EXPECT_EQ(p.y, 20.0);
    // An index just past the list and the idle index -1 both give (-1, -1).
    for (int32_t index : {2, -1}) {
        d.playMarkerPoint(p, index, 0.5f);
        EXPECT_EQ(p.x, -1.0) << index;
        EXPECT_EQ(p.y, -1.0) << index;
    }
}

TEST(Merra_NPointEnvelopeDisplay, ResetCurveClearsTheHandleAndThePoint)
{
    Editor e({{100, 1.0f, 4.0f}});
    Merra_NPointEnvelopeDisplay& d = *e.display;
    // The handle keeps a curve value of its own, taken from the point during layout. That is why
    // resetCurve has to clear both: with one left over, the handle and the envelope would disagree
    // until the next sync.
    ASSERT_EQ(d.handles[1].curve, 4.0f);
    e.envelope.consumeChanged(true);
    d.resetCurve(&d.handles[1]);
    EXPECT_EQ(d.handles[1].curve, 0.0f);
    EXPECT_EQ(e.envelope.getPoint(0)->curve, 0.0f);
    EXPECT_EQ(e.envelope.firstPoint->curve, 0.0f);  // recomputed by the envelope
}

TEST(Merra_NPointEnvelopeDisplay, ContextMenuFrameFollowsAttachAndRemove)
{
    Merra::CFrame frame(CRect(0, 0, 300, 200));
    libFX::CNPointEnvelope envelope;
    auto* d = new Merra_NPointEnvelopeDisplay(CRect(0, 0, 200, 100), &frame, &envelope, nullptr, false);
    EXPECT_EQ(d->getMenu()->getFrame(), &frame);
    // A second reference for the test. The last removeView, with true, gives one back, and without
    // this one the final forget would reach a deleted display.
    d->remember();
    frame.addView(d);
    EXPECT_EQ(d->getMenu()->getFrame(), &frame);
    frame.removeView(d, false);
    // The menu must lose its frame with the editor, or it could later open in a frame the editor
    // no longer belongs to.
    EXPECT_EQ(d->getMenu()->getFrame(), nullptr);
    frame.addView(d);
    EXPECT_EQ(d->getMenu()->getFrame(), &frame);
    frame.removeView(d, true);
    d->forget();
}

TEST(Merra_NPointEnvelopeDisplay, CopySharesTheEnvelopeWithALockAndMenuOfItsOwn)
{
    Editor e({{100, 1.0f}, {200, 0.5f}});
    Merra_NPointEnvelopeDisplay& d = *e.display;
    d.tempoSync = true;
    d.lineColour = Merra::CColor(1, 2, 3, 4);
    d.setCurveKind(2);
    d.passCounters[5] = 2;
    // The three handle indices get values other than -1, so that the copy's -1 shows a reset and
    // not a copied default. They belong to a mouse action on the original view.
    d.hoverHandle = 1;
    d.dragHandle = 2;
    d.menuHandle = 1;
    auto* copy = static_cast<Merra_NPointEnvelopeDisplay*>(d.newCopy());
    EXPECT_EQ(copy->getEnvelope(), &e.envelope);
    EXPECT_TRUE(copy->tempoSync);
    EXPECT_EQ(copy->lineColour.blue, 3);
    EXPECT_EQ(copy->getCurveKind(), 2);
    EXPECT_EQ(copy->curveFunction, d.curveFunction);
    EXPECT_EQ(copy->passCounters[5], 2);
    ASSERT_EQ(copy->handles.size(), 3u);
    // The copied handles point at the same envelope points as the original's, because the envelope
    // is shared and not cloned.
    EXPECT_EQ(copy->handles[2].point, d.handles[2].point);
    EXPECT_EQ(copy->hoverHandle, -1);
    EXPECT_EQ(copy->dragHandle, -1);
    EXPECT_EQ(copy->menuHandle, -1);
    EXPECT_NE(copy->getMenu(), d.getMenu());
    EXPECT_EQ(copy->getMenu()->getListener(), copy);
    EXPECT_NE(copy->getDisplayLock().section, d.getDisplayLock().section);
    copy->forget();
}

namespace {

// A derived editor replacing single steps, as the product's editors do.
class StepEditor : public Merra_NPointEnvelopeDisplay {
public:
    using Merra_NPointEnvelopeDisplay::Merra_NPointEnvelopeDisplay;
    // Counts the layout calls, so a test can tell how many handles were placed and whether a pass
    // ran twice.
    void onHandleLaidOut(EnvelopePointView* /*handle*/) override { ++laidOut; }
    float getFollowMargin() override { return 50.0f; }
    // Ignores the area's height, which sets the result apart from the base mapping: level 1 gives
    // 10 here and 0 there.
    double levelToY(EnvelopePointView* /*handle*/, double level) override { return level * 10.0; }
    int laidOut = 0;
};

}  // namespace

TEST(Merra_NPointEnvelopeDisplay, DerivedEditorsTakePartInEveryStep)
{
    libFX::CNPointEnvelope envelope;
    fill(envelope, {{60, 0.5f}, {40, 1.0f}});
    auto* d = new StepEditor(CRect(0, 0, 200, 100), nullptr, &envelope, nullptr, false);
    d->setArea(CRect(0, 0, 200, 80));
    // The base constructor also lays out the handles, but virtual calls made there do not reach
    // StepEditor, and laidOut is set to 0 afterwards. The 3 therefore comes from setArea: the
    // start handle and two points.
    EXPECT_EQ(d->laidOut, 3);
    EXPECT_EQ(d->handles[2].y, 10.0);
    // The end at 100 lies left of the 50-pixel margin (250 time units from the edge at zoom 1000).
    d->timeZoom = 1000.0f;
    d->laidOut = 0;
    d->syncFromEnvelope();
    // The end at 100 leaves 900 of room, more than the 250 allowed, so the zoom becomes 100 + 250
    // = 350. The base margin of 150 pixels would have given 850.
    EXPECT_FLOAT_EQ(d->getTimeZoom(), 100.0f + 1000.0f - 750.0f);
    // One call per handle means that the zoom is settled before the layout, with no second pass.
    EXPECT_EQ(d->laidOut, 3);
    d->forget();
}

TEST(Merra_NPointEnvelopeDisplay, AnOpenContextMenuClosesWithTheEditor)
{
    Merra::CFrame frame(CRect(0, 0, 300, 200));
    libFX::CNPointEnvelope envelope;
    auto* d = new Merra_NPointEnvelopeDisplay(CRect(0, 0, 200, 100), &frame, &envelope, nullptr, false);
    frame.addView(d);
    Merra::CCustomOptionMenu* menu = d->getMenu();
    menu->addEntry("Delete Point");
    menu->popupAt(CPoint(20, 20));
    ASSERT_NE(menu->getOpenContainer(), nullptr);
    EXPECT_EQ(frame.getModalView(), static_cast<Merra::CView*>(menu->getOpenContainer()));
    // Leaving the frame closes it (the container hands its reference back); so does the
    // editor's end.
    frame.removeView(d, false);
    EXPECT_EQ(frame.getModalView(), nullptr);
    EXPECT_EQ(menu->getOpenContainer(), nullptr);
    // Outside the view tree, with the menu given its frame back.
    menu->setFrame(&frame);
    menu->popupAt(CPoint(20, 20));
    ASSERT_NE(menu->getOpenContainer(), nullptr);
    d->forget();
    // The frame alone is asked from here on, as the menu belongs to the editor that has just been
    // released.
    EXPECT_EQ(frame.getModalView(), nullptr);
}
