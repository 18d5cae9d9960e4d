// The envelope editor's drawing on both draw contexts: curve samples, handles, play marker, fill,
// tail and mirrored preview at positions computed here from the mapping and the curve function;
// the time and level grids with their labels; the readout box; dimmed handle pictures and
// highlights; and a draw that finds the display lock taken.
#include "Controls/Merra_NPointEnvelopeDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CDrawContext_GL.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_DrawingHelpers.h"
#include "libFX/CNPointEnvelope.h"
#include "platform/gui/vector/NanoVG.h"
#include "support/FilmStripPng.h"

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using Merra::EnvelopePointView;
using Merra::Merra_NPointEnvelopeDisplay;

namespace {

// What the editor asked the context to draw, besides the pixels.
struct DrawLog {
    // Each entry is x1, y1, x2, y2 as passed to drawLine, before any clipping.
    std::vector<std::array<double, 4>> lines;
    std::vector<std::string> texts;
    // Runs parallel to texts: entry i of both comes from the same drawString call.
    std::vector<CRect> textRects;
    std::vector<CRect> roundRects;
};

// Notes the arguments and then forwards to the real context, so a test can check exact coordinates
// and the resulting pixels of one draw. Only the three overridden calls are logged; anything drawn
// another way shows up in the pixels alone.
template <class Base>
class LoggingContext : public Base {
public:
    // The three null arguments leave the context without a target; EnvelopeCanvas attaches the
    // renderer or the NanoVG context afterwards. The log is borrowed and must outlive the context.
    LoggingContext(DrawLog* log_) : Base(nullptr, nullptr, nullptr), log(log_) {}
    void drawLine(double x1, double y1, double x2, double y2) override
    {
        log->lines.push_back({x1, y1, x2, y2});
        Base::drawLine(x1, y1, x2, y2);
    }
    // The base's result is passed on, so a caller that uses it behaves as it would without the
    // log.
    float drawString(const char* text, const CRect& rect, bool useFontColour, Merra::CTextAlignment alignment) override
    {
        log->texts.emplace_back(text);
        log->textRects.push_back(rect);
        return Base::drawString(text, rect, useFontColour, alignment);
    }
    void drawRoundRect(const CRect& rect, float radius, Merra::CDrawStyle style) override
    {
        log->roundRects.push_back(rect);
        Base::drawRoundRect(rect, radius, style);
    }

private:
    DrawLog* log;
};

enum class EnvelopeBackend { kSoftware, kOpenGL };
// Tests loop over this array rather than being parameterised, and name the current entry with
// SCOPED_TRACE.
constexpr EnvelopeBackend kBackends[] = {EnvelopeBackend::kSoftware, EnvelopeBackend::kOpenGL};

const char* nameOf(EnvelopeBackend backend)
{
    return backend == EnvelopeBackend::kSoftware ? "software context" : "OpenGL context";
}

// A canvas of CPU pixels behind a logging context of either kind.
class EnvelopeCanvas {
public:
    // Sets up one of the two targets and leaves the other unused, with nvg staying null for the
    // software kind. The other methods tell the kinds apart by that pointer.
    EnvelopeCanvas(EnvelopeBackend backend, int width_, int height_) : width(width_), height(height_)
    {
        if (backend == EnvelopeBackend::kSoftware) {
            // Four bytes per pixel, all zero, so a canvas that is not painted starts out fully
            // transparent. The size must not change after attach(), since the renderer is given
            // the raw pointer.
            pixels.assign(size_t(width) * size_t(height) * 4, 0);
            renderer.attach(pixels.data(), uint32_t(width), uint32_t(height), width * 4);
            auto agg = std::make_unique<LoggingContext<Merra::CDrawContext_AGG>>(&log);
            agg->setRenderer(&renderer);
            context = std::move(agg);
        } else {
            nvg = nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS);
            // The frame stays open from here until finish() or the destructor ends it.
            nvg::nvgBeginFrame(nvg, width, height, 1.0f);
            auto gl = std::make_unique<LoggingContext<Merra::CDrawContext_GL>>(&log);
            gl->attachNVGContext(nvg);
            gl->setSurfaceSize(width, height);
            context = std::move(gl);
        }
        context->resetClipRect();
        // Both kinds start with the clip set to the whole canvas.
        context->setClipRect(CRect(0, 0, width, height));
    }
    ~EnvelopeCanvas()
    {
        // Reached with the frame still open when a failed ASSERT left the test before finish(), or
        // when the test never called it.
        if (nvg && !finished)
            nvg::nvgEndFrame(nvg);
        // Members are destroyed in reverse order, so the renderer and pixels would go before the
        // context without this reset. The NanoVG context is deleted by hand and has to outlive it
        // too.
        context.reset();
        if (nvg)
            nvg::nvgDeleteCPU(nvg);
        // Drawing selects sizes and faces on the shared standard font.
        Merra::standardFont.setSize(Merra::CFontDesc::kDefaultSize);
        // The font is a global object, so a size or face left behind would change the text of
        // later tests.
        Merra::standardFont.faceSelector = 0;
    }
    // Fills the canvas through the context itself and then empties the log, so only calls made
    // after paint() are counted. The log is assigned in place, which keeps the pointer held by the
    // context valid.
    void paint(const CColor& colour)
    {
        context->setFillColor(colour);
        context->drawRect(CRect(0, 0, width, height), Merra::kDrawFilled);
        log = DrawLog();
    }
    // NanoVG collects its drawing and renders it when the frame ends, so this must come before
    // at() on that kind. The software kind needs nothing. The flag keeps the destructor from
    // ending the frame a second time.
    void finish()
    {
        if (nvg) {
            nvg::nvgEndFrame(nvg);
            finished = true;
        }
    }
    // Gives the stored bytes as they are, so translucent pixels come back with premultiplied
    // colour. The coordinates are not checked here and must lie on the canvas.
    CColor at(int x, int y) const
    {
        if (nvg) {
            const nvg::NVGcanvas canvas = nvg::nvgCanvas(nvg);
            // Rows are addressed by the canvas's own stride rather than by an assumed width * 4.
            const uint8_t* p = canvas.pixels + size_t(y) * size_t(canvas.stride) + size_t(x) * 4;
            return CColor(p[0], p[1], p[2], p[3]);
        }
        const uint8_t* p = renderer.pixel(x, y);
        return CColor(p[0], p[1], p[2], p[3]);
    }
    // The sum runs from 0 for black to 765 for white and ignores alpha. The limits in the tests,
    // such as 600 for a solid white line, are on this scale.
    int brightness(int x, int y) const
    {
        const CColor c = at(x, y);
        return c.red + c.green + c.blue;
    }
    // The row of the brightest pixel of a column between two rows.
    int brightestRow(int x, int top, int bottom) const
    {
        // Both ends are included. The comparison below is strict, so the upper row wins a tie and
        // a column of equal pixels gives top.
        int best = top;
        for (int y = top; y <= bottom; ++y)
            if (brightness(x, y) > brightness(x, best))
                best = y;
        return best;
    }
    // The bounds are inclusive and cut to the canvas, so a box partly outside is fine and one
    // wholly outside holds no ink. It is meant for a black background: more than 12 of 765 counts
    // as ink.
    bool inkIn(int left, int top, int right, int bottom) const
    {
        for (int y = std::max(top, 0); y <= std::min(bottom, height - 1); ++y)
            for (int x = std::max(left, 0); x <= std::min(right, width - 1); ++x)
                if (brightness(x, y) > 12)
                    return true;
        return false;
    }

