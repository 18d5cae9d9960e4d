#pragma once

#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/FXMixPair.h"

class CFXReverb;

namespace Merra {

// The trash reverb's editor: time, pre-delay, damping, stereo, modulation and colour dials and
// the mix pair, which the send rack leaves in place, greyed and unframed.
class CFXReverbEditor : public CFXGenericEditor {
public:
    explicit CFXReverbEditor(CFXReverb* effect);

    void applySkinLayout() override;
    void setSendMode(bool sendMode) override;
    bool removeAll(bool withForget = true) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXReverbEditor"; }
    CView* newCopy() const override { return new CFXReverbEditor(*this); }

    CControl* getMixDial() const { return mix_.dial; }
    Merra_TextEdit* getMixTextBox() const { return mix_.textBox; }

private:
    void build();

    CFXReverb* reverb_;
    FXMixPair mix_;
};

}  // namespace Merra
