#pragma once

#include "source/editor/fx/FXMixPairEditor.h"

class CFXFuzzbox;

namespace Merra {

class CCustomOptionMenu;

// The fuzz box's editor: the two equaliser bands (their gain dials catch at 0 dB), fuzz, output
// gain, the mix pair and the oversampling menu.
class CFXFuzzboxEditor : public FXMixPairEditor {
public:
    explicit CFXFuzzboxEditor(CFXFuzzbox* effect);
    CFXFuzzboxEditor(const CFXFuzzboxEditor& other) = default;

    void applySkinLayout() override;
    bool removeAll(bool withForget = true) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXFuzzboxEditor"; }
    CView* newCopy() const override { return new CFXFuzzboxEditor(*this); }

    CCustomOptionMenu* getOversampleMenu() const { return oversample_; }

private:
    void build();

    CFXFuzzbox* fuzz_;
    CCustomOptionMenu* oversample_ = nullptr;  // a child of the editor
};

}  // namespace Merra
