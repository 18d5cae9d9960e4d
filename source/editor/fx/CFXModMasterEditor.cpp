/*
 * Builds the modulation panel from one table of rows and takes the mix pair out of play for the
 * send rack. addFXControlRows() is given mix_ along with the table, setSendMode() works on that
 * pair, and removeAll() clears it before the base removes the views. The constructor and each skin
 * change go through build().
 */
#include "source/editor/fx/CFXModMasterEditor.h"

#include <cstring>
#include <iterator>

#include "source/editor/fx/FXEditorRows.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/fx/effects/CFXModMaster.h"

namespace Merra {

namespace {

const char* const kModMasterModeNames[] = {"RingMod", "AutoPan", "FreqMod", "FrqModNsty"};
const char* const kModMasterShapeNames[] = {"Sine", "Tri", "Ramp Down", "Ramp Up", "DblSine", "AbsDblSin"};
const char* const kModMasterSyncNames[] = {"Off", "On"};
const char* const kModMasterRetriggerNames[] = {"FreeRun", "FirstNote", "AllNotes"};

// The length of each name list is written by hand after the list, such as 6 for the shapes. A name
// added above does not show up in the menu's count until that number changes too.
const FXControlRow kModMasterRows[] = {
    {FXControlRow::kDialWithBox, "rate", 0},
    {FXControlRow::kDialWithBox, "strength", 1},
    {FXControlRow::kDialWithBox, "lfo2rate", 2},
    {FXControlRow::kDialWithBox, "lfo2strength", 3},
    {FXControlRow::kDialWithBox, "offset", 11},
    {FXControlRow::kDialWithBox, "lfophase", 6},
    {FXControlRow::kDialWithBox, "lforate", 7},
    {FXControlRow::kMenu, "mode", 4, kModMasterModeNames, 4, 4},
    // Five to a column: the six shapes open in two columns.
    {FXControlRow::kMenu, "lfoshape", 5, kModMasterShapeNames, 6, 5},
    {FXControlRow::kMenu, "sync", 8, kModMasterSyncNames, 2, 4},
    {FXControlRow::kMenu, "retrigger", 9, kModMasterRetriggerNames, 3, 4},
    {FXControlRow::kMix, "mix", 10},
};

}  // namespace

CFXModMasterEditor::CFXModMasterEditor(CFXModMaster* effect) : CFXGenericEditor(effect), effect_(effect)
{
    setMouseEnabled(true);
    build();
}

void CFXModMasterEditor::build()
{
    addLabelLayer("fx.insertfx.multimod.labels");
    addFXControlRows(*this, "fx.insertfx.multimod.", kModMasterRows, int32_t(std::size(kModMasterRows)), mix_);
    addPresetBrowser(kFXPresetBarRect);
    // The label layer is looked up again and tested, since getLabelLayer() may return null.
    if (CLabelLayer* labels = getLabelLayer())
        labels->setTextStyle(kFXInsertLabelGroup);
}

void CFXModMasterEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    build();
}

void CFXModMasterEditor::setSendMode(bool sendMode)
{
    // The listener is told first, then the mix pair is handled. applyMixPairSendMode() gets only
    // the editor and the pair, not the flag.
    tellListener(sendMode ? "setSendMode:1" : "setSendMode:0");
    applyMixPairSendMode(*this, mix_);
}

bool CFXModMasterEditor::removeAll(bool withForget)
{
    // Keeps getMixDial(), getMixTextBox() and a later setSendMode() from using views that the base
    // is about to remove.
    mix_.clear();
    return CFXGenericEditor::removeAll(withForget);
}

bool CFXModMasterEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXModMasterEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
