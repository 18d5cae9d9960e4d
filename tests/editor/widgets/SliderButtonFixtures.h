#pragma once

// A skin of the tests' own for the sliders and buttons, a root frame over an editor that
// records the host's gestures, a drawing context that writes down its polylines, and pixel
// counts along a row or column.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ModWidgetFixtures.h"
#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "source/editor/CModDragContainer.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/FilmStripPng.h"
#include "support/ViewTreeFixtures.h"

namespace sliderbuttontest {

const Merra::CColor kBlack(0, 0, 0, 255);
const Merra::CColor kSliderColour(40, 200, 60, 255);
const Merra::CColor kRoundFill(240, 160, 40, 255);
const Merra::CColor kRoundBackground(60, 60, 200, 255);
// The modulation-target button's four images, the simple button's two, the bar's three.
const Merra::CColor kTargetImages[4] = {{50, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}, {200, 200, 0, 255}};
const Merra::CColor kSimpleOff(255, 0, 0, 255);
const Merra::CColor kSimpleOn(0, 0, 255, 255);
const Merra::CColor kBarImages[3] = {{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}};

// A round slider of radius 40 whose arc's middle is at (210, 60): centre (250, 60). The mirrored
// one has radius -40 and its middle at (290, 60): the same centre. The bar's buttons leave
// one-pixel gaps at x 51 and 81.
inline std::string sliderButtonSkinText()
{
    return "kDialModulationColor=(90,190,255,255)\n"
           "test.minislider.pos=(20,20),(101,10)\n"
           "test.minislider.color=(40,200,60,255)\n"
           "test.round.pos=(200,20),(60,80)\n"
           "test.round.radius=40\n"
           "test.round.center=(210,60)\n"
           "test.round.line_width=6\n"
           "test.round.bg_color=(60,60,200,255)\n"
           "test.round.fill_color=(240,160,40,255)\n"
           "test.wideround.pos=(200,20),(60,80)\n"
           "test.wideround.radius=40\n"
           "test.wideround.center=(210,60)\n"
           "test.wideround.line_width=6\n"
           "test.wideround.line_width_bg=12\n"
           "test.wideround.bg_color=(60,60,200,255)\n"
           "test.wideround.fill_color=(240,160,40,255)\n"
           "test.mirror.pos=(240,20),(60,80)\n"
           "test.mirror.radius=-40\n"
           "test.mirror.center=(290,60)\n"
           "test.mirror.line_width=6\n"
           "test.mirror.bg_color=(60,60,200,255)\n"
           "test.mirror.fill_color=(240,160,40,255)\n"
           "test.bar.pos=(20,140),(90,20)\n"
           "test.bar.bitmap_path=\"editor/bar.png\"\n"
           "test.bar.height_of_one=20\n"
           "test.bar.btn1.pos=(20,140),(30,20)\n"
           "test.bar.btn2.pos=(52,140),(28,20)\n"
           "test.bar.btn3.pos=(82,140),(28,20)\n"
           "test.plainbar.pos=(20,140),(90,20)\n"
           "test.plainbar.height_of_one=20\n"
           "test.plainbar.btn1.pos=(20,140),(30,20)\n"
           "test.plainbar.btn2.pos=(52,140),(28,20)\n"
           "test.plainbar.btn3.pos=(82,140),(28,20)\n";
}

inline std::map<std::string, std::string> sliderButtonSkinFiles()
{
    return {{"editor/skin.txt", sliderButtonSkinText()},
            {"editor/bar.png", testsupport::filmStripPng(90, 20, {kBarImages[0], kBarImages[1], kBarImages[2]})},
            {"editor/target.png", testsupport::filmStripPng(20, 20, {kTargetImages[0], kTargetImages[1],
                                                                     kTargetImages[2], kTargetImages[3]})},
            {"editor/simple.png", testsupport::filmStripPng(20, 20, {kSimpleOff, kSimpleOn})}};
}

// A parameter of three plain values 0, 1, 2 at normalised 0, 0.5, 1, known to the host as 7.
class ThreeStepParameter : public viewtree::FakeParameter {
public:
    ThreeStepParameter() { hostIndex = 7; }
    double toNormalized(double plain) override { return plain / 2.0; }
    double fromNormalized(double normalized) override { return normalized * 2.0; }
};

class SliderButtonTest : public modwidgettest::ModWidgetTest {
protected:
    SliderButtonTest() { skin.load(sliderButtonSkinFiles()); }
    // A root frame over the recording host; parent is the host's window when input is scripted.
    std::unique_ptr<CFrameHack> makeHostFrame(void* parent = nullptr)
    {
        return std::make_unique<CFrameHack>(Merra::CRect(0, 0, modwidgettest::kFrameWidth, modwidgettest::kFrameHeight),
                                            parent, &hostEditor);
    }
    Merra::CBitmap* skinBitmap(const char* path) { return Merra::getSkinFile()->getBitmapByPath(path); }
    std::vector<std::string> hostKinds() const
    {
        std::vector<std::string> kinds;
        for (const auto& call : host.calls)
            kinds.push_back(call.kind);
        return kinds;
    }

