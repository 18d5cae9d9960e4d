#pragma once

#include "source/editor/fx/CFXSyncedSpeedEditor.h"

class CFXPhaser;

namespace Merra {
class CCommenFXSlider;

// The phaser's editor: the speed section that follows the tempo sync (with the phase, which
// only a synced phaser uses), stages, depth, feedback, spread and gain dials, the colour range
// and the mix pair that the send rack takes away.
class CFXPhaserEditor : public CFXSyncedSpeedEditor {
public:
    explicit CFXPhaserEditor(CFXPhaser* effect);
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXPhaserEditor"; }
    CView* newCopy() const override { return new CFXPhaserEditor(*this); }

protected:
    void buildControls() override;

private:
    CFXPhaser* phaser_;
};

}  // namespace Merra
