#pragma once

#include <cstdint>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CViewContainer.h"

class CQuorvel;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {
class CCustomOptionMenu;
class CFrame;
class Merra_TextEdit;
}  // namespace Merra

// The master filter's page, the filter panel's "MST.FILTER" tab: the enable button, type,
// cutoff, resonance with its mode menu (or the fixed "RESO" label), drive with its
// additional-mode menu, and the post gain. It keeps no envelope and no editor state of its own.
// GUI thread.
class CMaterFilterContainer : public Merra::CViewContainer, public CControlListener {
public:
    CMaterFilterContainer(const Merra::CRect& size, Merra::CFrame* frame, CQuorvel* core);
    ~CMaterFilterContainer() override;

    void createControls(Merra::CFrame* frame);
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    // The page follows its type parameter while it is in the tree.
    bool attached(Merra::CView* parent) override;
    bool removed(Merra::CView* parent) override;
    void valueChanged(Merra::CControl* /*control*/) override {}

    Merra::CCustomOptionMenu* getResoModeMenu() const { return resoMenu_; }
    Merra::Merra_TextEdit* getResoLabel() const { return resoLabel_; }
    Ostra::IPluginParameter* getTypeParameter() const { return typeParameter_; }

private:
    CQuorvel* core_;
    Merra::CCustomOptionMenu* resoMenu_ = nullptr;
    Merra::Merra_TextEdit* resoLabel_ = nullptr;
    Ostra::IPluginParameter* typeParameter_ = nullptr;
    int32_t lastModeList_ = -1;
    int32_t lastType_ = -1;
};