    std::unique_ptr<Merra::CDrawContext> context;
    DrawLog log;
    int width, height;

private:
    std::vector<uint8_t> pixels;
    Merra::CAggRenderer renderer;
    nvg::NVGcontext* nvg = nullptr;
    bool finished = false;
};

// The time is the length of the segment that leads to the point, not a position from the start:
// points of 300, 400 and 100 end at 300, 700 and 800 ms. The curve bends that same segment.
struct PointSpec {
    double time;
    float level;
    float curve = 0.0f;
};

// A display over an envelope of its own, fitted (follow mode off) to the envelope.
struct Editor {
    // The envelope is filled first, because the display is built on its address and then reads it.
    // threeFrames is passed on with the bitmap for strips that carry hover and highlight pictures.
    Editor(const CRect& size, float startLevel, const std::vector<PointSpec>& points, Merra::CBitmap* bitmap = nullptr,
           bool threeFrames = false)
    {
        envelope.startLevel = startLevel;
        for (const PointSpec& p : points) {
            libFX::NPoint point;
            point.timeMs = p.time;
            point.level = p.level;
            point.curve = p.curve;
            // Index -1 appends, so the points keep the order of the list and point i ends up as
            // handle i + 1, after the start handle.
            envelope.insertPoint(-1, point);
        }
        // Clears the change mark left by the inserts, so a later draw() finds nothing new and
        // keeps positions a test has set by hand.
        envelope.consumeChanged(true);
        display = new Merra_NPointEnvelopeDisplay(size, nullptr, &envelope, bitmap, threeFrames);
        display->followMode = 0;
        display->syncFromEnvelope();
    }
    // The destructor body runs before the envelope member is destroyed, so the display never
    // outlives the envelope it points to.
    ~Editor() { display->forget(); }
    // The y of the drawn curve at a pixel column's centre, from the handles and bendCurve.
    double curveY(int column) const
    {
        // Handle positions are relative to the area, hence the added a.left and a.top throughout.
        const CRect& a = display->area;
        const double x = column + 0.5;
        const auto& h = display->handles;
        for (size_t i = 1; i < h.size(); ++i) {
            const double x0 = a.left + h[i - 1].x, x1 = a.left + h[i].x;
            if (x >= x0 && x <= x1) {
                // Turns the column into a fraction of its segment. With the area starting at 5 and
                // handles at 0 and 40, column 24 has its centre at 24.5 and t = 19.5 / 40.
                // bendCurve then shapes that fraction with the curve of the segment's end point.
                const auto t = float((x - x0) / (x1 - x0));
                const double y0 = a.top + h[i - 1].y, y1 = a.top + h[i].y;
                return y0 + (y1 - y0) * double(Merra::bendCurve(t, double(h[i].curve)));
            }
        }
        // Right of the last handle the level stays where it ended.
        return a.top + h.back().y;
    }
    libFX::CNPointEnvelope envelope;
    Merra_NPointEnvelopeDisplay* display = nullptr;
};

