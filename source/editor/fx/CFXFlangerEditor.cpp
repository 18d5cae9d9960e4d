#include "source/editor/fx/CFXFlangerEditor.h"

#include "source/fx/effects/CFXFlanger.h"

namespace Merra {

CFXFlangerEditor::CFXFlangerEditor(CFXFlanger* effect) : CFXGenericEditor(effect) {}

void CFXFlangerEditor::setDirty(bool dirty)
{
    record(dirty ? "setDirty:1" : "setDirty:0");
    CFXGenericEditor::setDirty(dirty);
}

}  // namespace Merra
