/*
 * Builds an insert effect's editor from a table of menus, dials and a mix pair, then adds a
 * frequency range and a preset browser. The constructor and applySkinLayout() share build(), so
 * both give the same controls. Only the mix pair is remembered between calls; building refills it
 * and removeAll() clears it.
 */
#include "source/editor/fx/CFXYVRoomEditor.h"

#include <cstring>
#include <iterator>

#include "source/editor/fx/FXEditorRows.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/fx/CInsertFX.h"

namespace Merra {

namespace {

const char* const kRoomChamberNames[] = {"Chamber 1", "Chamber 2"};
const char* const kRoomSyncNames[] = {"Off", "On"};

const FXControlRow kRoomRows[] = {
    {FXControlRow::kMenu, "chamber", 1, kRoomChamberNames, 2},
    {FXControlRow::kDialWithBox, "predelay", 2},
    {FXControlRow::kDialWithBox, "damp", 4},
    {FXControlRow::kMenu, "sync", 3, kRoomSyncNames, 2},
    {FXControlRow::kMix, "mix", 0},
};

// These two properties are missing from kRoomRows because one range control edits both.
constexpr int32_t kRoomLowEQ = 5;
constexpr int32_t kRoomHighEQ = 6;

}  // namespace

CFXYVRoomEditor::CFXYVRoomEditor(CInsertFX* effect) : CFXGenericEditor(effect), room_(effect) { build(); }

void CFXYVRoomEditor::build()
{
    addLabelLayer("fx.insertfx.expander.labels");
    addFXControlRows(*this, "fx.insertfx.expander.", kRoomRows, int32_t(std::size(kRoomRows)), mix_);
    addFrequencyRange(*this, "fx.insertfx.expander.slider.freq", room_ ? room_->getProperty(kRoomHighEQ) : nullptr,
                      room_ ? room_->getProperty(kRoomLowEQ) : nullptr);
    addPresetBrowser(kFXPresetBarRect);
    if (CLabelLayer* labels = getLabelLayer())
        labels->setTextStyle(kFXInsertLabelGroup);
}

// The base has to finish its own layout before build() adds the controls again.
void CFXYVRoomEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    build();
}

void CFXYVRoomEditor::setSendMode(bool sendMode)
{
    applyMixPairSendMode(*this, mix_);
    CFXGenericEditor::setSendMode(sendMode);
}

bool CFXYVRoomEditor::removeAll(bool withForget)
{
    // Cleared before the base removes the views, so getMixDial() and getMixTextBox() can't hand
    // out a removed control.
    mix_.clear();
    return CFXGenericEditor::removeAll(withForget);
}

bool CFXYVRoomEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXYVRoomEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
