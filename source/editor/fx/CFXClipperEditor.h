#pragma once

#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/FXMixPair.h"

class CFXClipper;

namespace Merra {

// The clipper's editor: threshold, filter and post gain, and the mix pair that the send rack
// takes away.
class CFXClipperEditor : public CFXGenericEditor {
public:
    explicit CFXClipperEditor(CFXClipper* effect);

    void applySkinLayout() override;
    void setSendMode(bool sendMode) override;
    bool removeAll(bool withForget = true) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXClipperEditor"; }
    CView* newCopy() const override { return new CFXClipperEditor(*this); }

    CControl* getMixDial() const { return mix_.dial; }
    Merra_TextEdit* getMixTextBox() const { return mix_.textBox; }

private:
    void build();

    CFXClipper* clipper_;
    FXMixPair mix_;
};

}  // namespace Merra
