#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXMBDistortion;

namespace Merra {

class CMBDisplay;

// The multiband distortion's editor: the band display over the crossovers and the band gains,
// and a dial with its value box for each band's drive and for the mix. The send rack changes
// nothing here: the base keeps the flag and every control stays.
class CFXMBDistortionEditor : public CFXGenericEditor {
public:
    explicit CFXMBDistortionEditor(CFXMBDistortion* effect);
    CFXMBDistortionEditor(const CFXMBDistortionEditor& other) = default;

    void applySkinLayout() override;
    bool removeAll(bool withForget = true) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXMBDistortionEditor"; }
    CView* newCopy() const override { return new CFXMBDistortionEditor(*this); }

    CMBDisplay* getBandDisplay() const { return display_; }

private:
    void build();

    CFXMBDistortion* distortion_;
    CMBDisplay* display_ = nullptr;  // a child of the editor
};

}  // namespace Merra