    editortest::RecordingHostCallback host;
    editortest::RecordingEditor hostEditor{&host, modwidgettest::kFrameWidth, modwidgettest::kFrameHeight};
};

// A payload of one reference, released with the holder.
struct HeldModDrag {
    explicit HeldModDrag(mod_source_t* source) : drag(Merra::CModDragContainer::create(source, Merra::CPoint(1, 1))) {}
    ~HeldModDrag() { drag->forget(); }
    HeldModDrag(const HeldModDrag&) = delete;
    HeldModDrag& operator=(const HeldModDrag&) = delete;
    Merra::CDragContainer* drag;
};

// A software context on a black buffer of its own that writes down every polyline with the line
// width and colour it was stroked in, and draws it.
class PolylineRecorder : public Merra::CDrawContext_AGG {
public:
    struct Line {
        std::vector<Merra::CPoint> points;
        double width;
        Merra::CColor colour;
        Merra::CDrawMode mode;
    };

    PolylineRecorder(int width = 400, int height = 200) : CDrawContext_AGG(nullptr, nullptr, nullptr)
    {
        pixels_.assign(size_t(width) * size_t(height) * 4, 0);
        renderer_.attach(pixels_.data(), uint32_t(width), uint32_t(height), width * 4);
        setRenderer(&renderer_);
        resetClipRect();
        clear(kBlack);
    }
    void drawPolyline(const Merra::CPoint* points, const int32_t& count) override
    {
        lines.push_back({std::vector<Merra::CPoint>(points, points + count), getLineWidth(), getFrameColor(), getDrawMode()});
        CDrawContext_AGG::drawPolyline(points, count);
    }
    Merra::CColor at(int x, int y) const
    {
        const uint8_t* p = renderer_.pixel(x, y);
        return Merra::CColor(p[0], p[1], p[2], p[3]);
    }

    std::vector<Line> lines;

private:
    std::vector<uint8_t> pixels_;
    Merra::CAggRenderer renderer_;
};

inline double distance(const Merra::CPoint& a, const Merra::CPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Pixels of the colour along a row (or a column), with the first and last of them.
struct Run {
    int count = 0;
    int first = -1;
    int last = -1;
};

inline Run runOf(const displaytest::Canvas& canvas, const Merra::CColor& colour, int fixed, bool row, int tolerance = 3)
{
    Run run;
    const int length = row ? canvas.width : canvas.height;
    for (int i = 0; i < length; ++i) {
        const Merra::CColor c = row ? canvas.at(i, fixed) : canvas.at(fixed, i);
        if (!modwidgettest::sameColour(c, colour, tolerance))
            continue;
        ++run.count;
        if (run.first < 0)
            run.first = i;
        run.last = i;
    }
    return run;
}

}  // namespace sliderbuttontest