const CColor kBlack(0, 0, 0, 255);
const CColor kWhite(255, 255, 255, 255);

}  // namespace

TEST(Merra_NPointEnvelopeDisplayDraw, CurveHandlesPlayMarkerAndTail)
{
    for (EnvelopeBackend backend : kBackends) {
        SCOPED_TRACE(nameOf(backend));
        // Gives four handles: the start at 0.2 and the points at 0.9, 0.3 and 0.6. The first two
        // segments bend in opposite directions, so a curve sign handled wrongly would show.
        Editor e(CRect(0, 0, 200, 100), 0.2f, {{300, 0.9f, 1.5f}, {400, 0.3f, -1.0f}, {100, 0.6f}});
        Merra_NPointEnvelopeDisplay& d = *e.display;
        d.drawTail = true;
        // Segment 1 runs from handle 1 to handle 2, as the marker check below confirms.
        d.setPlayPosition(1, 0.5f);
        EnvelopeCanvas canvas(backend, 200, 100);
        canvas.paint(kBlack);
        d.draw(canvas.context.get());
        canvas.finish();

        const CRect& a = d.area;
        // Columns a quarter and three quarters into the two long segments, away from handles
        // and the marker.
        for (size_t i = 1; i <= 2; ++i) {
            // The third segment lasts only 100 of 800 ms and is left out, since its columns lie
            // close to the handles.
            const double x0 = a.left + d.handles[i - 1].x, x1 = a.left + d.handles[i].x;
            for (double f : {0.25, 0.75}) {
                const int column = int(x0 + (x1 - x0) * f);
                SCOPED_TRACE(testing::Message() << "column " << column);
                const double y = e.curveY(column);
                const int row = canvas.brightestRow(column, int(a.top), int(a.bottom));
                // The brightest pixel is compared by its centre, so row + 0.5 has to come within
                // one pixel of the computed height.
                EXPECT_NEAR(row + 0.5, y, 1.0);
                EXPECT_GT(canvas.brightness(column, row), 600);
            }
        }
        // Every handle a filled circle in the handle colour.
        for (const EnvelopePointView& h : d.handles) {
            // The centre is sampled because a handle covers the curve there, while its rim may be
            // blended with the background.
            CPoint centre;
            h.handleRect.getCenter(centre);
            const CColor c = canvas.at(int(centre.x), int(centre.y));
            EXPECT_TRUE(testsupport::colourNear(c, d.handleColour, 8)) << testsupport::colourText(c);
        }
        // The red dot of the play marker half way along the second segment.
        CPoint marker;
        d.playMarkerPoint(marker, 1, 0.5f);
        EXPECT_NEAR(marker.x, a.left + (d.handles[1].x + d.handles[2].x) / 2.0, 1e-6);
        const CColor red = canvas.at(int(marker.x), int(marker.y));
        EXPECT_TRUE(testsupport::colourNear(red, CColor(255, 0, 0, 255), 8)) << testsupport::colourText(red);
        // The tail carries the last level to the area's right edge and stops at the clip.
        const int lastRow = int(a.top + d.handles.back().y);
        // One pixel inside the right edge must be lit and three pixels outside must stay dark.
        EXPECT_GT(canvas.brightness(int(a.right) - 1, lastRow), 600);
        EXPECT_LT(canvas.brightness(int(a.right) + 3, lastRow), 60);
    }
}

