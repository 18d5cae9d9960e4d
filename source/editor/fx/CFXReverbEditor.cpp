#include "source/editor/fx/CFXReverbEditor.h"

#include "source/fx/effects/CFXReverb.h"

namespace Merra {

CFXReverbEditor::CFXReverbEditor(CFXReverb* effect) : CFXGenericEditor(effect) {}

}  // namespace Merra
