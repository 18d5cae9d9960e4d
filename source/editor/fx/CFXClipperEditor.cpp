#include "source/editor/fx/CFXClipperEditor.h"

#include "source/fx/effects/CFXClipper.h"

namespace Merra {

CFXClipperEditor::CFXClipperEditor(CFXClipper* effect) : CFXGenericEditor(effect) {}

}  // namespace Merra
