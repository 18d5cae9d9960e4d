#include "source/editor/GUI_Mixer/CMixerPageController.h"

#include <cstring>

#include "Controls/Merra_ActionButton.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/GUI_Mixer/CMixerPages.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

CMixerPageController::CMixerPageController(const CRect& size, CFrame* frame) : CViewContainer(size, frame) {}

bool CMixerPageController::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CMixerPageController") == 0) || CViewContainer::isTypeOf(className);
}

void CMixerPageController::setButtons(Merra_ActionButton* oscillators, Merra_ActionButton* drums, Merra_ActionButton* amps)
{
    oscillatorButton_ = oscillators;
    drumButton_ = drums;
    ampButton_ = amps;
}

void CMixerPageController::setPages(CGeneratorMixerContainer* oscillators, CDrumKitMixerContainer* drums,
                                    CAMPMixerContainer* amps)
{
    oscillatorPage_ = oscillators;
    drumPage_ = drums;
    ampPage_ = amps;
}

Merra_ActionButton* CMixerPageController::getButton(int32_t page) const
{
    switch (page) {
    case kOscillatorPage: return oscillatorButton_;
    case kDrumPage: return drumButton_;
    case kAmpPage: return ampButton_;
    default: return nullptr;
    }
}

CViewContainer* CMixerPageController::getPage(int32_t page) const
{
    switch (page) {
    case kOscillatorPage: return oscillatorPage_;
    case kDrumPage: return drumPage_;
    case kAmpPage: return ampPage_;
    default: return nullptr;
    }
}

void CMixerPageController::valueChanged(CControl* control)
{
    int32_t chosen = kOscillatorPage;
    for (int32_t k = 0; k < kNumPages; ++k)
        if (control && static_cast<CControl*>(getButton(k)) == control)
            chosen = k;
    for (int32_t k = 0; k < kNumPages; ++k) {
        if (Merra_ActionButton* button = getButton(k)) {
            button->setValue(k == chosen ? 1.0f : 0.0f);
            button->setDirty(true);
        }
        if (CViewContainer* page = getPage(k))
            page->setVisibleRecursive(k == chosen, false);
    }
    setDirty(true);
}

}  // namespace Merra

Merra::CMixerPageController* CreateMixerGUIModule(Merra::CFrame* frame, const Merra::CRect& /*position*/, CQuorvel* core)
{
    using namespace Merra;
    CSkinFile::mixer_layout_t& layout = getSkinFile()->mixerLayout;
    auto* controller = new CMixerPageController(layout.container_pos, frame);
    controller->setTransparency(true);
    controller->setBackground(getSkinFile()->getBitmapByPath(layout.container_bitmap_path.c_str()));

    Merra_ActionButton* buttons[CMixerPageController::kNumPages] = {};
    const CSkinFile::bitmap_item_t* items[] = {&layout.button_general, &layout.button_drums, &layout.button_amp};
    for (int32_t k = 0; k < CMixerPageController::kNumPages; ++k) {
        Merra_ActionButton* button = createActionButton(*items[k], nullptr, nullptr);
        button->setMode(CMixerPageController::kOwnerKeepsState);
        button->fade = false;
        button->setListener(controller);
        controller->addView(button);
        buttons[k] = button;
    }
    buttons[CMixerPageController::kOscillatorPage]->setValue(1.0f);
    controller->setButtons(buttons[0], buttons[1], buttons[2]);

    auto* oscillators = new CGeneratorMixerContainer(layout.osc_container_pos, frame, core);
    controller->addView(oscillators);
    auto* drums = new CDrumKitMixerContainer(layout.drums_container_pos, frame, core);
    controller->addView(drums);
    auto* amps = new CAMPMixerContainer(layout.drums_container_pos, frame, core);
    controller->addView(amps);
    controller->setPages(oscillators, drums, amps);

    controller->valueChanged(buttons[CMixerPageController::kOscillatorPage]);
    return controller;
}
