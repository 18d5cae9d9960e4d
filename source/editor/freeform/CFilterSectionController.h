#pragma once

#include <cstdint>

#include "lib/Merra_CView.h"

class CQuorvel;
class CWaveTableProcessor;

namespace Merra {

// The strip that sets the split point between the freeform wave's smoothing sections "A" and
// "B": one vertical handle bound to the oscillator's split parameter (normalised 0..1). A press
// must land within reach of the handle; the drag is one host edit. GUI thread.
class CFilterSectionController : public CView {
public:
    static constexpr int32_t kSplitParameter = 138;
    // How near the handle a press starts a drag, in pixels (exclusive).
    static constexpr int32_t kGrabPixels = 5;
    // Narrower sections hide their label.
    static constexpr double kLabelMinWidth = 10.0;

    CFilterSectionController(const CRect& size, CFrame* frame, CQuorvel* core);
    CFilterSectionController(const CFilterSectionController&) = delete;
    CFilterSectionController& operator=(const CFilterSectionController&) = delete;
    ~CFilterSectionController() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    const char* getClassName() const override { return "CFilterSectionController"; }

    // Binds the oscillator's split parameter in place of the previous one.
    void setOscillator(int32_t index);
    int32_t getOscillator() const { return oscIndex_; }
    void setProcessor(CWaveTableProcessor* processor) { processor_ = processor; }
    CWaveTableProcessor* getProcessor() const { return processor_; }

    // Pixels from the view's left edge, 0 .. width - 1.
    int32_t getHandle() const { return handle_; }
    bool isDragging() const { return dragging_; }
    bool isHovering() const { return hover_ == 0; }
    Ostra::IPluginParameter* getParameter() const { return parameter_; }

private:
    void handleFromParameter();
    bool nearHandle(const CPoint& where, const CButtonState& buttons);
    void bindParameter(int32_t index);

    CQuorvel* core_ = nullptr;
    int32_t oscIndex_ = 0;
    CWaveTableProcessor* processor_ = nullptr;
    int32_t handle_ = 0;
    bool dragging_ = false;
    int32_t pressState_ = -1;
    int32_t hover_ = -1;
    Ostra::IPluginParameter* parameter_ = nullptr;
};

}  // namespace Merra
