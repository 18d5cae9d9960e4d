#include "source/editor/fx/CFXDelayEditor.h"

#include "source/fx/effects/CFXDelay.h"

namespace Merra {

CFXDelayEditor::CFXDelayEditor(CFXDelay* effect) : CFXGenericEditor(effect) {}

}  // namespace Merra
