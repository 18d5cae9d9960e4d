#include "source/editor/fx/CFXBVerbEditor.h"

#include "source/fx/effects/CFXBVerb.h"

namespace Merra {

CFXBVerbEditor::CFXBVerbEditor(CFXBVerb* effect) : CFXGenericEditor(effect)
{
    const int32_t count = CFXBVerb::getModeCount();
    for (int32_t i = 0; i < count; ++i) {
        const char* label = CFXBVerb::getModeLabel(i);
        modeLabels_.emplace_back(label ? label : "");
    }
}

}  // namespace Merra
