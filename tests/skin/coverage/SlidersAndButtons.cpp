// The module pages' sliders, arc sliders, selector bar and modulation-target button as the
// pages build them from their keys, with a text button and a simple button beside them, drawn
// once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/widgets/CMiniSlider.h"
#include "source/editor/widgets/CMultiButtonBar.h"
#include "source/editor/widgets/CQuorvelModTargetButton.h"
#include "source/editor/widgets/CRoundSlider.h"
#include "source/editor/widgets/CSimpleButton.h"
#include "source/editor/widgets/CSimpleTextButton.h"

namespace {

// Draws a view that has no parent and then gives up the caller's reference. Callers pass a fresh
// object straight from new and keep no pointer, since the view must not be used after this
// returns.
void drawAndForget(Merra::CView* view, Merra::CDrawContext& canvas)
{
    view->draw(&canvas);
    view->forget();
}

void buildSlidersAndButtons(Merra::CDrawContext& canvas)
{
    // Each slider takes its skin key in the constructor, so the loop supplies no rectangle; the
    // buttons further down are given theirs.
    for (const char* key : {"osc.bsaw.slider.mix", "osc.bsaw.slider.pan", "filter.slider.cutoffvelo"})
        drawAndForget(new Merra::CRoundSlider(key, nullptr, Merra::CMiniSlider::kFromBottom, nullptr), canvas);
    for (const char* key : {"filter.slider.drivevelo", "shaper.slider.drivevelo"})
        drawAndForget(new Merra::CMiniSlider(key, nullptr, nullptr, Merra::CMiniSlider::kFromBottom, nullptr), canvas);
    // Built from a key like the sliders, with null for its other pointers.
    drawAndForget(new CMultiButtonBar("modmatrix.lfo.syncbuttons", nullptr, nullptr, 0), canvas);
    Merra::CSkinFile* skin = Merra::getSkinFile();
    // Held as a local copy because its position, bitmap path and single-image height feed the two
    // buttons below.
    const Merra::CSkinFile::bitmap_item_t item = skin->getBitmapItem("masterfilter.enable");
    Merra::CBitmap* strip = skin->getBitmapByPath(item.bitmap_path.c_str());
    // This button and the next share one strip, position and image height, so the second is drawn
    // over the same rectangle as the first.
    drawAndForget(new CQuorvelModTargetButton(item.pos, nullptr, nullptr, 0, strip, item.height_of_one), canvas);
    drawAndForget(new CSimpleButton(item.pos, nullptr, nullptr, 0, strip, item.height_of_one, false, 1.0f), canvas);
    // Needs no skin item: the rectangle is fixed at 70 by 18 and the caption is passed in.
    drawAndForget(new CSimpleTextButton(Merra::CRect(920, 630, 990, 648), nullptr, "CONTENT"), canvas);
}

}  // namespace

QV_COVERAGE_PAGE("sliders and buttons", buildSlidersAndButtons);
