/*
 * Builds the dry/wet dial with its value box, takes the pair away for the send rack, and adds
 * plain tables of dials. build records the views the editor made in the pair, and
 * applyMixPairSendMode uses those pointers to hide and remove them.
 */
#include "source/editor/fx/FXMixPair.h"

#include "source/editor/widgets/CLabelLayer.h"
#include "source/editor/widgets/CModableKnob.h"
#include "Controls/Merra_TextEdit.h"
#include "source/fx/CInsertFX.h"

namespace Merra {

namespace {

constexpr int32_t kSendLabelGroup = 2;

}  // namespace

void FXMixPair::build(CFXGenericEditor& editor, const char* dialKey, const char* textKey,
                      Ostra::IPluginParameter* parameter)
{
    modable_knob_result_t out;
    editor.addDial(&out, dialKey, parameter);
    dial = out.dial;
    overlay = out.knob;
    textBox = editor.addTextBox(textKey, parameter);
}

void applyMixPairSendMode(CFXGenericEditor& editor, FXMixPair& pair)
{
    if (CLabelLayer* labels = editor.getLabelLayer()) {
        labels->setTextStyle(kSendLabelGroup);
        labels->setDirty(true);
    }
    if (!pair.dial)
        return;
    // The casts give the list a single element type, CView*; the overlay already has it and may be
    // null.
    for (CView* view : {static_cast<CView*>(pair.dial), pair.overlay, static_cast<CView*>(pair.textBox)})
        if (view) {
            view->setVisible(false);
            view->setEnabled(false);
        }
    // Must come before clear, as it needs the pointers; afterwards the pair must not refer to
    // views that were taken out.
    editor.removeMixControls(pair.dial, pair.overlay, pair.textBox);
    pair.clear();
}

}  // namespace Merra

namespace Merra {

void addFXDialRows(CFXGenericEditor& editor, const FXDialRow* rows, int32_t count)
{
    CInsertFX* effect = editor.getEffect();
    for (int32_t i = 0; i < count; ++i) {
        modable_knob_result_t out;
        editor.addDialWithTextBox(&out, rows[i].dialKey, rows[i].textKey,
                                  effect ? effect->getProperty(rows[i].parameter) : nullptr);
    }
}

}  // namespace Merra
