#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXStereoMatrix;

namespace Merra {

// The stereo matrix's editor: the two delay dials, the mono and stereo levels and the mix.
class CFXStereoMatrixEditor : public CFXGenericEditor {
public:
    explicit CFXStereoMatrixEditor(CFXStereoMatrix* effect);

    void applySkinLayout() override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXStereoMatrixEditor"; }
    CView* newCopy() const override { return new CFXStereoMatrixEditor(*this); }

private:
    void build();

    CFXStereoMatrix* matrix_;
};

}  // namespace Merra
