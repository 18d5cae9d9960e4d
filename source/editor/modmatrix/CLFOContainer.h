#pragma once

// The panel of one LFO on its tab of the modulation-matrix page. Until the LFO panel is built
// it is an empty, transparent panel of the panel's size that keeps its LFO index. GUI thread.

#include <cstdint>

#include "lib/Merra_CViewContainer.h"

class CQuorvel;

namespace Merra {

class CLFOContainer : public CViewContainer {
public:
    static constexpr int32_t kWidth = 467;
    static constexpr int32_t kHeight = 232;

    CLFOContainer(CFrame* frame, CQuorvel* core, int32_t index);

    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CLFOContainer"; }
    CView* newCopy() const override { return new CLFOContainer(*this); }

    int32_t getIndex() const { return index_; }
    CQuorvel* getCore() const { return core_; }

private:
    CQuorvel* core_;
    int32_t index_;
};

}  // namespace Merra
