// The arpeggiator's pattern display in its scroll view as a panel builds it, drawn with events
// in the normal and the chord layout, and its note-mute pop-up laid out over a chord.
#include "KeyCoverage.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/arp/CGUI_NoteMutePopup.h"
#include "source/editor/arp/CPatternArpDisplay.h"
#include "source/engine/arpeggiator/CArpSequence.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/presets/ArpKeySetting.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildArpPatternDisplay(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    auto* panel = new Merra::CViewContainer(Merra::CRect(0, 0, 782, 352), nullptr);
    Merra::CPatternArpDisplay* display = Merra::createArpPatternDisplay(nullptr, &engine.core(), 0, panel);
    CArpSequence* sequence = display->getSequence();
    ArpPatternEvent* chord = sequence->addEvent(0, 0, 4, 0, 0.8f);
    sequence->addEvent(0, 6, 1, 5, 0.5f)->arp_note = 5;
    display->strumEditMode = false;
    display->refresh();
    panel->draw(&canvas);

    // Chords, with the strum lane once.
    display->getArpeggiator()->keySettings().playMode = 7;
    Ostra::IPluginParameter* mode = display->parameters[Merra::CPatternArpDisplay::kParamMode];
    mode->setNormalized(mode->toNormalized(7), 1);
    display->updateFromParameter(mode);
    panel->draw(&canvas);
    display->strumEditMode = true;
    panel->draw(&canvas);

    Merra::CRect box;
    display->computeLayout();
    display->getEventRects(chord, nullptr, &box, nullptr, nullptr, nullptr, nullptr);
    display->getNoteMutePopup()->showForEvent(display, box, chord);
    display->getNoteMutePopup()->draw(&canvas);
    panel->forget();
}

}  // namespace

QV_COVERAGE_PAGE("arpeggiator pattern display", buildArpPatternDisplay);
