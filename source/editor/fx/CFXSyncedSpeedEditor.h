#pragma once

#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/FXEditorRows.h"
#include "source/editor/fx/FXMixPair.h"

namespace Merra {

// What the phaser's and the flanger's editors share: a speed section that follows the effect's
// tempo sync switch (told at once, after a reskin and when attached again), and the mix pair
// that the send rack takes away. The editor builds its controls in `buildControls`, filling
// the speed section and the mix pair, and then calls `followSync` from its constructor.
class CFXSyncedSpeedEditor : public CFXGenericEditor {
public:
    // Copies the fields as they are; the copy does not listen to the sync switch.
    CFXSyncedSpeedEditor(const CFXSyncedSpeedEditor& other);
    ~CFXSyncedSpeedEditor() override;

    void applySkinLayout() override;
    void setSendMode(bool sendMode) override;
    bool removeAll(bool withForget = true) override;
    bool attached(CView* parent) override;

    const FXSyncedSpeedSection& getSpeedSection() const { return speed_; }
    Ostra::ParameterProperty* getSyncParameter() const { return sync_; }
    CControl* getMixDial() const { return mix_.dial; }
    Merra_TextEdit* getMixTextBox() const { return mix_.textBox; }

protected:
    CFXSyncedSpeedEditor(CInsertFX* effect, int32_t freeSpeedId, int32_t syncedSpeedId);

    // Builds every control of the editor (at construction and after each reskin).
    virtual void buildControls() = 0;
    // Starts listening to the effect's sync switch of that id; the speed section follows it at once.
    void followSync(int32_t syncId);
    // A sync change reaches the speed section here, on the GUI thread: at once, or from the
    // pending bits when it came from another thread.
    void updateControlsOf(Ostra::ParameterProperty* property) override;

    FXSyncedSpeedSection speed_;
    FXMixPair mix_;

private:
    void followSyncNow();

    Ostra::ParameterProperty* sync_ = nullptr;
    bool listening_ = false;
};

}  // namespace Merra