TEST(Merra_NPointEnvelopeDisplayDraw, FillFadesFromTopToBottomAndStopsAtTheBase)
{
    for (EnvelopeBackend backend : kBackends) {
        for (bool fromCentre : {false, true}) {
            SCOPED_TRACE(testing::Message() << nameOf(backend) << (fromCentre ? ", from the centre" : ""));
            // A flat curve at full level runs along the top, so the fill can be checked at any
            // height below it.
            Editor e(CRect(0, 0, 200, 100), 1.0f, {{1000, 1.0f}});
            Merra_NPointEnvelopeDisplay& d = *e.display;
            d.fillCurve = true;
            d.fillFromCentre = fromCentre;
            // A transparent outline keeps the curve line itself out of the sampled pixels.
            d.outlineColour = CColor(0, 0, 0, 0);
            // The canvas is deliberately not painted: over transparent pixels the stored alpha is
            // the alpha of the fill itself.
            EnvelopeCanvas canvas(backend, 200, 100);
            d.drawCurve(canvas.context.get(), d.area);
            canvas.finish();
            const CRect& a = d.area;
            // The gradient runs over the whole area: alpha 110 at the top to 50 at the bottom.
            const auto alphaAt = [&](double y) { return 110.0 - 60.0 * (y - a.top) / a.getHeight(); };
            // Two rows lie above the centre and two below it. Half way down the area the expected
            // alpha is 110 - 60 * 0.5 = 80.
            for (int row : {15, 40, 60, 86}) {
                SCOPED_TRACE(testing::Message() << "row " << row);
                const CColor c = canvas.at(100, row);
                // With the base at the centre only the part between the centre and the curve above
                // it is filled. The gradient still spans the whole area, so the filled rows keep
                // the same expected alpha.
                const bool filled = !fromCentre || row + 0.5 < (a.top + a.bottom) / 2.0;
                if (filled) {
                    // Rasterisers round the gradient's stops differently: a few steps of slack.
                    EXPECT_NEAR(c.alpha, alphaAt(row + 0.5), 3.0);
                    EXPECT_NEAR(c.red, c.alpha, 2.0);  // premultiplied white
                } else {
                    // Exactly zero, with no slack: the fill must not reach below its base.
                    EXPECT_EQ(c.alpha, 0);
                }
            }
        }
    }
}

TEST(Merra_NPointEnvelopeDisplayDraw, GhostDrawsARisingRampFallingAtHalfAlpha)
{
    for (EnvelopeBackend backend : kBackends) {
        SCOPED_TRACE(nameOf(backend));
        Editor e(CRect(0, 0, 200, 100), 0.0f, {{1000, 1.0f}});
        Merra_NPointEnvelopeDisplay& d = *e.display;
        d.setGhostAmount(1.0f);
        EnvelopeCanvas canvas(backend, 200, 100);
        canvas.paint(kBlack);
        d.drawCurve(canvas.context.get(), d.area);
        canvas.finish();
        const CRect& a = d.area;
        // The columns keep away from the middle, where the rising curve and its mirror image cross
        // and could not be told apart.
        for (int column : {30, 60, 130, 160}) {
            SCOPED_TRACE(testing::Message() << "column " << column);
            const double rising = e.curveY(column);
            // Mirrors the height about the area's horizontal centre line: a point 10 pixels above
            // the bottom maps to 10 pixels below the top.
            const double falling = a.top + (a.bottom - rising);
            const int realRow = canvas.brightestRow(column, int(rising) - 3, int(rising) + 3);
            EXPECT_NEAR(realRow + 0.5, rising, 1.0);
            EXPECT_GT(canvas.at(column, realRow).red, 200);
            // The search covers only three rows either side, so the brighter real curve can't be
            // picked up as the ghost.
            const int ghostRow = canvas.brightestRow(column, int(falling) - 3, int(falling) + 3);
            EXPECT_NEAR(ghostRow + 0.5, falling, 1.0);
            // White at alpha 127 over black.
            EXPECT_NEAR(canvas.at(column, ghostRow).red, 127, 20);
        }
    }
}

