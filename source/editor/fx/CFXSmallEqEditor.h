#pragma once

#include <atomic>
#include <cstdint>

#include "source/editor/fx/CFXGenericEditor.h"

class CFXMasterEQ;

namespace Merra {

// The Master EQ's editor: the EQ display with its response curve and spectrum over the generic
// effect editor (headless here: it records the calls the effect makes). The curve refresh
// arrives on the audio thread, so it is only counted there, never recorded.
class CFXSmallEqEditor : public CFXGenericEditor {
public:
    explicit CFXSmallEqEditor(CFXMasterEQ* effect);

    // Recorded as "setDirty:1" or "setDirty:0".
    void setDirty(bool dirty = true) override;
    // The display re-reads the bands; recorded as "notifyDisplay".
    void notifyDisplay();
    // A full analyser buffer is ready; counted only (it runs on the audio thread).
    void refreshCurve() { curveRefreshes_.fetch_add(1, std::memory_order_relaxed); }
    int32_t getCurveRefreshes() const { return curveRefreshes_.load(std::memory_order_relaxed); }

    // Shown while the editor is visible in its frame or its EQ display is.
    bool isShown() const { return displayVisible_ || (getFrame() && isVisibleInHierarchy()); }
    void setDisplayVisible(bool visible) { displayVisible_ = visible; }

private:
    std::atomic<int32_t> curveRefreshes_{0};
    bool displayVisible_ = false;
};

}  // namespace Merra
