// The amplifier panel's curve button closed and with its pop-up open, an envelope selector, the
// LFO and unison shape menus' rows and a zoom scroll view, drawn once.
#include "KeyCoverage.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CDrawContext.h"
#include "source/editor/widgets/CAnalogEnvelopeSelector.h"
#include "source/editor/widgets/CPopupCurveControl.h"
#include "source/editor/widgets/CZoomScrollView.h"
#include "source/editor/widgets/ShapeIconMenuHandlers.h"

#include <memory>

namespace {

void buildEditorWidgetPopups(Merra::CDrawContext& canvas)
{
    auto* curve = new Merra::CPopupCurveControl("amp.curve.volume", nullptr);
    curve->setTitle("VELOCITY CURVE");
    curve->draw(&canvas);
    Merra::CPoint where;
    curve->getButtonRect().getTopLeft(where);
    curve->onMouseDown(where, Merra::kLButton);
    curve->draw(&canvas);
    curve->onMouseUp(where, Merra::kLButton);
    curve->forget();

    auto* selector = new Merra::CAnalogEnvelopeSelector(Merra::CRect(600, 990, 700, 1008), nullptr);
    selector->draw(&canvas);
    selector->forget();

    Merra::CCustomOptionMenu menu(Merra::CRect(0, 0, 40, 20), nullptr, nullptr, nullptr, 0);
    std::unique_ptr<ContextHanlder::CLFOShapeHandler> lfo(ContextHanlder::CLFOShapeHandler::create(&menu));
    std::unique_ptr<ContextHanlder::CUnisonVibtratoHandler> unison(ContextHanlder::CUnisonVibtratoHandler::create(&menu));
    for (int32_t tag = 0; tag < ContextHanlder::CLFOShapeHandler::kIcons; ++tag) {
        Merra::CMenuItem* row = menu.addEntry("SHAPE");
        row->setTag(tag);
        const Merra::CRect rect(800 + 30 * tag, 990, 824 + 30 * tag, 1002);
        lfo->drawItem(&canvas, rect, row, 0, &menu);
        Merra::CRect below = rect;
        below.offset(Merra::CPoint(0, 20));
        unison->drawItem(&canvas, below, row, Merra::IMenuItemHandler::kHovered, &menu);
    }

    auto* zoom = new Merra::CZoomScrollView(Merra::CRect(300, 900, 700, 980), Merra::CRect(0, 0, 400, 64), nullptr,
                                            Merra::CScrollView::kHorizontalScrollbar);
    zoom->drawRect(&canvas, zoom->getViewSize());
    zoom->forget();
}

}  // namespace

QV_COVERAGE_PAGE("editor widget pop-ups", buildEditorWidgetPopups);
