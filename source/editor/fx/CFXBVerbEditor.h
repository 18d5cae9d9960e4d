#pragma once

#include <cstdint>

#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/FXMixPair.h"
#include "source/editor/fx/FXSideChainControls.h"

class CFXBVerb;

namespace Merra {
class CCommonFXButton;

// The plate reverb's editor: decay, size, modulation, tail, diffusion and damping dials, the
// mid and side level boxes, the pre-delay in milliseconds or as a synced value (the sync button
// shows one pair), the cut range, the filter and mix-law switches, and the mix pair that the
// send rack turns into side-chain controls.
class CFXBVerbEditor : public CFXGenericEditor {
public:
    static constexpr int32_t kPreDelaySyncTag = 0x70726553;  // 'preS'

    explicit CFXBVerbEditor(CFXBVerb* effect);

    void applySkinLayout() override;
    void setSendMode(bool sendMode) override;
    bool removeAll(bool withForget = true) override;
    // Shows or hides the editor without its children, then the pre-delay pair of the button.
    void setVisible(bool visible) override;
    void refreshDisplay() override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void valueChanged(CControl* control) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXBVerbEditor"; }
    CView* newCopy() const override { return new CFXBVerbEditor(*this); }

    CControl* getMixDial() const { return mix_.dial; }
    Merra_TextEdit* getMixTextBox() const { return mix_.textBox; }
    CCommonFXButton* getMixModeButton() const { return mixMode_; }
    CCommonFXButton* getPreDelaySyncButton() const { return preDelaySync_; }
    CControl* getPreDelayDial() const { return preDelayDial_; }
    Merra_TextEdit* getPreDelayTextBox() const { return preDelayBox_; }
    CControl* getSyncedPreDelayDial() const { return syncedDial_; }
    Merra_TextEdit* getSyncedPreDelayTextBox() const { return syncedBox_; }
    CCustomOptionMenu* getTriggerMenu() const { return sideChain_.triggerMenu; }

protected:
    // A sync change from outside (automation, a preset) moves the button, and the pair with it.
    void updateControlsOf(Ostra::ParameterProperty* property) override;

private:
    void build();
    void switchPreDelay();

    CCommonFXButton* preDelaySync_ = nullptr;
    FXSideChainControls sideChain_;
    CControl* preDelayDial_ = nullptr;
    Merra_TextEdit* preDelayBox_ = nullptr;
    CControl* syncedDial_ = nullptr;
    Merra_TextEdit* syncedBox_ = nullptr;
    CFXBVerb* reverb_;
    FXMixPair mix_;
    CCommonFXButton* mixMode_ = nullptr;
};

}  // namespace Merra
