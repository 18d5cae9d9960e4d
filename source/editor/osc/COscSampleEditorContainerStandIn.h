#pragma once

// The oscillator sample editor page as far as the sample stacker needs it until the page itself
// is built: it is told which stack slot to show and keeps the calls in order. GUI thread.

#include <cstdint>
#include <vector>

#include "source/editor/EditorPageStandIns.h"

namespace Merra {

class COscSampleEditorContainer : public COscSubEditorPage {
public:
    explicit COscSampleEditorContainer(const CRect& size) : COscSubEditorPage("sample", size) {}
    void selectStackerSample(int32_t slot) { stackerSamples_.push_back(slot); }
    // The slots it was told, oldest first.
    const std::vector<int32_t>& getStackerSamples() const { return stackerSamples_; }

private:
    std::vector<int32_t> stackerSamples_;
};

}  // namespace Merra
