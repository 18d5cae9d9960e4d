#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CKDR_StereoExpander;

// The stereo expander's editor: split frequency, delay time, colour, width and post gain.
class CKDR_StereoExpander_Editor : public CFXGenericEditor {
public:
    explicit CKDR_StereoExpander_Editor(CKDR_StereoExpander* effect);

    void applySkinLayout() override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CKDR_StereoExpander_Editor"; }
    CView* newCopy() const override { return new CKDR_StereoExpander_Editor(*this); }

private:
    void build();

    CKDR_StereoExpander* expander_;
};