TEST(Merra_NPointEnvelopeDisplayDraw, TempoGridLinesAndLabelsFollowTheNoteSpacing)
{
    struct Case {
        const char* name;
        // The distance on screen between two 1/32 notes, from which the test derives the zoom.
        double pixelsPer32nd;
        int64_t step;  // in 1/32 notes
        // Only the first labels, up to 8/32, which is shown as "1" in both cases.
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"70 pixels", 70.0, 1, {"1/32", "2/32", "3/32", "4/32", "5/32", "6/32", "7/32", "1"}},
        {"20 pixels", 20.0, 2, {"1/16", "1/8", "3/16", "1"}},
    };
    for (EnvelopeBackend backend : kBackends) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << nameOf(backend) << ", " << c.name);
            Editor e(CRect(0, 0, 600, 100), 0.0f, {});
            // With no points there is only the start handle; the grid depends on the zoom and the
            // area alone.
            Merra_NPointEnvelopeDisplay& d = *e.display;
            const CRect& a = d.area;
            d.tempoSync = true;
            // timeZoom is the time shown across the area's width. Solving for it makes one 1/32
            // note take the wanted pixels: a 700-pixel area at 70 pixels would show 10 units.
            d.timeZoom = float(Merra_NPointEnvelopeDisplay::kSyncUnit * a.getWidth() / c.pixelsPer32nd);
            // The canvas is 10 pixels taller than the view, so the strip of labels under the area
            // can be searched for ink.
            EnvelopeCanvas canvas(backend, 600, 110);
            canvas.paint(kBlack);
            d.drawGrid(canvas.context.get(), a);
            canvas.finish();

            ASSERT_GE(canvas.log.texts.size(), c.labels.size());
            // Each line has one label, so index i means the same grid position in both lists.
            ASSERT_EQ(canvas.log.lines.size(), canvas.log.texts.size());
            for (size_t i = 0; i < c.labels.size(); ++i) {
                SCOPED_TRACE(c.labels[i]);
                EXPECT_EQ(canvas.log.texts[i], c.labels[i]);
                // The first line is one step after the start, none is drawn at zero. In the
                // 20-pixel case i = 2 gives 2 * 3 = 6, and 6/32 is the label "3/16".
                const double k = double(c.step) * double(i + 1);
                const double x = a.left + std::floor(d.timeToXSpan(nullptr, Merra_NPointEnvelopeDisplay::kSyncUnit * k));
                const auto& line = canvas.log.lines[i];
                EXPECT_EQ(line[0], x);
                EXPECT_EQ(line[2], x);
                EXPECT_EQ(line[1], a.top + 1.0);
                EXPECT_EQ(line[3], a.bottom - 1.0);
                const CRect& r = canvas.log.textRects[i];
                // The label is centred on its line, whatever width its rectangle has.
                EXPECT_NEAR((r.left + r.right) / 2.0, x, 1e-9);
                // The label's ink lies under its line, within the label strip.
                EXPECT_TRUE(canvas.inkIn(int(x) - 12, int(a.bottom) + 1, int(x) + 12, int(a.bottom) + 11));
                // The odd lines are drawn at full alpha.
                if (i % 2 == 1) {
                    EXPECT_GT(canvas.brightness(int(x), int(a.top) + 20), 60);
                }
            }
            // Nothing between two labels.
            const double gap = a.left + d.timeToXSpan(nullptr, Merra_NPointEnvelopeDisplay::kSyncUnit * double(c.step) * 1.5);
            // One and a half steps is midway between the first two labels, so ink here would mean
            // labels that run into each other.
            EXPECT_FALSE(canvas.inkIn(int(gap) - 2, int(a.bottom) + 1, int(gap) + 2, int(a.bottom) + 11));
            // The last line drawn is the first past the area's right edge.
            EXPECT_GT(canvas.log.lines.back()[0], a.right);
            // The line before it is still inside, so the walk ends right after the first line that
            // leaves the area.
            EXPECT_LE(canvas.log.lines[canvas.log.lines.size() - 2][0], a.right);
        }
    }
}

TEST(Merra_NPointEnvelopeDisplayDraw, MillisecondGridPicksTheStepForTheZoom)
{
    struct Case {
        const char* name;
        float zoom;  // over a 100-pixel area
        int step;
    };
    // Over 100 pixels a zoom of 1000 ms puts 250 ms at 25 pixels, and a zoom of 10000 ms puts 4000
    // ms at 40 pixels.
    const Case cases[] = {{"0.1 pixel per ms", 1000.0f, 250}, {"0.01 pixel per ms", 10000.0f, 4000}};
    for (EnvelopeBackend backend : kBackends) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << nameOf(backend) << ", " << c.name);
            Editor e(CRect(0, 0, 111, 100), 0.0f, {});
            Merra_NPointEnvelopeDisplay& d = *e.display;
            const CRect& a = d.area;
            // The pixel figures in this test rest on a 100-pixel area, so it stops here if the
            // margins ever change.
            ASSERT_EQ(a.getWidth(), 100.0);
            d.timeZoom = c.zoom;
            EnvelopeCanvas canvas(backend, 111, 110);
            canvas.paint(kBlack);
            d.drawGrid(canvas.context.get(), a);
            canvas.finish();
            ASSERT_GE(canvas.log.texts.size(), 2u);
            // Two lines are compared because the wider step has no more than two.
            for (size_t i = 0; i < 2; ++i) {
                const int time = c.step * int(i + 1);
                SCOPED_TRACE(time);
                EXPECT_EQ(canvas.log.texts[i], std::to_string(time));
                // The floor and the added 0.5 put the line on a pixel centre, so it fills one
                // column rather than blending over two.
                const double x = std::floor(a.left + std::floor(d.timeToXSpan(nullptr, time))) + 0.5;
                ASSERT_GT(canvas.log.lines.size(), i);
                EXPECT_EQ(canvas.log.lines[i][0], x);
                const CRect& r = canvas.log.textRects[i];
                EXPECT_NEAR((r.left + r.right) / 2.0, x, 1e-4);
            }
            // Every line of the step lies inside the area: 3 lines of 25 pixels, 2 of 40.
            EXPECT_EQ(canvas.log.lines.size(), c.step == 250 ? 3u : 2u);
            // The second line is drawn at full alpha, the first faded: out at 25 pixels, to 0.6
            // at 40.
            const int second = canvas.brightness(int(canvas.log.lines[1][0]), 40);
            EXPECT_GT(second, 60);
            const int first = canvas.brightness(int(canvas.log.lines[0][0]), 40);
            // At the narrow spacing the first line must have vanished altogether; at the wider one
            // it must be visible yet weaker than the second.
            if (c.step == 250) {
                EXPECT_LT(first, 12);
            } else {
                EXPECT_GT(first, 12);
                EXPECT_LT(first, second);
            }
        }
    }
}

