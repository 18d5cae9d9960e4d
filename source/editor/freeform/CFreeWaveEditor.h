#pragma once

#include <cstdint>
#include <memory>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CView.h"

class CQuorvel;
class CWaveTableProcessor;

namespace Merra {

class CFilterSectionController;

// The drawing surface of the freeform wave: one 2048-sample cycle, drawn freehand with the left
// button or as a straight line with the right one (previewed while dragging, applied at the
// release). Every change goes to the oscillator's table processor at once; each gesture is one
// undo step. The buffer is a working copy, loaded when the editor is pointed at a processor.
// GUI thread.
class CFreeWaveEditor : public CView {
public:
    static constexpr int32_t kLength = 2048;
    // A pointer this close to the centre line writes the centre value.
    static constexpr int32_t kCentreSnapPixels = 3;
    static constexpr const char* kUndoText = "Freeform Shape Edit";
    // The oscillator parameters whose change re-renders the wave: smoothing A, B, split, edge.
    static constexpr int32_t kRenderParameters[] = {136, 137, 138, 118, 119};

    CFreeWaveEditor(const CRect& size, CFrame* frame, CQuorvel* core);
    CFreeWaveEditor(const CFreeWaveEditor&) = delete;
    CFreeWaveEditor& operator=(const CFreeWaveEditor&) = delete;
    ~CFreeWaveEditor() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    const char* getClassName() const override { return "CFreeWaveEditor"; }

    void setOscillator(int32_t index) { oscIndex_ = index; }
    int32_t getOscillator() const { return oscIndex_; }
    // Loads the processor's freeform wave into the working copy; null leaves the editor unusable.
    void setProcessor(CWaveTableProcessor* processor);
    CWaveTableProcessor* getProcessor() const { return processor_; }
    // Not owned; its handle is drawn as the split line.
    void setSplitController(CFilterSectionController* controller) { splitController_ = controller; }

    const float* getSamples() const { return samples_.get(); }
    bool isLineMode() const { return lineMode_; }
    bool isDrawing() const { return drawing_; }
    const CRect& getInnerRect() const { return inner_; }
    // The pixel mapping of the inner rectangle: index 0..2047 and value -1..+1 (up is positive).
    int32_t indexAt(double x) const;
    float valueAt(double y) const;

private:
    // A straight line of samples from q's index and value to p's, both ends included.
    void drawSegment(const CPoint& p, const CPoint& q);
    void writeToProcessor();

    CQuorvel* core_ = nullptr;
    int32_t oscIndex_ = 0;
    CRect inner_;
    CWaveTableProcessor* processor_ = nullptr;
    std::unique_ptr<float[]> samples_;
    CPoint pressPoint_;
    CPoint lastPoint_;
    bool lineMode_ = false;
    bool drawing_ = false;
    bool editOpen_ = false;
    CFilterSectionController* splitController_ = nullptr;
    CColor lineColour_{255, 255, 255, 255};
    CColor fillColour_{255, 255, 255, 255};
    int32_t lineWidth_ = 0;
};

}  // namespace Merra
