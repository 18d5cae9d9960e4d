#include "source/editor/fx/CFXTranceGateEditor.h"

#include "source/fx/effects/CFXTranceGate.h"

namespace Merra {

CFXTranceGateEditor::CFXTranceGateEditor(CFXTranceGate* effect, CQuorvel* core) : CFXGenericEditor(effect), core_(core)
{
}

void CFXTranceGateEditor::refreshPatternMenu() { record("refreshPatternMenu"); }

}  // namespace Merra
