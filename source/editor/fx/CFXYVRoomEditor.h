#pragma once

#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/FXMixPair.h"

namespace Merra {

// The dimension expander's editor: the chamber and pre-delay sync menus, pre-delay and damping
// dials, the equaliser's range and the mix pair that the send rack takes away.
class CFXYVRoomEditor : public CFXGenericEditor {
public:
    explicit CFXYVRoomEditor(CInsertFX* effect);

    void applySkinLayout() override;
    void setSendMode(bool sendMode) override;
    bool removeAll(bool withForget = true) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXYVRoomEditor"; }
    CView* newCopy() const override { return new CFXYVRoomEditor(*this); }

    CControl* getMixDial() const { return mix_.dial; }
    Merra_TextEdit* getMixTextBox() const { return mix_.textBox; }

private:
    void build();

    CInsertFX* room_;
    FXMixPair mix_;
};

}  // namespace Merra
