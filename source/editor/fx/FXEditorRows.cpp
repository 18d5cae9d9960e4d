/*
 * Builds effect editor controls from tables, adds the cut-frequency slider with its scale, and
 * moves a group of speed controls between two parameters. For each table row the skin keys are put
 * together from prefix and name, the parameter is fetched by id, and the generic editor makes the
 * views. FXSyncedSpeedSection only borrows views that the editor holds, so follow may run only
 * while they exist, and clear has to be called when they go.
 */
#include "source/editor/fx/FXEditorRows.h"

#include <string>

#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/fx/CCommenFXSlider.h"
#include "source/editor/fx/CCommonFXButton.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/fx/CInsertFX.h"

namespace Merra {

namespace {

// The scale's texts (ending with a null) at their plain values in Hz.
const char* const kFrequencyScaleTexts[] = {"0", "350", "1.5k", "4k", "7k", "11k", "16k", "22k", nullptr};
// Runs parallel to the texts, value i under text i, without an entry for the closing null. A new
// mark needs an entry in both arrays, and its value must stay within the slider's 0 to 22050 Hz.
const float kFrequencyScaleValues[] = {0.0f, 350.0f, 1500.0f, 4000.0f, 7000.0f, 11000.0f, 16000.0f, 22000.0f};

}  // namespace

void addFXControlRows(CFXGenericEditor& editor, const char* prefix, const FXControlRow* rows, int32_t count,
                      FXMixPair& mix)
{
    CInsertFX* effect = editor.getEffect();
    const std::string p(prefix);
    for (int32_t i = 0; i < count; ++i) {
        const FXControlRow& row = rows[i];
        // Without an effect the controls are still made, just with no parameter bound.
        Ostra::ParameterProperty* parameter = effect ? effect->getProperty(row.id) : nullptr;
        const std::string dialKey = p + "dial_" + row.name;
        const std::string textKey = p + "textbox." + row.name;
        switch (row.kind) {
        case FXControlRow::kDialWithBox: {
            modable_knob_result_t out;
            editor.addDialWithTextBox(&out, dialKey.c_str(), textKey.c_str(), parameter);
            break;
        }
        case FXControlRow::kMenu:
            // The editor may return no menu; the column and transparency settings are then skipped
            // and the next row goes on.
            if (CCustomOptionMenu* menu = editor.addOptionMenu(textKey.c_str(), parameter, row.entries, row.count)) {
                menu->setOptionInt(row.perColumn);
                if (row.transparent)
                    menu->setTransparency(true);
            }
            break;
        case FXControlRow::kButton:
            editor.addView(new CCommonFXButton((p + "button." + row.name).c_str(), parameter));
            break;
        case FXControlRow::kMix:
            mix.build(editor, dialKey.c_str(), textKey.c_str(), parameter);
            break;
        }
    }
}

CCommenFXSlider* addFrequencyRange(CFXGenericEditor& editor, const char* key, Ostra::ParameterProperty* high,
                                   Ostra::ParameterProperty* low)
{
    auto* slider = new CCommenFXSlider(key, high, low, 0.0f, 22050.0f, true);
    editor.addSliderLabels(slider, getSkinFile()->getRect(key, ".grid.pos"), kFrequencyScaleTexts,
                           kFrequencyScaleValues, true);
    editor.addView(slider);
    return slider;
}

void FXSyncedSpeedSection::follow(CInsertFX* effect, Ostra::ParameterProperty* sync)
{
    // A value of exactly 0.5, or no sync parameter at all, counts as free-running.
    const bool synced = sync && sync->getValue() > 0.5f;
    if (dial) {
        if (auto* knob = dynamic_cast<Merra_AnimKnob*>(dial)) {
            knob->setStepped(synced);
            knob->setDragRange(synced ? kSyncedDragRange : kFreeDragRange);
        }
        // A missing speed parameter leaves the binding as it was.
        if (Ostra::ParameterProperty* speed = effect ? effect->getProperty(synced ? syncedId : freeId) : nullptr) {
            if (overlay)
                overlay->setParameter(speed);
            dial->setParameter(speed);
            if (textBox)
                textBox->setParameter(speed);
            // Rebinding alone is no change of value, so the parameter reports one to make the
            // views bound to it show the current speed now.
            speed->notifyChange();
        }
        dial->setDirty(true);
    }
    // Outside the test for the dial, so the phase controls follow the sync even in a section
    // without one.
    for (CView* view : {phaseDial, phaseTextBox})
        if (view) {
            view->setEnabled(synced);
            view->setDirty(true);
        }
}

// Keeps freeId and syncedId, so the section can be given new views and followed again.
void FXSyncedSpeedSection::clear()
{
    dial = nullptr;
    overlay = nullptr;
    textBox = nullptr;
    phaseDial = nullptr;
    phaseTextBox = nullptr;
}

}  // namespace Merra
