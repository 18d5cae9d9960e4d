#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

namespace Merra {

// The vintage room's editor over the generic effect editor (headless here).
class CFXYVRoomEditor : public CFXGenericEditor {
public:
    explicit CFXYVRoomEditor(CInsertFX* effect) : CFXGenericEditor(effect) {}
};

}  // namespace Merra
