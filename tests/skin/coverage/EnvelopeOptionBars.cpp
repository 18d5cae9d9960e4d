// The option bars of the modulation-envelope and pitch pages with every section, over an envelope
// of their own and without parameters, drawn once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/widgets/CEnvelopeOptionBar.h"

namespace {

void buildEnvelopeOptionBars(Merra::CDrawContext& canvas)
{
    libFX::CNPointEnvelope envelope;
    for (const char* prefix : {"center.modenv.display.optionbar", "center.pitch.display.optionbar"}) {
        auto* bar = new Merra::CEnvelopeOptionBar(prefix, nullptr, nullptr, &envelope, nullptr);
        bar->createSpeedControl(nullptr);
        bar->createSyncControl(nullptr);
        bar->draw(&canvas);
        bar->forget();
    }
}

}  // namespace

QV_COVERAGE_PAGE("envelope option bars", buildEnvelopeOptionBars);
