#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CKDR_StereoExpander;

// The stereo expander's editor: split, delay, width, colour and gain dials over the generic
// effect editor (headless here).
class CKDR_StereoExpander_Editor : public CFXGenericEditor {
public:
    explicit CKDR_StereoExpander_Editor(CKDR_StereoExpander* effect);
};
