#include "source/editor/fx/CFXGatedReverbEditor.h"

#include "source/fx/effects/CFXGatedReverb.h"

namespace Merra {

CFXGatedReverbEditor::CFXGatedReverbEditor(CFXGatedReverb* effect) : CFXGenericEditor(effect) {}

}  // namespace Merra
