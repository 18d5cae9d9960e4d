#pragma once

#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/FXMixPair.h"

class CFXChorus;

namespace Merra {

// The chorus's editor: time, stages, LFO speed, depth and offset dials and the mix pair that the
// send rack takes away.
class CFXChorusEditor : public CFXGenericEditor {
public:
    explicit CFXChorusEditor(CFXChorus* effect);

    void applySkinLayout() override;
    void setSendMode(bool sendMode) override;
    bool removeAll(bool withForget = true) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXChorusEditor"; }
    CView* newCopy() const override { return new CFXChorusEditor(*this); }

    CControl* getMixDial() const { return mix_.dial; }
    Merra_TextEdit* getMixTextBox() const { return mix_.textBox; }

private:
    void build();

    CFXChorus* effect_;
    FXMixPair mix_;
};

}  // namespace Merra
