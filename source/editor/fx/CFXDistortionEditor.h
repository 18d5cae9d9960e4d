#pragma once

#include "source/editor/fx/FXMixPairEditor.h"

class CFXDistortion;

namespace Merra {

class CCustomOptionMenu;

// The distortion's editor: level, gain, symmetry, clip filter and tone, the mix pair, and the
// algorithm and oversampling menus.
class CFXDistortionEditor : public FXMixPairEditor {
public:
    explicit CFXDistortionEditor(CFXDistortion* effect);
    CFXDistortionEditor(const CFXDistortionEditor& other) = default;

    void applySkinLayout() override;
    bool removeAll(bool withForget = true) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXDistortionEditor"; }
    CView* newCopy() const override { return new CFXDistortionEditor(*this); }

    CCustomOptionMenu* getAlgorithmMenu() const { return algorithm_; }
    CCustomOptionMenu* getOversampleMenu() const { return oversample_; }

private:
    void build();

    CFXDistortion* distortion_;
    CCustomOptionMenu* algorithm_ = nullptr;  // children of the editor
    CCustomOptionMenu* oversample_ = nullptr;
};

}  // namespace Merra
