#pragma once

// The mixer's views over the built factory skin and a real core: a test editor's frame on the
// fake window system for scripted input, and helpers for window points and canvases.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TopBarFixtures.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/InputTranslator.h"
#include "support/EditorFixtures.h"
#include "support/FakeFrameWindow.h"
#include "support/DisplayCanvas.h"
#include "support/PngFile.h"

namespace mixertest {

// The gain a fader track of the length puts h pixels below its top, zeroSpan of them above
// 0 dB (+6 dB at the top, -90 dB and silence at the bottom).
inline double gainAtHeight(double h, double length, double zeroSpan)
{
    double db = 0.0;
    if (h < zeroSpan) {
        db = (1.0 - h / zeroSpan) * 6.0;
    } else {
        const double x = (length - h) / (length - zeroSpan);
        db = (1.0 - std::pow(x, 0.2)) * -90.0;
    }
    return db > -90.0 ? std::pow(10.0, db / 20.0) : 0.0;
}

// The plain value a parameter holds.
inline double plainValue(Ostra::IPluginParameter* parameter)
{
    return parameter->fromNormalized(parameter->getNormalized());
}

// A frame of a recording editor in a fake window, over the built factory skin and a core.
class MixerWindow {
public:
    explicit MixerWindow(int width = 800, int height = 400)
    {
        topbartest::loadBuiltFactorySkin(skin);
        editor.setEditorSize(width, height);
        window.open(Merra::CRect(0, 0, width, height), &editor);
    }

    CQuorvel& core() { return engine.core(); }
    Merra::CFrame* frame() { return window.frame.get(); }

    void press(int x, int y, uint32_t button = 1, uint32_t modifiers = 0)
    {
        window.send(gui::RawInput::kButtonPress, x, y, modifiers, button);
    }
    void move(int x, int y, uint32_t held)
    {
        window.send(gui::RawInput::kMotion, x, y, held, 0);
    }
    void release(int x, int y, uint32_t button = 1, uint32_t held = gui::kXButton1Mask)
    {
        window.send(gui::RawInput::kButtonRelease, x, y, held, button);
    }
    // A press at one point, moves through the others and a release at the last, left button.
    void drag(std::initializer_list<Merra::CPoint> points, uint32_t modifiers = 0)
    {
        const Merra::CPoint* first = points.begin();
        press(int(first->x), int(first->y), 1, modifiers);
        for (const Merra::CPoint& p : points)
            move(int(p.x), int(p.y), gui::kXButton1Mask | modifiers);
        const Merra::CPoint* last = points.end() - 1;
        release(int(last->x), int(last->y), 1, gui::kXButton1Mask | modifiers);
    }
    // Two clicks 40 ms apart: the second press carries the double-click bit.
    void doubleClick(int x, int y, uint32_t button = 1, uint32_t held = gui::kXButton1Mask)
    {
        press(x, y, button);
        soon(20);
        release(x, y, button, held);
        soon(20);
        press(x, y, button);
        soon(20);
        release(x, y, button, held);
    }
    // The next input comes this soon after the last (a second press within 500 ms is a double
    // click).
    void soon(uint64_t ms) { window.time -= 700 - ms; }

    // The host's gestures for one host index, by kind, in order.
    std::vector<std::string> hostGestures(int32_t index) const
    {
        std::vector<std::string> kinds;
        for (const auto& call : host.calls)
            if (call.index == index)
                kinds.push_back(call.kind);
        return kinds;
    }

    skinmodeltest::InstalledModel skin{"", skinmodeltest::keptFromCaseToCase};
    enginetest::EngineTestHarness engine;
    editortest::RecordingHostCallback host;
    editortest::RecordingEditor editor{&host};
    testsupport::FakeFrameWindow window;
};

// Writes a canvas for a look by eye when QUORVEL_TEST_PNG_DIR names a folder.
inline void writeCanvasPng(const displaytest::Canvas& canvas, const std::string& name)
{
    const char* folder = std::getenv("QUORVEL_TEST_PNG_DIR");
    if (!folder)
        return;
    testsupport::RgbaImage image;
    image.width = canvas.width;
    image.height = canvas.height;
    image.pixels.resize(size_t(canvas.width) * size_t(canvas.height) * 4);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const Merra::CColor c = canvas.at(x, y);
            uint8_t* p = image.pixels.data() + (size_t(y) * size_t(canvas.width) + size_t(x)) * 4;
            p[0] = c.red, p[1] = c.green, p[2] = c.blue, p[3] = 255;
        }
    testsupport::writePng(std::string(folder) + "/" + name + ".png", image);
}

// The view drawn at half zoom into a PNG, for a look by eye when QUORVEL_TEST_PNG_DIR names a
// folder: the vector canvas scaled as the editor's zoom scales it.
inline void writeHalfZoomPng(Merra::CView* view, int width, int height, const std::string& name)
{
    const char* folder = std::getenv("QUORVEL_TEST_PNG_DIR");
    if (!folder)
        return;
    nvg::NVGcontext* nvg = nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS);
    {
        Merra::CDrawContext_GL ctx(nullptr, nullptr, nullptr);
        nvg::nvgBeginFrame(nvg, width / 2, height / 2, 1.0f);
        nvg::nvgScale(nvg, 0.5f, 0.5f);
        ctx.attachNVGContext(nvg);
        ctx.setSurfaceSize(width, height);
        ctx.resetClipRect();
        ctx.setFillColor(Merra::CColor(0, 0, 0, 255));
        ctx.drawRect(Merra::CRect(0, 0, width, height), Merra::kDrawFilled);
        view->setDirty(true);
        view->drawRect(&ctx, view->getViewSize());
        nvg::nvgEndFrame(nvg);
        const nvg::NVGcanvas canvas = nvg::nvgCanvas(nvg);
        testsupport::RgbaImage image;
        image.width = width / 2;
        image.height = height / 2;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const uint8_t* p = canvas.pixels + size_t(y) * size_t(canvas.stride) + size_t(x) * 4;
                image.pixels.insert(image.pixels.end(), {p[0], p[1], p[2], 255});
            }
        testsupport::writePng(std::string(folder) + "/" + name + "-half.png", image);
    }
    nvg::nvgDeleteCPU(nvg);
}

}  // namespace mixertest
