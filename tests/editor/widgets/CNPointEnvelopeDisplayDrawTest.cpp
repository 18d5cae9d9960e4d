// The envelope display's drawing on a CPU canvas, at positions computed from the framework's
// time and level mapping: the markers of the seven play modes, the tempo and millisecond grids
// with their labels, the unipolar and bipolar scales, the flip amount, the readout with its bias,
// and the play positions with their capacity.
#include "source/editor/widgets/CNPointEnvelopeDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CSkinFile.h"
#include "libFX/CNPointEnvelope.h"
#include "support/DisplayCanvas.h"

namespace envelopedisplaydrawtest {

namespace {

using Merra::CColor;
using Merra::CNPointEnvelopeDisplay;
using Merra::CPoint;
using Merra::CRect;

// The software context, writing down the texts and lines it was asked for besides the pixels.
class TextLoggingAggContext : public Merra::CDrawContext_AGG {
public:
    // Built without a renderer; LoggingCanvas supplies one with setRenderer before anything is
    // drawn.
    TextLoggingAggContext() : CDrawContext_AGG(nullptr, nullptr, nullptr) {}
    float drawString(const char* text, const CRect& rect, bool useFontColour, Merra::CTextAlignment alignment) override
    {
        // Text and rectangle are pushed together, so one index serves both lists; the label tests
        // depend on that.
        texts.emplace_back(text);
        textRects.push_back(rect);
        return CDrawContext_AGG::drawString(text, rect, useFontColour, alignment);
    }
    void drawLine(double x1, double y1, double x2, double y2) override
    {
        // The width is a setting of the context and not an argument, so it has to be read at the
        // call; later it may already belong to another line.
        lines.push_back({x1, y1, x2, y2, getLineWidth()});
        CDrawContext_AGG::drawLine(x1, y1, x2, y2);
    }
    void drawRoundRect(const CRect& rect, float radius, Merra::CDrawStyle style) override
    {
        roundRects.push_back(rect);
        CDrawContext_AGG::drawRoundRect(rect, radius, style);
    }
    struct Line {
        double x1, y1, x2, y2, width;
    };
    std::vector<std::string> texts;
    std::vector<CRect> textRects;
    std::vector<Line> lines;
    std::vector<CRect> roundRects;

