#include "source/editor/fx/CFXMiniChainEditor.h"

#include "source/fx/effects/CFXMiniChain.h"

namespace Merra {

const char* const CFXMiniChainEditor::kSyncModeLabels[kNumSyncModes] = {"First Note", "Host Sync", "Seq. BD",
                                                                        "Seq. Start"};
const char* const CFXMiniChainEditor::kScaleLabels[kNumScales] = {"1/8", "1/4", "1/2"};

CFXMiniChainEditor::CFXMiniChainEditor(CFXMiniChain* effect) : CFXGenericEditor(effect), chain_(effect) {}

void CFXMiniChainEditor::selectSyncMode(int32_t item)
{
    if (item >= 0 && item < kNumSyncModes)
        chain_->setSyncMode(item);
}

const char* CFXMiniChainEditor::shownSyncMode() const
{
    const int32_t mode = chain_->getSyncMode();
    return mode >= 0 && mode < kNumSyncModes ? kSyncModeLabels[mode] : "";
}

const char* CFXMiniChainEditor::shownScale() const
{
    const int32_t index = chain_->getScaleIndex();
    return index >= 0 && index < kNumScales ? kScaleLabels[index] : "";
}

void CFXMiniChainEditor::setDirty(bool dirty)
{
    record(dirty ? "setDirty:1" : "setDirty:0");
    CFXGenericEditor::setDirty(dirty);
}

}  // namespace Merra