TEST(Merra_NPointEnvelopeDisplayDraw, LevelGridHasThreeLinesAndFourLabels)
{
    for (EnvelopeBackend backend : kBackends) {
        SCOPED_TRACE(nameOf(backend));
        Editor e(CRect(0, 0, 200, 100), 0.0f, {});
        Merra_NPointEnvelopeDisplay& d = *e.display;
        const CRect& a = d.area;
        EnvelopeCanvas canvas(backend, 200, 100);
        canvas.paint(kBlack);
        d.drawLevelGrid(canvas.context.get(), a);
        canvas.finish();
        // The 0% label is drawn first and has no line, so the label of line i is entry i + 1.
        EXPECT_EQ(canvas.log.texts, (std::vector<std::string>{"0%", "75%", "50%", "25%"}));
        ASSERT_EQ(canvas.log.lines.size(), 3u);
        const double levels[] = {0.75, 0.5, 0.25};
        for (size_t i = 0; i < 3; ++i) {
            // Repeats the display's float arithmetic, because the comparisons below are exact. The
            // line again lies on a pixel centre.
            const double y = std::floor(a.top + float(1.0 - levels[i]) * float(a.getHeight())) + 0.5;
            EXPECT_EQ(canvas.log.lines[i][1], y);
            EXPECT_EQ(canvas.log.lines[i][3], y);
            // The lines end 6.5 pixels from either side of the 200-pixel view.
            EXPECT_EQ(canvas.log.lines[i][0], 6.5);
            EXPECT_EQ(canvas.log.lines[i][2], 193.5);
            // Faint but there.
            EXPECT_GT(canvas.at(120, int(y)).red, 1);
            EXPECT_EQ(canvas.at(120, int(y) + 3).red, 0);
            // Labels sit above their line.
            EXPECT_EQ(canvas.log.textRects[i + 1].bottom, a.top + (1.0 - levels[i]) * a.getHeight());
        }
        // 0% at the bottom of the area.
        EXPECT_EQ(canvas.log.textRects[0].bottom, a.bottom);
        // Looks for the actual ink of the 0% label, since the log alone would not show a label
        // that was clipped away.
        EXPECT_TRUE(canvas.inkIn(int(a.left) + 3, int(a.bottom) - 8, int(a.left) + 20, int(a.bottom)));
    }
}

TEST(Merra_NPointEnvelopeDisplayDraw, ReadoutBoxStaysInsideTheView)
{
    for (EnvelopeBackend backend : kBackends) {
        SCOPED_TRACE(nameOf(backend));
        // The two 500 ms segments add up to 1000 ms, so a zoom of 1000 puts the last handle on the
        // area's right edge.
        Editor e(CRect(0, 0, 200, 100), 0.0f, {{500, 0.5f}, {500, 0.25f}});
        Merra_NPointEnvelopeDisplay& d = *e.display;
        // The last point on the area's right edge.
        d.timeZoom = 1000.0f;
        // Handle positions are stored, so they have to be worked out again after the zoom is
        // changed by hand.
        d.rebuildHandles(0);
        // Leaves 1.5 pixels to the view's edge at 200, too little for a box beside this handle.
        ASSERT_EQ(d.handles[2].handleRect.right, 198.5);
        d.hoverKind = 2;
        for (int hovered : {1, 2}) {
            SCOPED_TRACE(hovered);
            // The number indexes the handles, where 0 is the start; 1 and 2 are the two points.
            d.hoverHandle = hovered;
            EnvelopeCanvas canvas(backend, 200, 100);
            canvas.paint(kWhite);
            d.draw(canvas.context.get());
            canvas.finish();
            // The readout is the only rounded rectangle of a draw, which is how the log identifies
            // it.
            ASSERT_EQ(canvas.log.roundRects.size(), 1u);
            const CRect box = canvas.log.roundRects[0];
            // The readout shows the point's own segment time: the last point reads 500 ms although
            // it lies 1000 ms from the start.
            const std::string time = hovered == 1 ? "500.00 ms" : "500.00 ms";
            const std::string level = hovered == 1 ? "50.00%" : "25.00%";
            ASSERT_GE(canvas.log.texts.size(), 2u);
            // The readout is drawn last, so its two texts are the final entries after the grid
            // labels.
            EXPECT_EQ(canvas.log.texts[canvas.log.texts.size() - 2], time);
            EXPECT_EQ(canvas.log.texts.back(), level);
            EXPECT_EQ(box.getHeight(), 24.0);
            const EnvelopePointView& h = d.handles[size_t(hovered)];
            if (hovered == 1) {
                // With room to spare the box starts at the handle's right side.
                EXPECT_EQ(box.left, h.handleRect.right);
            } else {
                // Without room the box is pushed left until it ends at the view's edge, and then
                // overlaps the handle.
                EXPECT_EQ(box.right, 200.0);
                EXPECT_LT(box.left, h.handleRect.right);
                // The box's dark fill at its right end.
                const CColor inside = canvas.at(199, int(box.top) + 12);
                EXPECT_LT(inside.green, 160) << testsupport::colourText(inside);
            }
            EXPECT_EQ(box.top, h.handleRect.top);
            // The text lines keep their place inside the moved box.
            const CRect& second = canvas.log.textRects.back();
            // Each text is inset by 2 pixels, and the second starts half way down the 24-pixel
            // box.
            EXPECT_EQ(second.left, box.left + 2.0);
            EXPECT_EQ(second.right, box.right - 2.0);
            EXPECT_EQ(second.top, box.top + 12.0);
        }
    }
}

