#pragma once

#include "source/editor/fx/CFXSyncedSpeedEditor.h"

class CFXFlanger;

namespace Merra {

// The flanger's editor: the speed section that follows the tempo sync (with the phase dial,
// which only a synced flanger uses; its value box is always editable), time, feedback, depth,
// spread and gain dials, the phase-output and phase-feedback switches and the mix pair that the
// send rack takes away.
class CFXFlangerEditor : public CFXSyncedSpeedEditor {
public:
    explicit CFXFlangerEditor(CFXFlanger* effect);
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXFlangerEditor"; }
    CView* newCopy() const override { return new CFXFlangerEditor(*this); }

protected:
    void buildControls() override;

private:
    CFXFlanger* flanger_;
};

}  // namespace Merra
