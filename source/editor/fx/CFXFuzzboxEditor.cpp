#include "source/editor/fx/CFXFuzzboxEditor.h"

#include "source/fx/effects/CFXFuzzbox.h"

namespace Merra {

CFXFuzzboxEditor::CFXFuzzboxEditor(CFXFuzzbox* effect) : CFXGenericEditor(effect) {}

void CFXFuzzboxEditor::setDirty(bool dirty)
{
    record(dirty ? "setDirty:1" : "setDirty:0");
    CFXGenericEditor::setDirty(dirty);
}

}  // namespace Merra