TEST(Merra_NPointEnvelopeDisplayDraw, HandlePicturesDimWhenDisabledAndLightWhenPassed)
{
    // Frames: picture (green), hover, highlight (blue).
    const std::vector<CColor> frames = {CColor(0, 255, 0, 255), CColor(255, 0, 0, 255), CColor(0, 0, 255, 255)};
    for (EnvelopeBackend backend : kBackends) {
        SCOPED_TRACE(nameOf(backend));
        Merra::CBitmap* bitmap = testsupport::filmStripBitmap(8, 8, frames);
        Editor e(CRect(0, 0, 200, 100), 0.0f, {{500, 0.5f}, {300, 0.8f}}, bitmap, true);
        Merra_NPointEnvelopeDisplay& d = *e.display;
        CPoint centre;
        // Handle 0 is the start, so handle 1 is the first point and belongs to passCounters[0].
        d.handles[1].handleRect.getCenter(centre);
        CPoint other;
        d.handles[2].handleRect.getCenter(other);
        struct Step {
            bool editable;
            int counter;  // of the first point before the draw
            int green, blue;
        };
        // A picture is drawn at alpha 200 when editable and at 50 when not, and the highlight uses
        // the same alpha. A counter above zero turns the highlight on.
        const Step steps[] = {{true, 0, 200, 0}, {false, 0, 50, 0}, {false, 2, 50, 50}, {true, 1, 200, 200}};
        for (const Step& s : steps) {
            SCOPED_TRACE(testing::Message() << "editable " << s.editable << ", counter " << s.counter);
            d.editable = s.editable;
            d.passCounters[0] = s.counter;
            EnvelopeCanvas canvas(backend, 200, 100);
            canvas.paint(kBlack);
            d.drawHandles(canvas.context.get(), d.area);
            canvas.finish();
            const CColor c = canvas.at(int(centre.x), int(centre.y));
            // The highlight frame is drawn over the picture.
            const int green = s.blue ? s.green * (255 - s.blue) / 255 : s.green;
            // Green that shows through the blue: 200 * (255 - 200) / 255 = 43 when editable, and
            // 50 * (255 - 50) / 255 = 40 when dimmed.
            EXPECT_NEAR(c.green, green, 4) << testsupport::colourText(c);
            EXPECT_NEAR(c.blue, s.blue, 4) << testsupport::colourText(c);
            // Each draw uses up one count and stops at zero, so the counter is the number of draws
            // the highlight lasts.
            EXPECT_EQ(d.passCounters[0], std::max(0, s.counter - 1));
            // The second point has no counter set.
            EXPECT_EQ(canvas.at(int(other.x), int(other.y)).blue, 0);
        }
        // The start handle (at the area's left edge) is drawn too; a fixed one is not.
        CPoint start;
        d.handles[0].handleRect.getCenter(start);
        for (bool fixed : {false, true}) {
            // The lowest flag bit marks the start as fixed. The display takes it over in
            // syncFromEnvelope(), so the call below is needed for it to show.
            e.envelope.flags = fixed ? 1u : 0u;
            d.syncFromEnvelope();
            EnvelopeCanvas canvas(backend, 200, 100);
            canvas.paint(kBlack);
            d.drawHandles(canvas.context.get(), d.area);
            canvas.finish();
            // The last step left the display editable, so the picture is drawn at 200 and passes
            // the limit of 100; dimmed to 50 it would not.
            EXPECT_EQ(canvas.at(int(start.x), int(start.y)).green > 100, !fixed) << fixed;
        }
        bitmap->forget();
    }
}

