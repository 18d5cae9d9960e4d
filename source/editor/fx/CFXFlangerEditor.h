#pragma once

#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/FXEditorRows.h"
#include "source/editor/fx/FXMixPair.h"

class CFXFlanger;

namespace Merra {

// The flanger's editor: the speed section that follows the tempo sync (with the phase dial,
// which only a synced flanger uses; its value box is always editable), time, feedback, depth,
// spread and gain dials, the phase-output and phase-feedback switches and the mix pair that the
// send rack takes away.
class CFXFlangerEditor : public CFXGenericEditor {
public:
    explicit CFXFlangerEditor(CFXFlanger* effect);
    // Copies the fields as they are; the copy does not listen to the sync switch.
    CFXFlangerEditor(const CFXFlangerEditor& other);
    ~CFXFlangerEditor() override;

    void applySkinLayout() override;
    void setSendMode(bool sendMode) override;
    bool removeAll(bool withForget = true) override;
    bool attached(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXFlangerEditor"; }
    CView* newCopy() const override { return new CFXFlangerEditor(*this); }

    const FXSyncedSpeedSection& getSpeedSection() const { return speed_; }
    Ostra::ParameterProperty* getSyncParameter() const { return sync_; }
    CControl* getMixDial() const { return mix_.dial; }
    Merra_TextEdit* getMixTextBox() const { return mix_.textBox; }

protected:
    // A sync change reaches the speed section here, on the GUI thread: at once, or from the
    // pending bits when it came from another thread.
    void updateControlsOf(Ostra::ParameterProperty* property) override;

private:
    void build();

    CFXFlanger* flanger_;
    FXSyncedSpeedSection speed_;
    Ostra::ParameterProperty* sync_ = nullptr;
    FXMixPair mix_;
    bool listening_ = false;
};

}  // namespace Merra
