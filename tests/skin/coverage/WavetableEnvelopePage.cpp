// The wavetable envelope page in each state of its "EDITOR" menu, drawn once per state.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/wtenv/CWavetableEnvelopeContainer.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CEnvelopeSequencer.h"
#include "support/EditorFixtures.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildWavetableEnvelopePage(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    // Borrowed from the oscillator's owning pointer, so it is valid only while the engine above
    // lives.
    CEnvelopeSequencer* sequencer = engine.core().getOscillator(0)->envSequencer.get();
    // "ENV", "ENV + SQ", "ENV + SQ + MOD".
    const float flags[][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    // Each row holds parameter 10 first and parameter 9 second; the row {1, 0} sets 10 on and 9
    // off, which is the "ENV + SQ" state.
    for (const auto& state : flags) {
        sequencer->setParameter(10, state[0]);
        sequencer->setParameter(9, state[1]);
        // A new page is made for each state, after both parameters are set, so it is built from
        // the state it has to show.
        auto* page = new Merra::CWavetableEnvelopeContainer(
            Merra::getSkinFile()->getRect("editor.resampler.display.pos"), &frame, &engine.core(), 0);
        frame.addView(page);
        frame.draw(&canvas);
        // Taken out before the next pass, so the frame holds one page at a time.
        frame.removeView(page, true);
    }
}

}  // namespace

QV_COVERAGE_PAGE("wavetable envelope page", buildWavetableEnvelopePage);
