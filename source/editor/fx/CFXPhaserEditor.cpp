#include "source/editor/fx/CFXPhaserEditor.h"

#include "source/fx/effects/CFXPhaser.h"

namespace Merra {

CFXPhaserEditor::CFXPhaserEditor(CFXPhaser* effect) : CFXGenericEditor(effect) {}

void CFXPhaserEditor::setDirty(bool dirty)
{
    record(dirty ? "setDirty:1" : "setDirty:0");
    CFXGenericEditor::setDirty(dirty);
}

}  // namespace Merra
