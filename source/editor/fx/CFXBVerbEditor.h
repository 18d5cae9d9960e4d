#pragma once

#include <string>
#include <vector>

#include "source/editor/fx/CFXGenericEditor.h"

class CFXBVerb;

namespace Merra {

// The plate reverb's editor: dials, the filter and mix-law switches and the menu of synced
// pre-delays, over the generic effect editor (headless here: it keeps the menu's entries).
class CFXBVerbEditor : public CFXGenericEditor {
public:
    explicit CFXBVerbEditor(CFXBVerb* effect);

    // The entries of the synced pre-delay menu, as the effect names them.
    const std::vector<std::string>& getModeLabels() const { return modeLabels_; }

private:
    std::vector<std::string> modeLabels_;
};

}  // namespace Merra
