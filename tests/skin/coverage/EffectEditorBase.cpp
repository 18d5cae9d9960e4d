// A clipper's effect editor built with every building operation of the editor base, shown in
// the effect page's editor area of a frame and drawn once: the base's own keys (editor area,
// preset strip, control frames, slider label font and colours) come from the factory skin; the
// controls' keys stand in for an effect editor's own.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/fx/CCommenFXSlider.h"
#include "source/editor/fx/CCommonFXButton.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "source/fx/effects/CFXClipper.h"
#include "support/EditorFixtures.h"
#include "support/FXTestEffects.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildEffectEditorBase(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CFXManager& fx = *engine.core().getFXManager();
    CInsertFX* clipper = fx.createEffect(32);
    if (!clipper)
        return;
    fxtest::placeEffect(fx, 0, 0, clipper, 32);
    fx.registerSlotTargets(0, 0, clipper);

    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    auto* area = new Merra::CViewContainer(Merra::getSkinFile()->getRect("fx.display.pos"));
    frame.addView(area);
    auto* fxEditor = new CFXGenericEditor(clipper);
    fxEditor->addLabelLayer("fx.insertfx.baseprobe.labels");
    Merra::modable_knob_result_t dial;
    fxEditor->addDialWithTextBox(&dial, "fx.insertfx.baseprobe.dial.threshold", "fx.insertfx.baseprobe.textbox.threshold",
                                 clipper->getProperty(CFXClipper::kThreshold));
    static const char* const kChoices[] = {"ONE", "TWO", nullptr};
    fxEditor->addOptionMenu("fx.insertfx.baseprobe.textbox.mode", clipper->getProperty(CFXClipper::kMix), kChoices, 2);
    auto* slider = new Merra::CCommenFXSlider("fx.insertfx.baseprobe.slider.freq", clipper->getProperty(CFXClipper::kFilter),
                                              clipper->getProperty(CFXClipper::kFilter), 20.0f, 20000.0f, true);
    fxEditor->addView(slider);
    static const char* const kLabels[] = {"100", "1k", "10k", nullptr};
    static const float kValues[] = {100.0f, 1000.0f, 10000.0f};
    fxEditor->addSliderLabels(slider, Merra::CRect(10, 90, 210, 96), kLabels, kValues, true);
    fxEditor->addView(new Merra::CCommonFXButton("fx.insertfx.baseprobe.button.on", clipper->getProperty(CFXClipper::kMix)));
    fxEditor->addPresetBrowser();
    fxEditor->attachToContainer(area);
    fxEditor->setSendMode(true);
    frame.draw(&canvas);

    fxEditor->detachFromContainer();
    fxEditor->forget();
    fx.removeEffect(0, 0);
}

}  // namespace

QV_COVERAGE_PAGE("effect editor base", buildEffectEditorBase);
