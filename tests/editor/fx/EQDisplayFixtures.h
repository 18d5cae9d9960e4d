#pragma once

// The master equaliser's curve display built over a master EQ effect's four bands, with the
// built factory skin active and, under the fallback skin, one test look whose curves, grid and
// handles each have a colour of their own; drawn on a software canvas that also notes every
// text it is asked to draw.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../TopBarFixtures.h"
#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/fx/CEQDisplay.h"
#include "source/editor/fx/CFXSmallEqEditor.h"
#include "source/fx/effects/CFXMasterEQ.h"

namespace eqdisplaytest {

constexpr const char* kFactoryLook = "fx.insertfx.equalizer.display";
// Ghost red, value curve green, grid and handles transparent: only the curves ink.
constexpr const char* kCurvesLook = "test.eqcurves";
// The factory's handles alone: grid and curves transparent (the value curve passes through
// every handle's centre).
constexpr const char* kHandlesLook = "test.eqhandles";

inline const char* curvesLookText()
{
    return "test.eqcurves.grid_font.color=(0,0,0,0)\n"
           "test.eqcurves.grid_font.size=10\n"
           "test.eqcurves.grid_font.face=0\n"
           "test.eqcurves.grid_color=(0,0,0,0)\n"
           "test.eqcurves.ghost_color=(255,0,0,255)\n"
           "test.eqcurves.ghost_width=2\n"
           "test.eqcurves.plot_color=(0,255,0,255)\n"
           "test.eqcurves.plot_width=2\n"
           "test.eqcurves.control_size=10\n"
           "test.eqcurves.control_q_width=3\n"
           "test.eqcurves.control_color=(0,0,0,0)\n"
           "test.eqhandles.grid_font.color=(0,0,0,0)\n"
           "test.eqhandles.grid_color=(0,0,0,0)\n"
           "test.eqhandles.ghost_color=(0,0,0,0)\n"
           "test.eqhandles.plot_color=(0,0,0,0)\n"
           "test.eqhandles.control_size=10\n"
           "test.eqhandles.control_q_width=3\n"
           "test.eqhandles.control_color=(220,224,235,255)\n";
}

// A software context that notes the texts drawn and their boxes.
class EQTextNotingContext : public Merra::CDrawContext_AGG {
public:
    EQTextNotingContext() : CDrawContext_AGG(nullptr, nullptr, nullptr) {}
    float drawString(const char* text, const Merra::CRect& rect, bool useFontColour,
                     Merra::CTextAlignment alignment) override
    {
        texts.emplace_back(text);
        boxes.push_back(rect);
        return CDrawContext_AGG::drawString(text, rect, useFontColour, alignment);
    }
    std::vector<std::string> texts;
    std::vector<Merra::CRect> boxes;
};

class EQCanvas {
public:
    EQCanvas(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0)
    {
        renderer.attach(pixels.data(), uint32_t(w), uint32_t(h), w * 4);
        context.setRenderer(&renderer);
        context.resetClipRect();
    }
    ~EQCanvas()
    {
        // Drawing selects sizes and faces on the shared standard font.
        Merra::standardFont.setSize(Merra::CFontDesc::kDefaultSize);
        Merra::standardFont.faceSelector = 0;
    }
    Merra::CColor at(int x, int y) const
    {
        const uint8_t* p = renderer.pixel(x, y);
        return Merra::CColor(p[0], p[1], p[2], p[3]);
    }
    // The brightest channel: how much ink the pixel took on the black canvas.
    int ink(int x, int y) const
    {
        const Merra::CColor c = at(x, y);
        return std::max({int(c.red), int(c.green), int(c.blue)});
    }
    bool hasText(const std::string& text) const
    {
        for (const std::string& t : context.texts)
            if (t == text)
                return true;
        return false;
    }

    int width;
    int height;
    std::vector<uint8_t> pixels;
    Merra::CAggRenderer renderer;
    EQTextNotingContext context;
};

class EQDisplayTest : public testing::Test {
protected:
    EQDisplayTest() { topbartest::loadBuiltFactorySkin(skin); }
    void SetUp() override
    {
        eq = new CFXMasterEQ;
        eq->setSampleRate(44100.0f);
    }
    void TearDown() override
    {
        for (Merra::CEQDisplay* display : displays)
            display->forget();
        displays.clear();
        eq->forget();
    }

    // The display over the effect's four bands as both editors build it, with a look.
    Merra::CEQDisplay* build(const Merra::CRect& rect, const char* look = kFactoryLook)
    {
        Merra::CEQDisplay::CInfo info;
        Merra::fillEQDisplayInfo(info, eq, rect);
        return keep(info, look);
    }
    Merra::CEQDisplay* keep(const Merra::CEQDisplay::CInfo& info, const char* look)
    {
        auto* display = new Merra::CEQDisplay(info);
        display->applySkin(look);
        displays.push_back(display);
        return display;
    }
    Ostra::ParameterProperty* parameter(int32_t band, int32_t setting) { return eq->getProperty(5 * band + setting); }
    static Merra::CPoint centreOf(const Merra::CRect& r)
    {
        return Merra::CPoint((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
    }

    skinmodeltest::InstalledModel skin{curvesLookText()};
    CFXMasterEQ* eq = nullptr;
    std::vector<Merra::CEQDisplay*> displays;
};

// Band settings in the effect's parameter table.
constexpr int32_t kFreq = 0;
constexpr int32_t kGain = 1;
constexpr int32_t kQ = 2;
constexpr int32_t kType = 3;
constexpr int32_t kEnable = 4;

}  // namespace eqdisplaytest