TEST(Merra_NPointEnvelopeDisplayDraw, BusyDisplayLockSkipsTheDrawAndKeepsTheControlDirty)
{
    for (EnvelopeBackend backend : kBackends) {
        SCOPED_TRACE(nameOf(backend));
        Editor e(CRect(0, 0, 200, 100), 0.0f, {{500, 1.0f}});
        Merra_NPointEnvelopeDisplay& d = *e.display;
        // The two threads take turns through this value: 0 at the start, 1 once the lock is held,
        // 2 when it may be released.
        std::atomic<int> state{0};
        // The lock is taken on a second thread, so that draw() meets a lock held by someone else.
        std::thread holder([&] {
            Core::Threads::lock(d.getDisplayLock());
            state = 1;
            while (state.load() != 2)
                std::this_thread::yield();
            Core::Threads::unlock(d.getDisplayLock());
        });
        // Without this wait the draw could run before the lock is taken and paint normally.
        while (state.load() != 1)
            std::this_thread::yield();
        EnvelopeCanvas canvas(backend, 200, 100);
        canvas.paint(kBlack);
        // Cleared first, so the mark checked below can only come from the skipped draw.
        d.setDirty(false);
        // This call has to return without waiting: the holder lets go only after state is set to 2
        // further down, so a blocking draw would hang the test.
        d.draw(canvas.context.get());
        // The checks up to join() are non-fatal. An ASSERT would leave the function and destroy a
        // thread that is still joinable, which ends the program.
        EXPECT_TRUE(d.isDirty());
        EXPECT_TRUE(canvas.log.lines.empty());
        EXPECT_TRUE(canvas.log.texts.empty());
        state = 2;
        // After the join the lock is certain to be free for the second draw.
        holder.join();
        // Free again, the same draw paints and clears the mark.
        d.draw(canvas.context.get());
        canvas.finish();
        EXPECT_FALSE(d.isDirty());
        EXPECT_FALSE(canvas.log.texts.empty());
        // Half way to the only point, well away from both handles, so the pixel shows the curve.
        const int column = int(d.area.left + d.handles[1].x / 2.0);
        EXPECT_GT(canvas.brightness(column, int(e.curveY(column))), 300);
    }
}

TEST(Merra_NPointEnvelopeDisplayDraw, DrawResynchronisesWhenTheEnvelopeChanged)
{
    Editor e(CRect(0, 0, 200, 100), 0.0f, {{500, 1.0f}});
    Merra_NPointEnvelopeDisplay& d = *e.display;
    ASSERT_EQ(d.handles.size(), 2u);
    libFX::NPoint point;
    point.timeMs = 200.0;
    // Inserted straight into the envelope, without telling the display; the change mark is all it
    // has to go by.
    e.envelope.insertPoint(-1, point);
    EnvelopeCanvas canvas(EnvelopeBackend::kSoftware, 200, 100);
    // No finish() follows, since only the display's state is checked and no pixels are read.
    d.draw(canvas.context.get());
    EXPECT_EQ(d.handles.size(), 3u);
    // Passing false only looks at the mark without clearing it, so a false result means draw() has
    // already consumed it.
    EXPECT_FALSE(e.envelope.consumeChanged(false));
    // A curve of three segments and the flat piece to the edge.
    EXPECT_EQ(d.segments.size(), 3u);
}

TEST(Merra_NPointEnvelopeDisplayDraw, ManyPointsAndFarScrollingStayBounded)
{
    // More free points than highlight counters: the walk stops at the last counter and leaves
    // the curve kind stored after it alone.
    std::vector<PointSpec> points(300, PointSpec{1.0, 0.5f});
    Editor e(CRect(0, 0, 200, 100), 0.0f, points);
    Merra_NPointEnvelopeDisplay& d = *e.display;
    d.setCurveKind(2);
    // The last element of the array is not a counter, so the fill stops one short of the end and
    // leaves the curve kind set above in place.
    std::fill(std::begin(d.passCounters), std::end(d.passCounters) - 1, 1);
    EnvelopeCanvas canvas(EnvelopeBackend::kSoftware, 200, 110);
    d.drawHandles(canvas.context.get(), d.area);
    EXPECT_EQ(d.getCurveKind(), 2);
    // Every counter was 1, so a single draw must bring all of them to 0, including the last one.
    for (int32_t i = 0; i < Merra_NPointEnvelopeDisplay::kNumPassCounters; ++i)
        ASSERT_EQ(d.passCounters[i], 0) << i;

    // Scrolled a very long way, both grids draw only the few lines around the view.
    for (bool synced : {false, true}) {
        SCOPED_TRACE(synced ? "synced" : "milliseconds");
        d.tempoSync = synced;
        d.timeZoom = 1000.0f;
        // Even at 1000 ms per line, a walk from time 0 would take a billion steps to get here, so
        // the grid has to start near the view.
        d.scrollTime = 1.0e12f;
        canvas.paint(kBlack);
        d.drawGrid(canvas.context.get(), d.area);
        // A lower limit as well as an upper one, so that drawing nothing does not pass as bounded.
        EXPECT_GT(canvas.log.lines.size(), 2u);
        EXPECT_LT(canvas.log.lines.size(), 30u);
        // Too far out to resolve a pixel: no grid at all.
        d.scrollTime = 3.0e38f;
        // Empties the log again, or the lines of the draw before would still be counted. The
        // scroll time is now close to the largest float, where adding the visible span no longer
        // changes the value.
        canvas.paint(kBlack);
        d.drawGrid(canvas.context.get(), d.area);
        EXPECT_TRUE(canvas.log.lines.empty());
    }
}
