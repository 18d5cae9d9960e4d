#pragma once

#include <cstdint>

#include "source/editor/fx/CFXGenericEditor.h"

class CFXMiniChain;

namespace Merra {

// The MiniChain's editor: the envelope display edits the chain's points directly, a menu picks
// the sync mode and another the cycle (headless here: it records the calls the effect makes).
class CFXMiniChainEditor : public CFXGenericEditor {
public:
    static constexpr int32_t kNumSyncModes = 4;
    static constexpr int32_t kNumScales = 3;
    static const char* const kSyncModeLabels[kNumSyncModes];
    static const char* const kScaleLabels[kNumScales];

    explicit CFXMiniChainEditor(CFXMiniChain* effect);

    // The menu's choice, as the chain's sync mode; choices outside the menu are ignored.
    void selectSyncMode(int32_t item);
    // The labels the menus show for the chain's current state.
    const char* shownSyncMode() const;
    const char* shownScale() const;

    // Recorded as "setDirty:1" or "setDirty:0".
    void setDirty(bool dirty = true) override;

private:
    CFXMiniChain* chain_;
};

}  // namespace Merra
