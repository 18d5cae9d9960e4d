#include "source/editor/fx/CFXFilterEditor.h"

#include "source/fx/effects/CFXFilter.h"

namespace Merra {

CFXFilterEditor::CFXFilterEditor(CFXFilter* effect) : CFXGenericEditor(effect) {}

}  // namespace Merra
