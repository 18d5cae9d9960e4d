#pragma once

// An effect's editor as the editor layer made it: every effect editor is a CFXGenericEditor.

#include "source/editor/fx/CFXGenericEditor.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/IFXEditor.h"

namespace testsupport {

// Null when the effect has no editor.
inline CFXGenericEditor* fxEditorOf(CInsertFX* effect)
{
    return effect ? dynamic_cast<CFXGenericEditor*>(effect->getEditor()) : nullptr;
}

}  // namespace testsupport
