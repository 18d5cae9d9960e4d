#pragma once

// The delay's, reverbs' and modulation effects' editors as the effect host shows them (the
// stereo and vintage editors' fixture: a core's effect host over the factory skin in a fake
// window), with a walk over an editor's controls and look-ups of its views.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "FXStereoVintageFixtures.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/fx/CCommenFXSlider.h"
#include "source/editor/fx/CCommonFXButton.h"
#include "source/editor/widgets/CCoronaDial.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/editor/widgets/CModableKnob.h"

namespace fxdelayreverbmodtest {

using fxstereovintagetest::boundId;
using fxstereovintagetest::brightestIn;
using fxstereovintagetest::kInsertBus;
using fxstereovintagetest::kSendRack;

// Effect ids of the effect table.
constexpr int32_t kDelayId = 0;
constexpr int32_t kFlangerId = 1;
constexpr int32_t kChorusId = 2;
constexpr int32_t kPhaserId = 3;
constexpr int32_t kModMasterId = 4;
constexpr int32_t kYVReverbId = 5;
constexpr int32_t kReverbId = 6;
constexpr int32_t kBVerbId = 7;
constexpr int32_t kYVRoomId = 8;

class FXDelayReverbModTest : public fxstereovintagetest::FXStereoVintageTest {};

// The editor's children in order, as "kind:id" words; frames and modulation knobs left out.
inline std::string fxDelayReverbModWalk(CFXGenericEditor* editor)
{
    std::string walk;
    auto add = [&walk](const std::string& word) { walk += (walk.empty() ? "" : " ") + word; };
    for (int32_t i = 0; i < editor->getNbViews(); ++i) {
        Merra::CView* view = editor->getView(i);
        if (dynamic_cast<CPresetBrowser*>(view))
            add("browser");
        else if (dynamic_cast<Merra::CLabelLayer*>(view))
            add("labels");
        else if (auto* dial = dynamic_cast<Merra::CCoronaDial*>(view))
            add("dial:" + std::to_string(boundId(dial->getParameter())));
        else if (auto* box = dynamic_cast<Merra::Merra_TextEdit*>(view))
            add("box:" + std::to_string(boundId(box->getParameter())));
        else if (auto* menu = dynamic_cast<Merra::CCustomOptionMenu*>(view))
            add("menu:" + std::to_string(boundId(menu->getParameter())));
        else if (auto* button = dynamic_cast<Merra::CCommonFXButton*>(view))
            add("button:" + std::to_string(boundId(button->getParameter())));
        else if (dynamic_cast<Merra::CCommenFXSlider*>(view))
            add("slider");
    }
    return walk;
}

// The editor's views of a kind bound to the parameter, in child order.
template <typename View>
std::vector<View*> fxViewsBoundTo(CFXGenericEditor* editor, Ostra::IPluginParameter* parameter)
{
    std::vector<View*> views;
    for (int32_t i = 0; i < editor->getNbViews(); ++i)
        if (auto* view = dynamic_cast<View*>(editor->getView(i)))
            if (view->getParameter() == parameter)
                views.push_back(view);
    return views;
}

template <typename View>
int fxCountOf(CFXGenericEditor* editor)
{
    int count = 0;
    for (int32_t i = 0; i < editor->getNbViews(); ++i)
        count += dynamic_cast<View*>(editor->getView(i)) != nullptr;
    return count;
}

// Whether a control frame of exactly the view's rectangle is among the editor's children.
inline bool fxHasFrameOf(CFXGenericEditor* editor, Merra::CView* view)
{
    for (int32_t i = 0; i < editor->getNbViews(); ++i)
        if (auto* frameView = dynamic_cast<CBGView*>(editor->getView(i)))
            if (frameView->getWrappedView() == view)
                return true;
    return false;
}

inline Merra::CPoint fxCentreOf(Merra::CView* view)
{
    const Merra::CRect& r = view->getViewSize();
    return Merra::CPoint(r.left + r.getWidth() / 2, r.top + r.getHeight() / 2);
}

}  // namespace fxdelayreverbmodtest
