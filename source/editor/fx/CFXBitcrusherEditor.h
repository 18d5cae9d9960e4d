#pragma once

#include "source/editor/fx/FXMixPairEditor.h"

class CFXBitcrusher;

namespace Merra {

// The bit crusher's editor: bits, rate, jitter, jitter speed and the mix pair.
class CFXBitcrusherEditor : public FXMixPairEditor {
public:
    explicit CFXBitcrusherEditor(CFXBitcrusher* effect);
    CFXBitcrusherEditor(const CFXBitcrusherEditor& other) = default;

    void applySkinLayout() override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXBitcrusherEditor"; }
    CView* newCopy() const override { return new CFXBitcrusherEditor(*this); }

private:
    void build();

    CFXBitcrusher* crusher_;
};

}  // namespace Merra
