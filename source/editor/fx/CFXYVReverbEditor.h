#pragma once

#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/FXMixPair.h"
#include "source/editor/fx/FXSideChainControls.h"

class CFXYV_Reverb;
class CFXMiniChain;

namespace Merra {

// The vintage reverb's editor: the room type menu, modulation, time, damping and pre-delay
// dials, the equaliser's range, and the mix pair that the send rack turns into side-chain
// controls.
class CFXYVReverbEditor : public CFXGenericEditor {
public:
    explicit CFXYVReverbEditor(CFXYV_Reverb* effect);

    void applySkinLayout() override;
    void setSendMode(bool sendMode) override;
    bool removeAll(bool withForget = true) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void valueChanged(CControl* control) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXYVReverbEditor"; }
    CView* newCopy() const override { return new CFXYVReverbEditor(*this); }

    CControl* getMixDial() const { return mix_.dial; }
    Merra_TextEdit* getMixTextBox() const { return mix_.textBox; }
    CCustomOptionMenu* getTriggerMenu() const { return sideChain_.triggerMenu; }

private:
    void build();
    CFXMiniChain* chain() const;

    CFXYV_Reverb* reverb_;
    FXMixPair mix_;
    FXSideChainControls sideChain_;
};

}  // namespace Merra
