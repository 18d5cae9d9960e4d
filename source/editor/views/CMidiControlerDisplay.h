#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_CView.h"
#include "lib/Merra_DrawingHelpers.h"
#include "source/engine/IQuorvelMidiListener.h"

class CMidi2ParameterHandler;
class CQuorvel;
class CQuorvelParam;

namespace Merra {

class CControl;
class CMidiDragContainer;
class IMidiDropShapeDraw;

// MIDI learn: shows the last controller that reached the instrument ("CC74") and lets the user
// drag it onto a knob, which then follows that controller. The core's MIDI path only drops the
// controller number into a mailbox; the GUI thread takes it at the editor's idle pass or the
// next draw, changes the text and starts the slide. Registered with the core for its life.
class CMidiControlerDisplay : public CView, public IQuorvelMidiListener {
public:
    static constexpr uint8_t kNoController = 255;
    static constexpr int32_t kSlideMs = 200;
    static constexpr int32_t kSlideSteps = 65535;
    static constexpr double kDragDistance = 5.0;
    static constexpr uint8_t kBackgroundAlpha = 160;
    static constexpr double kIconOffset = 50.0;
    static constexpr float kIconSize = 30.0f;
    static constexpr int32_t kOutlineLayer = 20;

    // Reads the prefix's ".pos", ".bitmap_path" and ".font".
    CMidiControlerDisplay(const char* skinPrefix, CFrame* frame, CQuorvel* core);
    ~CMidiControlerDisplay() override;
    CMidiControlerDisplay(const CMidiControlerDisplay&) = delete;
    CMidiControlerDisplay& operator=(const CMidiControlerDisplay&) = delete;

    // The core's MIDI path: keeps a control change's number for the GUI thread, nothing else.
    void onMidiEvent(const Ostra::MidiRecord& record) override;

    // "Notify:kOnEditorIdle" takes the mailbox; every message then goes on as a view's does.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;

    // The drop's two assignments: at once when the parameter has no controller yet, otherwise
    // after the user confirms the warning. Each change tells the view tree.
    void assign_qrv_param(CQuorvelParam* parameter, uint8_t controllerNumber);
    void assign_plugin_param(Ostra::IPluginParameter* parameter, uint8_t controllerNumber);

    // GUI thread: applies a controller the MIDI path left since the last call.
    void takeMidiMailbox();

    // The slide's ease: (1 - cos(pi x p)) / 2 from a table built once, p clamped to 0..1.
    static float slideEase(float progress);

    bool pressed = false;
    CPoint pressPoint;
    CMidiDragContainer* drag = nullptr;
    CQuorvel* core;
    text_style_t textStyle;
    std::string text = "none";
    std::string previousText;
    uint8_t controller = kNoController;
    CAnimationTimer slideTimer;
    bool showTarget = false;
    CRect targetCircle;
    CRect targetRect;
    CMidi2ParameterHandler* midiMap = nullptr;
    IMidiDropShapeDraw* shapeTarget = nullptr;

private:
    // The control at a frame point that takes the assignment, or null; sets shapeTarget.
    CControl* findTarget(const CPoint& where);
    void followDrag(const CPoint& where);
    void drawLine(CDrawContext* context, const CRect& rect, const char* line);
    // The area the outline covers, joined with the display's, for the frame to repaint.
    void invalidateTarget();
    void notifyAssignmentChanged();
    // Applies at once when not assigned; otherwise asks first and applies on OK.
    void assignAfterWarning(bool assigned, std::function<void(CMidi2ParameterHandler&)> apply);

    std::atomic<int32_t> mailbox_{-1};
};

}  // namespace Merra
