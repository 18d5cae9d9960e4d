#pragma once

// A core with its modulation matrix, a skin model of the test's own and a root frame over a
// recording editor, for the tests of the modulation drag-and-drop widgets.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "framework/ParameterProperty.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CSkinFile.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CFrameHack.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/fx/CFXManager.h"
#include "source/modmatrix/CMidiModSourceController.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/FilmStripPng.h"
#include "support/ScratchConfig.h"

namespace modwidgettest {

constexpr int kFrameWidth = 400;
constexpr int kFrameHeight = 200;
const Merra::CColor kBackdrop(20, 22, 28, 255);
const Merra::CColor kModulationColour(90, 190, 255, 255);

// The droppers' strips: two frames, dark then warm; the remap switch's off then on.
const Merra::CColor kStripOff(40, 40, 40, 255);
const Merra::CColor kStripOn(200, 120, 20, 255);
const Merra::CColor kSwitchOff(10, 60, 10, 255);
const Merra::CColor kSwitchOn(10, 220, 10, 255);

// The velocity dropper at (10, 150), 80 x 20, white caption of size 12; the mod-wheel dropper at
// (100, 150) and the aftertouch dropper at (190, 150) with its remap switch 16 x 12 at (60, 4)
// within it, both with two-frame strips.
inline std::string modSkinText()
{
    return "kDialModulationColor=(90,190,255,255)\n"
           "main.mod.velocity.pos=(10,150),(80,20)\n"
           "main.mod.velocity.font.color=(255,255,255,255)\n"
           "main.mod.velocity.font.size=12\n"
           "main.mod.velocity.font.face=0\n"
           "main.mod.modwheel.pos=(100,150),(80,20)\n"
           "main.mod.modwheel.bitmap_path=\"editor/strip.png\"\n"
           "main.mod.modwheel.height_of_one=20\n"
           "main.mod.modwheel.num_bitmaps=2\n"
           "main.mod.aftertouch.pos=(190,150),(80,20)\n"
           "main.mod.aftertouch.bitmap_path=\"editor/strip.png\"\n"
           "main.mod.aftertouch.height_of_one=20\n"
           "main.mod.aftertouch.num_bitmaps=2\n"
           "main.mod.aftertouch.remap.pos=(60,4),(16,12)\n"
           "main.mod.aftertouch.remap.bitmap_path=\"editor/switch.png\"\n"
           "main.mod.aftertouch.remap.height_of_one=12\n"
           "main.mod.aftertouch.remap.num_bitmaps=2\n";
}

inline std::map<std::string, std::string> modSkinFiles()
{
    return {{"editor/skin.txt", modSkinText()},
            {"editor/strip.png", testsupport::filmStripPng(80, 20, {kStripOff, kStripOn})},
            {"editor/switch.png", testsupport::filmStripPng(16, 12, {kSwitchOff, kSwitchOn})}};
}

// One core for the suite: building one loads the default preset. The matrix starts empty for
// every test and no controller is mapped onto the mod wheel.
class ModWidgetTest : public testing::Test {
protected:
    static void SetUpTestSuite() { core = new CQuorvel(nullptr); }
    static void TearDownTestSuite()
    {
        delete core;
        core = nullptr;
    }
    // The skin load sets the highlight's colour and width and the modulation colour.
    ModWidgetTest() { skin.load(modSkinFiles()); }
    void SetUp() override { clearRoutes(); }
    // Not SetUp again: a derived fixture's SetUp would run (and install its window) once more.
    void TearDown() override { clearRoutes(); }
    static void clearRoutes()
    {
        matrix()->clearAllSlots();
        matrix()->rebuildRouteTable();
        for (int32_t c = 0; c < CMidiModSourceController::kNumControllers; ++c)
            midi()->setMappedToModWheel(c, false);
        midi()->setMappedToModWheel(CMidiModSourceController::kAftertouchCode, false);
    }

    static CModHandler* matrix() { return core->getModHandler(); }
    static CMidiModSourceController* midi() { return core->getModSourceController(); }
    static mod_source_t* source(const char* name) { return matrix()->findSourceByName(name); }
    // Macro g (1..): a host parameter of the core with a target of its own.
    static CQuorvelParam* macroParameter(int32_t g) { return core->getModuleParam(kParamKindGlobal, 0, g); }
    static mod_target_t* macroTarget(int32_t g) { return matrix()->findTarget(kModKindMacro, 0, g); }
    // Slots that route the source, to any target.
    static int slotsOf(const mod_source_t* s)
    {
        int n = 0;
        for (int32_t i = 0; i < matrix()->getNumSlots(); ++i)
            n += matrix()->getSlot(i)->source == s ? 1 : 0;
        return n;
    }
    static bool routes(const mod_source_t* s, const mod_target_t* t)
    {
        for (int32_t i = 0; i < matrix()->getNumSlots(); ++i)
            if (matrix()->getSlot(i)->source == s && matrix()->getSlot(i)->target == t)
                return true;
        return false;
    }
    std::unique_ptr<CFrameHack> makeFrame(void* parent = nullptr)
    {
        return std::make_unique<CFrameHack>(Merra::CRect(0, 0, kFrameWidth, kFrameHeight), parent, &editor);
    }
    int notifiedCount(const char* message) const
    {
        return int(std::count(editor.notified.begin(), editor.notified.end(), std::string(message)));
    }

    static CQuorvel* core;
    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{modSkinText()};
    editortest::RecordingEditor editor{nullptr, kFrameWidth, kFrameHeight};
};

inline CQuorvel* ModWidgetTest::core = nullptr;

// A list parameter of three entries (plain 0, 1, 2) whose matrix target is kept under 'mmxt',
// as the effect host keeps an effect parameter's target.
struct ListParameterWithTarget {
    explicit ListParameterWithTarget(CQuorvel* core)
    {
        Ostra::EffectParameterRow row;
        row.key = "mode";
        row.name = "Mode";
        row.min = 0.0f;
        row.max = 2.0f;
        property.setup(row);
        target = createModTarget(nullptr, "fx.mode", "Mode", &value, nullptr, -1, 0, nullptr);
        target->offsets = &offset;
        target->core = core;
        property.setValueLabel(CFXManager::kTargetLabelKey, target);
    }
    ~ListParameterWithTarget()
    {
        property.setValueLabel(CFXManager::kTargetLabelKey, nullptr);
        safeFree(target);
    }
    Ostra::ParameterProperty property;
    float value = 0.0f;
    float offset = 0.0f;
    mod_target_t* target = nullptr;
};

// The frame painted on the backdrop into a software canvas of its size.
inline std::unique_ptr<displaytest::Canvas> paintFrameCanvas(Merra::CFrame& frame)
{
    frame.setBackgroundColor(kBackdrop);
    const Merra::CRect& size = frame.getViewSize();
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, int(size.getWidth()), int(size.getHeight()));
    canvas->context()->setClipRect(Merra::CRect(0, 0, size.getWidth(), size.getHeight()));
    frame.draw(canvas->context());
    canvas->finish();
    return canvas;
}

inline std::string rectText(const Merra::CRect& r) { return editortest::text(r); }

inline bool sameColour(const Merra::CColor& a, const Merra::CColor& b, int tolerance = 2)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

// The brightest channel sum inside the rectangle: how strong the ink drawn there is.
inline int inkIn(const displaytest::Canvas& canvas, const Merra::CRect& r)
{
    int best = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) {
            const Merra::CColor c = canvas.at(x, y);
            best = std::max(best, int(c.red) + int(c.green) + int(c.blue));
        }
    return best;
}

}  // namespace modwidgettest
