// The factory skin's shared knob looks, each built as a modulation-aware knob and drawn once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/widgets/CModableKnob.h"

namespace {

void buildModableKnobs(Merra::CDrawContext& canvas)
{
    double left = 40;
    for (const char* key : {"common.knob.strip", "common.knob.macro", "common.knob.corona", "common.knob.composite"}) {
        Merra::CSkinFile::dialinfo_item_t item = Merra::getSkinFile()->getDialInfo(key);
        item.pos.offset(Merra::CPoint(left, 1000));
        auto* knob = new Merra::CModableKnob(item, nullptr, nullptr, static_cast<CQuorvelParam*>(nullptr), nullptr, nullptr);
        knob->drawRect(&canvas, knob->getViewSize());
        knob->forget();
        left += 60;
    }
}

}  // namespace

QV_COVERAGE_PAGE("modulation-aware knobs", buildModableKnobs);
