#pragma once

#include <cstdint>
#include <memory>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CView.h"

class CQuorvel;
class CWaveTableProcessor;

namespace Merra {

// A filled picture of the wave the processor renders for row 0 (after smoothing, edge handling
// and normalising), behind the freeform editor's line. An editor idle tick while visible and not
// inside a preset load reloads it when the processor's rows changed since (otherwise it takes no
// lock); repainted only when the wave changed. GUI thread.
class CFreeformWaveDisplay : public CView {
public:
    CFreeformWaveDisplay(const CRect& size, CFrame* frame, CQuorvel* core);
    CFreeformWaveDisplay(const CFreeformWaveDisplay&) = delete;
    CFreeformWaveDisplay& operator=(const CFreeformWaveDisplay&) = delete;
    ~CFreeformWaveDisplay() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    const char* getClassName() const override { return "CFreeformWaveDisplay"; }

    void setOscillator(int32_t index) { oscIndex_ = index; }
    int32_t getOscillator() const { return oscIndex_; }
    void setProcessor(CWaveTableProcessor* processor)
    {
        processor_ = processor;
        shown_ = false;
    }
    CWaveTableProcessor* getProcessor() const { return processor_; }

    const float* getBuffer() const { return buffer_.get(); }
    int32_t getBufferLength() const { return length_; }
    bool isBusy() const { return busy_; }

private:
    // The rendered row stretched into the buffer; a redraw when it changed. Unless forced,
    // nothing (and no lock) while the processor's rows are as they were at the last reload.
    void refresh(bool force);

    CQuorvel* core_ = nullptr;
    CWaveTableProcessor* processor_ = nullptr;
    int32_t oscIndex_ = 0;
    int32_t length_ = 0;
    std::unique_ptr<float[]> buffer_;
    std::unique_ptr<float[]> scratch_;
    bool busy_ = false;
    bool shown_ = false;
    uint32_t shownRowChanges_ = 0;
    CColor colour_{255, 255, 255, 255};
};

}  // namespace Merra
