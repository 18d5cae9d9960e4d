/*
 * Builds the reverb panel from a table of rows and greys its mix controls for the send rack
 * instead of taking them away. build() hands mix_ to the row helper, setSendMode() enables or
 * disables the views in it, and removeAll() clears it before the base removes them.
 */
#include "source/editor/fx/CFXReverbEditor.h"

#include <cstring>
#include <iterator>

#include "Controls/Merra_TextEdit.h"
#include "source/editor/fx/FXEditorRows.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/fx/effects/CFXReverb.h"

namespace Merra {

namespace {

const FXControlRow kTrashverbRows[] = {
    {FXControlRow::kDialWithBox, "time", 0},     {FXControlRow::kDialWithBox, "predelay", 1},
    {FXControlRow::kDialWithBox, "damp", 2},     {FXControlRow::kDialWithBox, "stereo", 5},
    {FXControlRow::kDialWithBox, "modulate", 4}, {FXControlRow::kDialWithBox, "color", 3},
    {FXControlRow::kMix, "mix", 6},
};

// Given to setTextStyle() by setSendMode(), in place of the kFXInsertLabelGroup that build() sets.
constexpr int32_t kTrashverbSendLabelGroup = 2;

}  // namespace

CFXReverbEditor::CFXReverbEditor(CFXReverb* effect) : CFXGenericEditor(effect), reverb_(effect) { build(); }

void CFXReverbEditor::build()
{
    addLabelLayer("fx.insertfx.trashverb.labels");
    addFXControlRows(*this, "fx.insertfx.trashverb.", kTrashverbRows, int32_t(std::size(kTrashverbRows)), mix_);
    if (CLabelLayer* labels = getLabelLayer())
        labels->setTextStyle(kFXInsertLabelGroup);
    addPresetBrowser(kFXPresetBarRect);
}

void CFXReverbEditor::applySkinLayout()
{
    // build() adds a new set of controls and removes nothing, so the base call comes first.
    CFXGenericEditor::applySkinLayout();
    build();
}

void CFXReverbEditor::setSendMode(bool sendMode)
{
    // The mix stays where it is, greyed: only its frame goes.
    if (mix_.textBox)
        removeFramedView(mix_.textBox->getViewSize());
    if (CLabelLayer* labels = getLabelLayer()) {
        labels->setTextStyle(kTrashverbSendLabelGroup);
        labels->setDirty(true);
    }
    // The casts give the list a single element type, as the three members are declared with
    // different ones. Members that are null are skipped.
    for (CView* view : {static_cast<CView*>(mix_.dial), mix_.overlay, static_cast<CView*>(mix_.textBox)})
        if (view) {
            view->setEnabled(!sendMode);
            view->setDirty(true);
        }
    CFXGenericEditor::setSendMode(sendMode);
}

bool CFXReverbEditor::removeAll(bool withForget)
{
    // After this setSendMode() finds only null members and touches no mix view until build() runs
    // again.
    mix_.clear();
    return CFXGenericEditor::removeAll(withForget);
}

bool CFXReverbEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXReverbEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
