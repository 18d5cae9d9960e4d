#pragma once

#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/FXEditorRows.h"
#include "source/editor/fx/FXMixPair.h"

class CFXPhaser;

namespace Merra {
class CCommenFXSlider;

// The phaser's editor: the speed section that follows the tempo sync (with the phase, which
// only a synced phaser uses), stages, depth, feedback, spread and gain dials, the colour range
// and the mix pair that the send rack takes away.
class CFXPhaserEditor : public CFXGenericEditor {
public:
    explicit CFXPhaserEditor(CFXPhaser* effect);
    // Copies the fields as they are; the copy does not listen to the sync switch.
    CFXPhaserEditor(const CFXPhaserEditor& other);
    ~CFXPhaserEditor() override;

    void applySkinLayout() override;
    void setSendMode(bool sendMode) override;
    bool removeAll(bool withForget = true) override;
    bool attached(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXPhaserEditor"; }
    CView* newCopy() const override { return new CFXPhaserEditor(*this); }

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

    CFXPhaser* phaser_;
    FXSyncedSpeedSection speed_;
    Ostra::ParameterProperty* sync_ = nullptr;
    FXMixPair mix_;
    bool listening_ = false;
};

}  // namespace Merra
