#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

namespace Merra {

// The dry/wet dial and value box of an effect editor, kept apart from its other controls
// because the send rack takes them away.
struct FXMixPair {
    CControl* dial = nullptr;
    CView* overlay = nullptr;  // the modulation knob over the dial, when there is one
    Merra_TextEdit* textBox = nullptr;

    // The dial of the dial key, then the value box of the text key, both over the parameter.
    void build(CFXGenericEditor& editor, const char* dialKey, const char* textKey, Ostra::IPluginParameter* parameter);
    void clear()
    {
        dial = nullptr;
        overlay = nullptr;
        textBox = nullptr;
    }
};

// Send mode of the editors with a mix pair: only the labels of group 2 show from now on, and a
// mix pair still there is hidden, disabled, taken out with its frame and forgotten. The base's
// send flag and marker stay as they are; a second call only sets the mask again.
void applyMixPairSendMode(CFXGenericEditor& editor, FXMixPair& pair);

}  // namespace Merra

namespace Merra {

// One dial with its value box, bound to the effect parameter of that index or id.
struct FXDialRow {
    const char* dialKey;
    const char* textKey;
    int32_t parameter;
};

// The rows in order, each through addDialWithTextBox.
void addFXDialRows(CFXGenericEditor& editor, const FXDialRow* rows, int32_t count);

}  // namespace Merra
