/*
 * Puts together the chorus editor from one table of control rows and keeps the mix pair in mix_,
 * because send mode treats that pair differently from the other dials. build() runs from the
 * constructor and again from applySkinLayout().
 */
#include "source/editor/fx/CFXChorusEditor.h"

#include <cstring>
#include <iterator>

#include "source/editor/fx/FXEditorRows.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/fx/effects/CFXChorus.h"

namespace Merra {

namespace {

// Names are completed with the "fx.insertfx.chorus." prefix given in build(). The numbers select
// the parameter and don't follow the row order: offset has 2 but stands after depth with 4.
const FXControlRow kChorusRows[] = {
    {FXControlRow::kDialWithBox, "time", 0},  {FXControlRow::kDialWithBox, "stages", 1},
    {FXControlRow::kDialWithBox, "speed", 3}, {FXControlRow::kDialWithBox, "depth", 4},
    {FXControlRow::kDialWithBox, "offset", 2}, {FXControlRow::kMix, "mix", 5},
};

}  // namespace

CFXChorusEditor::CFXChorusEditor(CFXChorus* effect) : CFXGenericEditor(effect), effect_(effect)
{
    setMouseEnabled(true);
    build();
}

void CFXChorusEditor::build()
{
    addLabelLayer("fx.insertfx.chorus.labels");
    addFXControlRows(*this, "fx.insertfx.chorus.", kChorusRows, int32_t(std::size(kChorusRows)), mix_);
    addPresetBrowser(kFXPresetBarRect);
    if (CLabelLayer* labels = getLabelLayer())
        labels->setTextStyle(kFXInsertLabelGroup);
}

void CFXChorusEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    build();
}

void CFXChorusEditor::setSendMode(bool sendMode)
{
    tellListener(sendMode ? "setSendMode:1" : "setSendMode:0");
    applyMixPairSendMode(*this, mix_);
}

bool CFXChorusEditor::removeAll(bool withForget)
{
    // Drops the pair's pointers before the base class removes the views, so getMixDial() and
    // getMixTextBox() can't return a control that is gone.
    mix_.clear();
    return CFXGenericEditor::removeAll(withForget);
}

bool CFXChorusEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXChorusEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
