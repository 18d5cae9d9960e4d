#include "source/editor/fx/CFXChorusEditor.h"

#include "source/fx/effects/CFXChorus.h"

namespace Merra {

CFXChorusEditor::CFXChorusEditor(CFXChorus* effect) : CFXGenericEditor(effect) {}

void CFXChorusEditor::setDirty(bool dirty)
{
    record(dirty ? "setDirty:1" : "setDirty:0");
    CFXGenericEditor::setDirty(dirty);
}

}  // namespace Merra
