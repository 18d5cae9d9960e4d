#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXStereoMatrix;

namespace Merra {

// The stereo matrix's editor: the two delay dials, the mono and stereo level dials and the
// mix dial (headless here: it keeps the effect and records the calls made to it).
class CFXStereoMatrixEditor : public CFXGenericEditor {
public:
    explicit CFXStereoMatrixEditor(CFXStereoMatrix* effect);
};

}  // namespace Merra
