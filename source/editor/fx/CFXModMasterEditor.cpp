#include "source/editor/fx/CFXModMasterEditor.h"

#include "source/fx/effects/CFXModMaster.h"

namespace Merra {

CFXModMasterEditor::CFXModMasterEditor(CFXModMaster* effect) : CFXGenericEditor(effect) {}

void CFXModMasterEditor::setDirty(bool dirty)
{
    record(dirty ? "setDirty:1" : "setDirty:0");
    CFXGenericEditor::setDirty(dirty);
}

}  // namespace Merra
