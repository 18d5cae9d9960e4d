/*
 * Opens an editor for each test, hands the test the shaper tab view with its two pop-ups, and
 * offers helpers to drive and photograph them. Input helpers turn a view into a window point, send
 * mouse events there and pump the fake window system, so the editor has reacted by the time they
 * return. Drawing helpers render one view into a canvas of its own, whose pixels a test can read
 * in frame coordinates. PNG copies are written as a side effect only when an environment variable
 * names a folder.
 */
#pragma once

// The shaper panel and both edit pop-ups in an open editor's frame on the fake window system,
// over the factory skin, with the GUI tick standing where the test puts it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "../EditorResponseFixtures.h"
#include "../GUI_Mixer/MixerFixtures.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CDrawContext_GL.h"
#include "platform/gui/vector/NanoVG.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/panels/CAnalogEnvelopePreview.h"
#include "source/editor/panels/CShaperContainer.h"
#include "source/editor/panels/CShaperEQPlot.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "support/DisplayCanvas.h"
#include "support/InEditorWindowFixtures.h"
#include "support/PngFile.h"

namespace shaperpaneltest {

class ShaperPanelInEditor : public editorresponsetest::EditorResponseTest {
protected:
    // The editor built the shaper page and both pop-ups, hidden, as it opened.
    void SetUp() override
    {
        // The base has to open the editor first, since the three pointers are read from its pages.
        EditorResponseTest::SetUp();
        tabs = editor()->pages.shaperPanel;
        envelopePopUp = editor()->pages.envelopePopUp;
        shaperPopUp = editor()->pages.shaperPopUp;
        ASSERT_NE(tabs, nullptr);
        ASSERT_NE(envelopePopUp, nullptr);
        ASSERT_NE(shaperPopUp, nullptr);
    }
    CQuorvel& core() { return world->core(); }
    // Null when the tab has no page or when the first view in it is not a CShaperContainer, so a
    // caller should check before using it.
    CShaperContainer* page(int32_t tab)
    {
        CTabContainer* holder = tabs->getTabPage(tab);
        return holder ? dynamic_cast<CShaperContainer*>(holder->getView(0)) : nullptr;
    }
    // The index comes first here and the instance second, the reverse of the order getModuleParam
    // takes them in.
    CQuorvelParam* shaperParameter(int32_t index, int32_t instance = 0)
    {
        return core().getModuleParam(kParamKindShaper, instance, index);
    }
    // The centre of a view in window pixels.
    Merra::CPoint centreOf(const Merra::CView* view)
    {
        Merra::CRect r = view->getViewSize();
        Merra::convertRectToAncestor(nullptr, view, r);
        // Rounded down to a whole pixel: edges at 10 and 21 give 15.5 and so 15.
        return Merra::CPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
    }
    void click(const Merra::CPoint& at)
    {
        world->press(int(at.x), int(at.y));
        world->release(int(at.x), int(at.y));
        // Pumped once after both events, so the press and the release are already queued when the
        // editor handles them.
        fake->pump();
    }
    void hover(const Merra::CPoint& at)
    {
        world->send(gui::RawInput::kMotion, int(at.x), int(at.y), 0, 0);
        fake->pump();
    }
    // The view alone on a black canvas of the frame's size, for pixels in frame coordinates.
    std::unique_ptr<displaytest::Canvas> drawAlone(Merra::CView* view, const char* name)
    {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 1743, 1118);
        canvas->context()->setClipRect(Merra::CRect(0, 0, 1743, 1118));
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        view->draw(canvas->context());
        // The drawing has to be finished before writeRegionPng or the caller reads pixels back.
        canvas->finish();
        writeRegionPng(*canvas, view->getViewSize(), name);
        // Draws the view a second time through a context of its own, so the returned canvas is not
        // touched.
        writeHalfZoomRegionPng(view, view->getViewSize(), name);
        return canvas;
    }

    // The region of a canvas for a look by eye when QUORVEL_TEST_PNG_DIR names a folder.
    static void writeRegionPng(const displaytest::Canvas& canvas, const Merra::CRect& region, const char* name)
    {
        const char* folder = std::getenv("QUORVEL_TEST_PNG_DIR");
        if (!folder || region.isEmpty())
            return;
        testsupport::RgbaImage image;
        image.width = int(region.getWidth());
        image.height = int(region.getHeight());
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                // The image starts at the region's corner: with left at 100, image column 0 reads
                // canvas column 100.
                const Merra::CColor c = canvas.at(int(region.left) + x, int(region.top) + y);
                image.pixels.insert(image.pixels.end(), {c.red, c.green, c.blue, 255});
            }
        testsupport::writePng(std::string(folder) + "/" + name + ".png", image);
    }

    // The view drawn at half zoom, the region of the frame alone, for a look by eye.
    static void writeHalfZoomRegionPng(Merra::CView* view, const Merra::CRect& region, const char* name)
    {
        const char* folder = std::getenv("QUORVEL_TEST_PNG_DIR");
        if (!folder || region.isEmpty())
            return;
        // Whole-number halves, so a region 301 wide gives an image 150 wide.
        const int width = int(region.getWidth()) / 2, height = int(region.getHeight()) / 2;
        nvg::NVGcontext* nvg = nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS);
        {
            // The inner scope ends the context's life before the NanoVG context attached to it is
            // deleted below.
            Merra::CDrawContext_GL ctx(nullptr, nullptr, nullptr);
            nvg::nvgBeginFrame(nvg, width, height, 1.0f);
            // NanoVG applies the later transform to a point first, so the region's corner moves to
            // the origin and is then scaled: with left at 200, frame x 300 lands on (300 - 200) /
            // 2 = 50.
            nvg::nvgScale(nvg, 0.5f, 0.5f);
            nvg::nvgTranslate(nvg, -float(region.left), -float(region.top));
            ctx.attachNVGContext(nvg);
            ctx.setSurfaceSize(1743, 1118);
            ctx.setClipRect(region);
            ctx.setFillColor(Merra::CColor(0, 0, 0, 255));
            ctx.drawRect(region, Merra::kDrawFilled);
            view->setDirty(true);
            view->drawRect(&ctx, view->getViewSize());
            // NanoVG renders the queued paths when the frame ends, so the pixels are read only
            // after this.
            nvg::nvgEndFrame(nvg);
            const nvg::NVGcanvas canvas = nvg::nvgCanvas(nvg);
            testsupport::RgbaImage image;
            image.width = width;
            image.height = height;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // Rows are stepped by the canvas's own stride, which need not equal width
                    // times four.
                    const uint8_t* p = canvas.pixels + size_t(y) * size_t(canvas.stride) + size_t(x) * 4;
                    image.pixels.insert(image.pixels.end(), {p[0], p[1], p[2], 255});
                }
            testsupport::writePng(std::string(folder) + "/" + name + "-half.png", image);
        }
        nvg::nvgDeleteCPU(nvg);
    }

    windowtest::FixedTick tick;
    // Borrowed from the editor's pages in SetUp and never deleted here.
    CDynamicTabView* tabs = nullptr;
    Merra::CAnalogEnvelopePreview* envelopePopUp = nullptr;
    Merra::CShaperEQPlot* shaperPopUp = nullptr;
};

// The plain sum of the channels, from 0 for black to 765 for white with 8-bit channels; alpha is
// left out.
inline int brightness(const Merra::CColor& c) { return c.red + c.green + c.blue; }
inline std::string rectText(const Merra::CRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}  // namespace shaperpaneltest
