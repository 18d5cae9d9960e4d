/*
 * Adds a mix pair to the generic effect editor and keeps its pointers in step with the views,
 * whether the send mode or removeAll takes them away.
 */
#include "source/editor/fx/FXMixPairEditor.h"

#include "source/editor/widgets/CLabelLayer.h"
#include "source/fx/CInsertFX.h"

namespace Merra {

namespace {

constexpr int32_t kInsertLabelGroup = 1;

}  // namespace

void FXMixPairEditor::setSendMode(bool sendMode)
{
    tellListener(sendMode ? "setSendMode:1" : "setSendMode:0");
    applyMixPairSendMode(*this, mix_);
}

bool FXMixPairEditor::removeAll(bool withForget)
{
    // Forgotten before the base removes the views, so that mix_ never points to one that is
    // already gone.
    mix_.clear();
    return CFXGenericEditor::removeAll(withForget);
}

void FXMixPairEditor::addMixPair(const char* dialKey, const char* textKey, int32_t parameter)
{
    CInsertFX* effect = getEffect();
    mix_.build(*this, dialKey, textKey, effect ? effect->getProperty(parameter) : nullptr);
}

void FXMixPairEditor::showInsertLabels()
{
    if (CLabelLayer* labels = getLabelLayer())
        labels->setTextStyle(kInsertLabelGroup);
}

}  // namespace Merra
