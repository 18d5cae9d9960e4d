// The pages of the editor shell that read the skin today: the skin load the editor runs when it
// opens its skin, and the standard elements every page draws.
#include "KeyCoverage.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/skin/SkinElements.h"
#include "source/skin/SkinOpening.h"

namespace {

void loadFactorySkin(Merra::CDrawContext&)
{
    Merra::ISkinFileContainer* factory = Merra::openResourceSkin(Merra::kFactorySkinEntry, true, true);
    if (!factory)
        return;
    Merra::getSkinFile()->loadSkin(factory);
    factory->release();
}

// Each element in a cell of its own, the colour element as a filled cell.
void drawStandardElements(Merra::CDrawContext& canvas)
{
    constexpr double kCell = 64.0;
    constexpr int kColumns = 16;
    Merra::CSkinFile* skin = Merra::getSkinFile();
    for (int32_t id = 0; id < Merra::kNumSkinElements; ++id) {
        const Merra::CRect cell((id % kColumns) * kCell, (id / kColumns) * kCell, (id % kColumns + 1) * kCell,
                                (id / kColumns + 1) * kCell);
        if (Merra::CBitmap* bitmap = skin->getElementBitmap(id)) {
            bitmap->draw(&canvas, cell);
        } else {
            canvas.setFillColor(skin->getElementColor(id));
            canvas.drawRect(cell, Merra::kDrawFilled);
        }
    }
}

}  // namespace

QV_COVERAGE_PAGE("skin load", loadFactorySkin);
QV_COVERAGE_PAGE("standard elements", drawStandardElements);
