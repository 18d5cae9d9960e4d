#pragma once

#include <cstdint>

#include "source/editor/fx/CFXGenericEditor.h"

class CFXMiniChain;

namespace Merra {
class CControl;
class CCustomOptionMenu;

// The controls of an effect's side chain that its editor shows in the send rack in place of the
// mix pair: the chain's mix dial and value box and the menu of the chain's trigger modes. GUI
// thread; the menu pointer is valid while the menu is the editor's child.
struct FXSideChainControls {
    static constexpr int32_t kSyncTag = 0x73796E63;  // 'sync'

    CCustomOptionMenu* triggerMenu = nullptr;

    // "<prefix>dial_scmix", "<prefix>textbox.scmix" and "<prefix>textbox.sctrigger". Built once:
    // nothing while the menu is there, or without a chain.
    void build(CFXGenericEditor& editor, const char* prefix, CFXMiniChain* chain);
    // The trigger menu's choice becomes the chain's mode; false for any other control.
    bool valueChanged(CControl* control, CFXMiniChain* chain);
    // The menu shows the chain's mode again (a preset brought another one).
    void showMode(CFXMiniChain* chain);
    void clear() { triggerMenu = nullptr; }
};

}  // namespace Merra