    // Position of the first text that matches in full, or -1. "100" does not find "-100", and "0"
    // does not find "  0" with its leading blanks. Labels drawn in a row have consecutive
    // positions, so tests step on from the result.
    int indexOf(const std::string& text) const
    {
        const auto it = std::find(texts.begin(), texts.end(), text);
        return it == texts.end() ? -1 : int(it - texts.begin());
    }
};

// Pixel buffer, renderer and context in one object. The renderer keeps the address of the buffer
// and the context that of the renderer, so a canvas must stay where it was built; paint()
// therefore hands it out by unique_ptr. The members are declared in the order of that dependence,
// and destruction runs in reverse, the context going first.
class LoggingCanvas {
public:
    LoggingCanvas(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0)
    {
        // Four bytes a pixel and rows without padding, so the row step is w * 4; the buffer was
        // sized with the same figures.
        renderer.attach(pixels.data(), uint32_t(w), uint32_t(h), w * 4);
        context.setRenderer(&renderer);
        context.resetClipRect();
        context.setFillColor(CColor(0, 0, 0, 255));
        context.drawRect(CRect(0, 0, w, h), Merra::kDrawFilled);
    }
    ~LoggingCanvas()
    {
        // standardFont is shared by everything in the process, so its size and face are put back
        // for whatever is drawn after this canvas.
        Merra::standardFont.setSize(Merra::CFontDesc::kDefaultSize);
        Merra::standardFont.faceSelector = 0;
    }
    CColor at(int x, int y) const
    {
        const uint8_t* p = renderer.pixel(x, y);
        return CColor(p[0], p[1], p[2], p[3]);
    }
    int width, height;
    std::vector<uint8_t> pixels;
    Merra::CAggRenderer renderer;
    TextLoggingAggContext context;
};

// Red stands for the loop markers and cyan for the release marker. None of the five skin colours
// set in SetUp passes either check, so a hit is not the grid, the curve or a label in those
// colours.
bool isRed(const CColor& c) { return c.red > 200 && c.green < 60 && c.blue < 60; }
bool isCyan(const CColor& c) { return c.red < 60 && c.green > 200 && c.blue > 200; }

class EnvelopeDisplayDraw : public testing::Test {
protected:
    void SetUp() override
    {
        Merra::CSkinFile* skin = Merra::getSkinFile();
        // The skin object is shared between tests, so its colours are saved here. TearDown
        // restores them by position: the order of this list and the indexes there must be changed
        // together.
        kept = {skin->kDisplayColor1, skin->kDisplayColor2, skin->kDisplayColor3, skin->kDisplayTextColor,
                skin->kDisplayTextColorDARK};
        skin->kDisplayColor1 = CColor(0, 0, 90, 255);
        skin->kDisplayColor2 = CColor(0, 0, 90, 255);
        skin->kDisplayColor3 = CColor(0, 0, 200, 255);
        skin->kDisplayTextColor = CColor(60, 60, 60, 255);
        skin->kDisplayTextColorDARK = CColor(0, 120, 0, 255);
        // Times are steps from the previous point: 300, 200 and 200 ms put the points at 300, 500
        // and 700 ms.
        setPoints(0.0f, {{300, 0.5f}, {200, 1.0f}, {200, 0.2f}});
    }
    void TearDown() override
    {
        // Released while the envelope still exists: the display was given its address, and the
        // envelope, a member, is destroyed only after TearDown.
        if (display)
            display->forget();
        Merra::CSkinFile* skin = Merra::getSkinFile();
        skin->kDisplayColor1 = kept[0];
        skin->kDisplayColor2 = kept[1];
        skin->kDisplayColor3 = kept[2];
        skin->kDisplayTextColor = kept[3];
        skin->kDisplayTextColorDARK = kept[4];
    }
    // Replaces the whole envelope. Index -1 appends, so the points keep the order of the list, and
    // each time counts from the point before it.
    void setPoints(float start, const std::vector<std::pair<double, float>>& points)
    {
        envelope.clearPoints();
        envelope.startLevel = start;
        envelope.updateAllPoints();
        for (const auto& [time, level] : points) {
            libFX::NPoint point;
            point.timeMs = time;
            point.level = level;
            envelope.insertPoint(-1, point);
        }
    }
    // A display whose area is width - 11 pixels wide and 84 high, showing zoom ms.
    void build(int width, float zoom)
    {
        // A test may build several displays in turn; the previous one is released first, as the
        // fixture holds just one.
        if (display)
            display->forget();
        display = new CNPointEnvelopeDisplay(CRect(0, 0, width, 100), nullptr, &envelope, nullptr, false);
        // Taken here, so that the first draw does not fit the zoom to the envelope again.
        envelope.consumeChanged(true);
        display->setTimeZoom(zoom);
        // Handles sit at pixel positions, so they are laid out again after the zoom has been set.
        display->rebuildHandles(0);
    }
    // The x where an absolute time is drawn.
    double timeX(double ms) { return display->getArea().left + display->timeToXSpan(nullptr, ms); }
    // Each call makes a new canvas, so its log holds the texts and lines of one drawing only. The
    // default size fits build(200, ...) with 10 rows to spare below the view; a wider display
    // needs its width passed here too.
    std::unique_ptr<LoggingCanvas> paint(int width = 200, int height = 110)
    {
        auto canvas = std::make_unique<LoggingCanvas>(width, height);
        display->draw(&canvas->context);
        return canvas;
    }

