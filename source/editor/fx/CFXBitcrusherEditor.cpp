#include "source/editor/fx/CFXBitcrusherEditor.h"

#include "source/fx/effects/CFXBitcrusher.h"

namespace Merra {

CFXBitcrusherEditor::CFXBitcrusherEditor(CFXBitcrusher* effect) : CFXGenericEditor(effect) {}

void CFXBitcrusherEditor::setDirty(bool dirty)
{
    record(dirty ? "setDirty:1" : "setDirty:0");
    CFXGenericEditor::setDirty(dirty);
}

}  // namespace Merra
