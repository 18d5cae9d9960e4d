#pragma once

// The step display of trance gate 0 in a panel of a test editor's frame on the fake window
// system, over the built factory skin and a real core; input is scripted as window events at
// step points, and the display is drawn on the CPU vector canvas.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "editor/arp/ArpDisplayFixtures.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/editor/trancegate/CTranceGateDisplay.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/presets/CUndoManager.h"
#include "support/EditorFixtures.h"
#include "support/FakeFrameWindow.h"
#include "support/PngFile.h"
#include "support/ViewPicture.h"
#include "support/engine/EngineTestHarness.h"

namespace tgdisplaytest {

using Merra::CPoint;
using Picture = testsupport::RgbaImage;

class TGDisplayInWindow : public testing::Test {
public:
    static constexpr int kWidth = 782, kHeight = 240;
    static inline const Merra::CColor kPanel{30, 33, 38, 255};
    static inline const Merra::CRect kDisplayRect{10, 8, 772, 198};

    void SetUp() override
    {
        window.open(Merra::CRect(0, 0, kWidth, kHeight), &editor);
        panel = new Merra::CViewContainer(Merra::CRect(0, 0, kWidth, kHeight), frame.get());
        frame->addView(panel);
        display = new Merra::CTranceGateDisplay(kDisplayRect, frame.get(), &core(), 0);
        panel->addView(display);
        engine.undo().clear();
    }

    CQuorvel& core() { return engine.core(); }
    CTranceGateModule& gate() { return *engine.dispatcher().getTranceGateModule(0); }
    TranceGateStep& tableStep(int32_t i)
    {
        CTranceGateEngine& e = gate().getEngine();
        return i < kTGMaxSteps ? e.stepsLeft[i] : e.stepsRight[i - kTGMaxSteps];
    }
    // A plain value through the host parameter, and the editor's call to the display.
    void setParameter(int32_t index, double plain)
    {
        CQuorvelParam* p = core().getModuleParam(kParamKindTranceGate, 0, index);
        ASSERT_NE(p, nullptr);
        p->setNormalized(p->toNormalized(plain), 1);
        display->updateFromParameter(p);
    }
    // Steps written into the gate's table as a preset load would, then the display told.
    void setStep(int32_t i, bool on, float level, int32_t tie = 0)
    {
        TranceGateStep& s = tableStep(i);
        s.on = on;
        s.level = level;
        s.tie = tie;
        syncTranceGatePattern(gate().getEngine());
        display->notify(nullptr, Notify::TGPatternChanged);
    }
    // A point in step i's column at the height fraction (0 top, 1 bottom), in window pixels.
    CPoint columnPoint(int32_t i, double fraction)
    {
        const Merra::TranceGateDisplayStep& step = display->getStep(i);
        return CPoint(std::floor(0.5 * (step.column.left + step.column.right)),
                      std::floor(step.column.top + fraction * step.column.getHeight()));
    }
    CPoint centreOf(const Merra::CRect& r)
    {
        return CPoint(std::floor(0.5 * (r.left + r.right)), std::floor(0.5 * (r.top + r.bottom)));
    }
    void input(gui::RawInput::Type type, CPoint at, uint32_t state, uint32_t button)
    {
        window.send(type, int(at.x), int(at.y), state, button);
    }
    void click(CPoint at, uint32_t button = 1)
    {
        const uint32_t mask = button == 3 ? gui::kXButton3Mask : gui::kXButton1Mask;
        input(gui::RawInput::kButtonPress, at, 0, button);
        input(gui::RawInput::kButtonRelease, at, mask, button);
    }
    void hover(CPoint at) { input(gui::RawInput::kMotion, at, 0, 0); }
    std::string lastHint() const { return editor.hints.empty() ? "" : editor.hints.back(); }
    int32_t undoSteps() { return engine.undo().getStepCount(); }
    std::string undoName(int32_t i)
    {
        const char* name = nullptr;
        engine.undo().getStepName(i, &name);
        return name ? name : "";
    }

    // The display alone, its own rectangle at the picture's origin.
    Picture draw() { return testsupport::drawViewAlone(*display, 1.0f, kPanel); }
    // The pixel of a picture from draw() at a point in the display's parent coordinates, as
    // "(r, g, b, a)".
    static std::string pixelAt(const Picture& picture, double x, double y)
    {
        const uint8_t* p = picture.at(int(x - kDisplayRect.left), int(y - kDisplayRect.top));
        return rgba(Merra::CColor(p[0], p[1], p[2], p[3]));
    }
    static std::string rgba(const Merra::CColor& c)
    {
        return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ", " +
               std::to_string(c.alpha) + ")";
    }
    static void keep(const Picture& picture, const std::string& name)
    {
        EXPECT_TRUE(testsupport::writePng(testing::TempDir() + name, picture)) << name;
    }

    arpdisplaytest::ArpFactorySkin skin;
    enginetest::EngineTestHarness engine;
    editortest::RecordingHostCallback host;
    editortest::RecordingEditor editor{&host, kWidth, kHeight};
    testsupport::FakeFrameWindow window;
    std::unique_ptr<Merra::CFrame>& frame = window.frame;
    Merra::CViewContainer* panel = nullptr;
    Merra::CTranceGateDisplay* display = nullptr;
};

}  // namespace tgdisplaytest