    std::vector<CColor> kept;
    libFX::CNPointEnvelope envelope;
    CNPointEnvelopeDisplay* display = nullptr;
};

TEST_F(EnvelopeDisplayDraw, TheSevenPlayModesShowTheirMarkers)
{
    using E = libFX::CNPointEnvelope;
    const struct {
        int32_t mode;
        bool loops, release;
    } modes[] = {
        {E::kModeOneShot, false, false},     {E::kModeSustain, false, true}, {E::kModeSustainReleaseJump, false, true},
        {E::kModeLoop, true, false},         {E::kModeLoopRelease, true, true}, {E::kModePingPong, true, false},
        {E::kModePingPongRelease, true, true},
    };
    // Each mode gets the same loop points, so only the mode decides which markers appear. The
    // comparisons with row.loops and row.release check absence as well as presence.
    for (const auto& row : modes) {
        SCOPED_TRACE(row.mode);
        envelope.setMode(row.mode);
        envelope.setLoopStartPoint(0);
        envelope.setLoopEndPoint(2);
        build(200, 1000.0f);
        // The markers are brought up to date by hand after the mode, the loop points and the
        // display are in place.
        display->updateLoopMarkers();
        auto canvas = paint();
        const double top = display->getArea().top, bottom = display->getArea().bottom;
        // Loop start on point 0 (300 ms), loop end and release on point 2 (700 ms).
        const int start = int(timeX(300.0)), end = int(timeX(700.0));
        // Samples beside each line, where the marker's flag is: loop start to the right at the
        // top, loop end to the left at the bottom, release to the right at the top. Loop end and
        // release share the 700 ms line, and these opposite corners keep their colours apart.
        EXPECT_EQ(isRed(canvas->at(start + 2, int(top) + 2)), row.loops);
        EXPECT_EQ(isRed(canvas->at(end - 2, int(bottom) - 3)), row.loops);
        EXPECT_EQ(isCyan(canvas->at(end + 2, int(top) + 2)), row.release);
        EXPECT_EQ(canvas->context.indexOf("Loop Start") >= 0, row.loops);
        EXPECT_EQ(canvas->context.indexOf("Loop End") >= 0, row.loops);
        EXPECT_EQ(canvas->context.indexOf("Release") >= 0, row.release);
    }
}

TEST_F(EnvelopeDisplayDraw, ATempoGridOfWideStepsLabelsEveryThirtySecond)
{
    // Width 640: an area of 629 pixels; at 30 beats per minute a 1/32 note is 250 ms.
    setPoints(0.0f, {{100, 0.5f}});
    // A zoom of 250 * 629 / 70, about 2246 ms, over 629 pixels makes each 250 ms step 70 pixels
    // wide.
    build(640, 250.0f * 629.0f / 70.0f);
    display->setTempo(30.0f);
    // The zoom is given once more after the tempo, so the 70 pixels a step do not depend on what a
    // tempo change does to it.
    display->setTimeZoom(250.0f * 629.0f / 70.0f);
    display->rebuildHandles(0);
    display->syncMode = 1;
    auto canvas = paint(640);
    // Eight steps of 250 ms are 2000 ms, one beat at 30 beats per minute, and there the label
    // turns from 8/32 into a plain 1.
    const std::vector<std::string> expected = {"1/32", "2/32", "3/32", "4/32", "5/32", "6/32", "7/32", "1"};
    const int first = canvas->context.indexOf("1/32");
    ASSERT_GE(first, 0);
    for (size_t k = 0; k < expected.size(); ++k) {
        ASSERT_LT(first + int(k), int(canvas->context.texts.size()));
        EXPECT_EQ(canvas->context.texts[size_t(first) + k], expected[k]);
        // Centred under its line, 70 pixels apart.
        const CRect& box = canvas->context.textRects[size_t(first) + k];
        EXPECT_NEAR((box.left + box.right) / 2.0, timeX(250.0 * double(k + 1)), 1.0) << k;
    }
    // Lines from one pixel below the top to one above the bottom; every fourth one wider.
    int wide = 0, thin = 0;
    for (const auto& line : canvas->context.lines) {
        // Keeps only vertical lines that start one pixel below the area's top, the grid's own
        // shape; the curve and horizontal lines are passed over.
        if (line.x1 != line.x2 || line.y1 != display->getArea().top + 1.0)
            continue;
        (line.width > 1.0 ? wide : thin)++;
        EXPECT_EQ(line.y2, display->getArea().bottom - 1.0);
    }
    // About 2246 ms are visible, so the steps at 250 to 2000 ms fit and the ninth, at 2250, does
    // not. Of those eight, the fourth and eighth are wide and six are thin.
    EXPECT_EQ(wide, 2);
    EXPECT_GE(thin, 6);
    EXPECT_EQ(canvas->at(int(timeX(1000.0)), 40).blue, 200) << "a wide line in kDisplayColor3";
    EXPECT_LT(canvas->at(int(timeX(500.0)), 40).blue, 150) << "a thin one";
    EXPECT_GT(canvas->at(int(timeX(500.0)), 40).blue, 40);

    // At 20 pixels per 1/32 the grid steps in sixteenths.
    display->setTimeZoom(250.0f * 629.0f / 20.0f);
    display->rebuildHandles(0);
    canvas = paint(640);
    const int sixteenth = canvas->context.indexOf("1/16");
    ASSERT_GE(sixteenth, 0);
    // A step is now 500 ms. Unlike the 1/32 labels, which keep 2/32, these are reduced: 2/16 reads
    // 1/8, and 4/16 is the beat again, 1.
    const std::vector<std::string> sixteenths = {"1/16", "1/8", "3/16", "1"};
    for (size_t k = 0; k < sixteenths.size(); ++k)
        EXPECT_EQ(canvas->context.texts[size_t(sixteenth) + k], sixteenths[k]);

    // The triplet grid counts in triplets.
    display->syncMode = 2;
    display->setTimeZoom(250.0f * 1.3333334f * 629.0f / 70.0f);
    display->rebuildHandles(0);
    canvas = paint(640);
    const int triplet = canvas->context.indexOf("1/32T");
    ASSERT_GE(triplet, 0);
    // The sixth label is the 1 here, where the straight grid needed eight steps; 8 / 6 is the
    // 1.3333334 in the zoom.
    EXPECT_EQ(canvas->context.texts[size_t(triplet) + 5], "1T");
}

TEST_F(EnvelopeDisplayDraw, TheMillisecondGridStepsWithTheScale)
{
    const struct {
        float zoom;  // over 629 pixels
        // The zooms make 10, 100 and 2 ms a pixel, so the first lines stand 25, 40 and 25 pixels
        // from the start: the step grows with the scale to keep labels apart.
        const char* first;
        const char* second;
    } rows[] = {{6290.0f, "250", "500"}, {62900.0f, "4000", "8000"}, {629.0f * 2.0f, "50", "100"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.zoom);
        build(640, row.zoom);
        auto canvas = paint(640);
        const int first = canvas->context.indexOf(row.first);
        ASSERT_GE(first, 0);
        ASSERT_LT(first + 1, int(canvas->context.texts.size()));
        // The neighbouring text must be twice the first, which confirms the step and not merely
        // that such a label occurs.
        EXPECT_EQ(canvas->context.texts[size_t(first) + 1], row.second);
        const CRect& box = canvas->context.textRects[size_t(first)];
        EXPECT_NEAR((box.left + box.right) / 2.0, timeX(std::stod(row.first)), 1.0);
        // The labels hang directly below the area, starting at its bottom edge.
        EXPECT_EQ(box.top, display->getArea().bottom);
    }
}

TEST_F(EnvelopeDisplayDraw, TheAreaIsFramedInTheSkinsFifthDisplayColour)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    const CColor keptFifth = skin->kDisplayColor5;
    // Set before build and put back before painting: the display takes this colour when it is
    // constructed, so the drawing still shows magenta after the skin has its own value again.
    skin->kDisplayColor5 = CColor(255, 0, 255, 255);
    build(200, 1000.0f);
    skin->kDisplayColor5 = keptFifth;
    auto canvas = paint();
    // Magenta is no other colour of the display: every such pixel is the frame's. The frame is
    // 0.3 px wide and the area's clip cuts it along its middle, so its pixels are faint.
    const CRect area = display->getArea();
    int onTheFrame = 0, elsewhere = 0;
    for (int y = 0; y < canvas->height; ++y)
        for (int x = 0; x < canvas->width; ++x) {
            const CColor c = canvas->at(x, y);
            // Judged by hue, since the pixels are faint: (30, 0, 30) passes, while the label grey
            // (60, 60, 60) fails because 3 * 60 is more than 60. Below 10 a pixel counts as black.
            if (c.red < 10 || c.blue < 10 || c.green * 3 > c.red)
                continue;
            // Adding 0.5 measures from the pixel's centre; up to 1.5 pixels from any of the four
            // edges belongs to the frame.
            const bool nearEdge = std::fabs(x + 0.5 - area.left) < 1.5 || std::fabs(x + 0.5 - area.right) < 1.5 ||
                                  std::fabs(y + 0.5 - area.top) < 1.5 || std::fabs(y + 0.5 - area.bottom) < 1.5;
            ++(nearEdge ? onTheFrame : elsewhere);
        }
    // Width plus height, 189 + 84 = 273, is half the way round, so a frame missing most of its
    // sides fails.
    EXPECT_GT(onTheFrame, int(area.getWidth() + area.getHeight())) << "the frame runs round the area";
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(EnvelopeDisplayDraw, TheLevelScalesLabelTheirRowsAndTheBipolarCentreLineIsWider)
{
    build(200, 1000.0f);
    auto canvas = paint();
    for (const char* label : {"0", "25%", "50%", "75%"})
        EXPECT_GE(canvas->context.indexOf(label), 0) << label;

    display->levelDisplayMode = CNPointEnvelopeDisplay::kBipolar;
    canvas = paint();
    const CRect area = display->getArea();
    const int bottom = canvas->context.indexOf("-100"), top = canvas->context.indexOf("100");
    ASSERT_GE(bottom, 0);
    ASSERT_GE(top, 0);
    // The end labels are aligned inward, the lower by its bottom and the upper by its top, so
    // neither sticks out of the area.
    EXPECT_EQ(canvas->context.textRects[size_t(bottom)].bottom, area.bottom);
    EXPECT_EQ(canvas->context.textRects[size_t(top)].top, area.top);
    EXPECT_GE(canvas->context.indexOf("  0"), 0);
    EXPECT_LT(canvas->context.indexOf("50%"), 0);
    double centreWidth = 0.0, otherWidth = 0.0;
    // Lines lie on pixel centres, so the middle is rounded down and moved by 0.5; the exact
    // comparison below works only with the same rounding.
    const double centre = std::floor(area.top + area.getHeight() / 2.0) + 0.5;
    for (const auto& line : canvas->context.lines) {
        // Horizontal lines starting one pixel inside the left edge are the level grid's; others
        // are skipped.
        if (line.y1 != line.y2 || line.x1 != area.left + 1.0)
            continue;
        (line.y1 == centre ? centreWidth : otherWidth) = line.width;
    }
    EXPECT_EQ(centreWidth, 1.0);
    EXPECT_EQ(otherWidth, 0.5);

    // A mode that is neither of the two scales draws neither one's labels.
    display->levelDisplayMode = 2;
    canvas = paint();
    EXPECT_LT(canvas->context.indexOf("-100"), 0);
    EXPECT_LT(canvas->context.indexOf("50%"), 0);
}

TEST_F(EnvelopeDisplayDraw, TheFlipAmountMirrorsTheDrawnCurveAroundTheMiddle)
{
    // A flat line at level 0.8 from the start to 1000 ms.
    setPoints(0.8f, {{1000, 0.8f}});
    build(200, 2000.0f);
    const CRect area = display->getArea();
    // 500 ms is halfway along the flat line, clear of the handles at its start and at 1000 ms.
    const int column = int(timeX(500.0));
    // Finds the curve as the row with the largest channel sum in that column. With equal rows the
    // upper one wins, as only a larger sum replaces the best.
    const auto brightestRow = [&](float amount) {
        display->setFlipAmount(amount);
        auto canvas = paint();
        int row = -1, best = -1;
        for (int y = int(area.top); y <= int(area.bottom); ++y) {
            const CColor c = canvas->at(column, y);
            const int sum = c.red + c.green + c.blue;
            if (sum > best)
                best = sum, row = y;
        }
        return row;
    };
    // Level 1 is at the top, so 0.8 lies 0.2 of the height down. A full flip turns 0.8 into 0.2,
    // which is 0.8 of the height down, and half a flip brings it to the middle.
    const double stored = area.top + 0.2 * area.getHeight();
    EXPECT_NEAR(brightestRow(0.0f), stored, 1.5);
    EXPECT_NEAR(brightestRow(0.5f), area.top + area.getHeight() / 2.0, 1.5);
    EXPECT_NEAR(brightestRow(1.0f), area.top + 0.8 * area.getHeight(), 1.5);
    EXPECT_NEAR(brightestRow(7.0f), area.top + 0.8 * area.getHeight(), 1.5) << "clamped to 1";
    EXPECT_NEAR(brightestRow(-1.0f), stored, 1.5) << "clamped to 0";
    // The getter returns the value after clamping: the last call passed -1.
    EXPECT_FLOAT_EQ(display->getFlipAmount(), 0.0f);
}

TEST_F(EnvelopeDisplayDraw, TheReadoutShowsTimeAndBiasedLevelInABoxInsideTheView)
{
    setPoints(0.0f, {{120, 0.5f}, {500, 1.0f}});
    build(200, 1000.0f);
    // Handle 1 shows the first point, 120 ms at 50%, and handle 2 the second, so handle numbers
    // run one ahead of point numbers.
    display->hoverHandle = 1;
    display->hoverKind = 2;
    auto canvas = paint();
    const int time = canvas->context.indexOf("120.00 ms");
    ASSERT_GE(time, 0);
    EXPECT_EQ(canvas->context.texts[size_t(time) + 1], "50.00%");
    ASSERT_FALSE(canvas->context.roundRects.empty());
    // The readout's box is the last rounded rectangle of the drawing, hence back().
    const CRect box = canvas->context.roundRects.back();
    EXPECT_EQ(box.getHeight(), 32.0);
    EXPECT_GE(box.left, 0.0);
    EXPECT_LE(box.right, 200.0);
    EXPECT_GE(box.top, 0.0);
    // The limit is the view's height of 100, not the canvas's 110, so a box hanging out below the
    // view would be noticed.
    EXPECT_LE(box.bottom, 100.0);
    // The box's fill is dark over the curve's fill.
    const CColor inside = canvas->at(int(box.left + 1), int(box.bottom - 2));
    EXPECT_LT(inside.red + inside.green + inside.blue, 3 * 90);

    const struct {
        float bias;
        // The point stays at level 0.5, so the bias alone changes the text; a bias of 1 reads the
        // same as the untouched setting above.
        const char* text;
    } biases[] = {{0.0f, "0.00%"}, {-1.0f, "-50.00%"}, {1.0f, "50.00%"}};
    for (const auto& row : biases) {
        display->readoutBias = row.bias;
        canvas = paint();
        const int at = canvas->context.indexOf("120.00 ms");
        ASSERT_GE(at, 0);
        EXPECT_EQ(canvas->context.texts[size_t(at) + 1], row.text) << row.bias;
    }

    // The last point, near the right edge: the box is moved inside the view.
    display->readoutBias = 1.0f;
    display->hoverHandle = 2;
    canvas = paint();
    ASSERT_FALSE(canvas->context.roundRects.empty());
    EXPECT_LE(canvas->context.roundRects.back().right, 200.0);
    EXPECT_GE(canvas->context.indexOf("100.00%"), 0);
}

TEST_F(EnvelopeDisplayDraw, PlayPositionsGlowOnTheCurveAndTheEightyFirstIsIgnored)
{
    build(200, 1000.0f);
    display->clearPlayPositions();
    // The 79 fillers are piled up in segment 0, away from the two places sampled in segments 1 and
    // 2.
    for (int i = 0; i < 79; ++i)
        display->addPlayPosition(0, 0.5f);
    display->addPlayPosition(1, 0.5f);  // the 80th
    display->addPlayPosition(2, 0.5f);  // the 81st
    EXPECT_EQ(display->getPlayMarkerCount(), 80);
    auto canvas = paint();
    // Segment 1 runs from point 0 (300 ms, 0.5) to point 1 (500 ms, 1.0), straight.
    const CRect area = display->getArea();
    const auto levelY = [&](double level) { return area.top + (1.0 - level) * area.getHeight(); };
    // Phase 0.5 on a straight segment is the mean of its ends: 400 ms at level 0.75. The ignored
    // position would have been at 600 ms and level 0.6.
    const CPoint dot((timeX(300.0) + timeX(500.0)) / 2.0, (levelY(0.5) + levelY(1.0)) / 2.0);
    const CPoint ignored((timeX(500.0) + timeX(700.0)) / 2.0, (levelY(1.0) + levelY(0.2)) / 2.0);
    const CColor centre = canvas->at(int(dot.x), int(dot.y));
    EXPECT_GT(centre.red, 240);
    EXPECT_GT(centre.blue, 240);
    // About 11.3 and 17.9 pixels from the dot in the same column, both under the rising curve, so
    // the difference in red comes from the glow and not from the background.
    const CColor glow = canvas->at(int(dot.x) + 8, int(dot.y) + 8);
    const CColor outside = canvas->at(int(dot.x) + 8, int(dot.y) + 16);
    EXPECT_GT(glow.red, outside.red) << "the glow around the dot";
    EXPECT_LT(glow.red, 200);
    // Four pixels below the place, so that the curve's own line is not taken for a dot.
    const CColor none = canvas->at(int(ignored.x), int(ignored.y) + 4);
    EXPECT_LT(none.blue, 200) << "no dot for the 81st";

    display->clearPlayPositions();
    EXPECT_EQ(display->getPlayMarkerCount(), 0);
}

TEST_F(EnvelopeDisplayDraw, TheGlowFadesOutwardOnTheOpenGLContext)
{
    build(200, 1000.0f);
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 60, 60);
    canvas->paint(CColor(0, 0, 0, 255));
    // The marker is drawn by itself on black, without the rest of the display, so every red value
    // belongs to the dot or its glow.
    display->drawPlayMarker(canvas->context(), CPoint(30, 30));
    canvas->finish();
    EXPECT_GT(canvas->at(30, 30).red, 240);
    // Samples 5, 11 and 15 pixels below the centre. The first must already be faint glow, under
    // 60, and the last practically black, so the fade ends within the marker without a visible
    // edge.
    const int near = canvas->at(30, 35).red, far = canvas->at(30, 41).red, beyond = canvas->at(30, 45).red;
    EXPECT_GT(near, far);
    EXPECT_GT(far, beyond);
    EXPECT_LT(near, 60);
    EXPECT_LT(beyond, 3);
}

TEST_F(EnvelopeDisplayDraw, TheTimeZoomStaysWithinFourHundredAndEightyThousandMilliseconds)
{
    build(200, 1000.0f);
    const struct {
        float in, out;
    } rows[] = {{100.0f, 400.0f}, {100000.0f, 80000.0f}, {1234.0f, 1234.0f}, {std::nanf(""), 400.0f}};
    // The NaN row matters because every ordering comparison with NaN is false: the clamp has to
    // end at the lower limit and not let the NaN through into the time mapping.
    for (const auto& row : rows) {
        display->setTimeZoom(row.in);
        EXPECT_FLOAT_EQ(display->getTimeZoom(), row.out) << row.in;
    }
    EXPECT_FLOAT_EQ(display->getFollowMargin(), 100.0f);
    EXPECT_TRUE(display->isTypeOf("CNPointEnvelopeDisplay"));
    // The type check also accepts the names of base classes, while getClassName gives the
    // display's own.
    EXPECT_TRUE(display->isTypeOf("Merra_NPointEnvelopeDisplay"));
    EXPECT_TRUE(display->isTypeOf("CControl"));
    EXPECT_FALSE(display->isTypeOf("CLabelLayer"));
    EXPECT_STREQ(display->getClassName(), "CNPointEnvelopeDisplay");

    // A copy keeps the settings and play positions.
    display->syncMode = 2;
    display->levelDisplayMode = CNPointEnvelopeDisplay::kBipolar;
    display->readoutBias = 0.0f;
    display->undoKind = 18;
    display->undoIndex = 3;
    display->setFlipAmount(0.25f);
    display->addPlayPosition(1, 0.75f);
    auto* copy = static_cast<CNPointEnvelopeDisplay*>(display->newCopy());
    EXPECT_EQ(copy->syncMode, 2);
    EXPECT_EQ(copy->levelDisplayMode, CNPointEnvelopeDisplay::kBipolar);
    EXPECT_EQ(copy->readoutBias, 0.0f);
    EXPECT_EQ(copy->undoKind, 18);
    EXPECT_EQ(copy->undoIndex, 3);
    EXPECT_FLOAT_EQ(copy->getFlipAmount(), 0.25f);
    // The undo kind and index travel with the copy, but a pending undo step does not.
    EXPECT_FALSE(copy->hasPendingUndo());
    // Stops the test here if the count is wrong, as position 0 is read next.
    ASSERT_EQ(copy->getPlayMarkerCount(), 1);
    int32_t index = 0;
    float phase = 0.0f;
    copy->getPlayMarker(0, index, phase);
    EXPECT_EQ(index, 1);
    EXPECT_FLOAT_EQ(phase, 0.75f);
    EXPECT_EQ(copy->handles.size(), display->handles.size());
    // The copy is the caller's to release; TearDown releases only the fixture's display.
    copy->forget();
}

}  // namespace

}  // namespace envelopedisplaydrawtest
