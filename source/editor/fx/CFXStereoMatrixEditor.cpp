#include "source/editor/fx/CFXStereoMatrixEditor.h"

#include "source/fx/effects/CFXStereoMatrix.h"

namespace Merra {

CFXStereoMatrixEditor::CFXStereoMatrixEditor(CFXStereoMatrix* effect) : CFXGenericEditor(effect) {}

}  // namespace Merra
