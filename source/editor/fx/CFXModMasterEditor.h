#pragma once

#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/FXMixPair.h"

class CFXModMaster;

namespace Merra {

// Multi Mod's editor: ring-modulation frequency and strength, the LFO's amounts, offset, phase and
// rate, the mode, shape, sync and retrigger menus, and the mix pair that the send rack takes away.
class CFXModMasterEditor : public CFXGenericEditor {
public:
    explicit CFXModMasterEditor(CFXModMaster* effect);

    void applySkinLayout() override;
    void setSendMode(bool sendMode) override;
    bool removeAll(bool withForget = true) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXModMasterEditor"; }
    CView* newCopy() const override { return new CFXModMasterEditor(*this); }

    CControl* getMixDial() const { return mix_.dial; }
    Merra_TextEdit* getMixTextBox() const { return mix_.textBox; }

private:
    void build();

    CFXModMaster* effect_;
    FXMixPair mix_;
};

}  // namespace Merra
