#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CTimerObject.h"
#include "lib/Merra_HiddenMemo.h"
#include "source/editor/granular/CGranularRangeView.h"
#include "source/editor/sample/CSampleRenderer.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"
#include "source/engine/oscillator/GranularDisplayValues.h"
#include "source/engine/ReadoutReaders.h"

class CQuorvel;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CCustomOptionMenu;
class CMenuItem;
class CScrollViewScrollbar;

// What the view draws of one running grain, copied by the refresh tick.
struct GrainDot {
    double position = 0.0;  // frames
    int32_t length = 0;     // frames
    double age = 0.0;       // frames
    float pitch = 0.0f;     // semitones
    float shape = 0.0f;     // the grain's window at its age, 0..1
};

// The sample of the shown granular oscillator: waveform, millisecond ruler or numbered loop
// grid, the grain window at the position parameter and at the newest voice, the running grains
// as dots and the granular range with its handles. Clicks and drags set the grain position,
// the wheel zooms around the pointer (with shift it scrolls), a right drag or shift with left
// pans, audio files dropped load a new sample, modulation sources dropped modulate the
// position, and the context menu converts the oscillator's own sample file into a granular file
// of the library. Zoom and scroll are kept per oscillator for the editor's lifetime. GUI thread,
// except onTimer (the timer thread), which copies the grains from the render's readouts while
// the host renders, else from the oscillator under locks it only tries.
class CGranularSampleZoomView
    : public CModResponderViewTemplate<CControl, IModDragNDropResponderMulti, 0>,
      public CTimerObject,
      public CControlListener,
      public CGranularRangeView {
public:
    static constexpr int32_t kOscillators = 8;
    static constexpr int32_t kMaxGrains = 256;
    static constexpr float kMinZoom = 0.0001f;
    static constexpr float kFramesPerMs = 44.1f;
    static constexpr int32_t kRefreshMs = 15;
    static constexpr int32_t kZoomTag = 0x5A4F4F4D;  // 'ZOOM'
    static constexpr int32_t kImportToLibraryTag = 0x6C696269;  // 'libi'

    CGranularSampleZoomView(const CRect& size, CFrame* frame, CQuorvel* core);
    // A member-wise copy; the copy has its own renderer and menu, and no timer.
    CGranularSampleZoomView(const CGranularSampleZoomView& other);
    CGranularSampleZoomView& operator=(const CGranularSampleZoomView&) = delete;
    ~CGranularSampleZoomView() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    bool removed(CView* parent) override;
    // The drawing area follows.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CGranularSampleZoomView(*this); }
    const char* getClassName() const override { return "CGranularSampleZoomView"; }
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    // The tooltip binding must not end this view's own listening to its parameters.
    void setParameter(Ostra::IPluginParameter* parameter) override;

    virtual void setScrollPosition(CControl* scrollbar, float value);
    void valueChanged(CControl* control) override;
    void getSampleRect(CRect& rect) const override;
    void onTimer(int32_t elapsedMs) override;

    // Moves the parameters and listening to the oscillator and reads its sample.
    void setOscillator(int32_t index);
    // Under the frame lock: lengths, renderer data, modulation handler and scrollbar.
    void readSample();
    void setScrollbar(CScrollViewScrollbar* bar);

    // Writes "<title>.grnlr" into the target folder; false when nothing was written.
    bool convertToGranularFile(const std::string& source, const std::string& folder);
    void zoomAt(float step, const CPoint& where);
    void drawGrainWindow(CDrawContext* context, float position, const CColor& colour, bool followLoop);

    int32_t getOscillatorIndex() const { return oscIndex; }
    float getZoom() const { return zoom[size_t(currentOsc())]; }
    float getScroll() const { return scroll[size_t(currentOsc())]; }
    const CRect& getInnerRect() const { return innerRect; }
    float getSampleLengthMs() const { return sampleLengthMs; }
    float getVisibleStartMs() const { return visibleStartMs; }
    float getVoiceWindowPosition() const { return voiceWindowPosition; }
    int32_t getGrainCount() const { return int32_t(shownGrains.size()); }
    const std::vector<std::string>& getLibraryFolders() const { return libraryFolders; }
    const std::string& getSamplePath() const { return samplePath; }
    CCustomOptionMenu* getContextMenu() const { return contextMenu; }
    CSampleRenderer* getRenderer() const { return sampleRenderer.get(); }
    // The time (ms) at the view's x; the inverse of the drawing's geometry.
    double timeAtX(double x) const;
    double xOfTime(double ms) const;
    // Whether the last ruler draw found a step (false in a view too narrow for any).
    int32_t getRulerStepMs() const { return rulerStep; }
    Ostra::IPluginParameter* getPositionParameter() const { return positionParameter; }

    CColor scopeColor{255, 255, 255, 255};
    CColor grainColor{255, 255, 255, 255};

private:
    int32_t currentOsc() const { return oscIndex >= 0 && oscIndex < kOscillators ? oscIndex : 0; }
    double visibleLength() const;
    double scrollPixels() const;
    void drawLoopGrid(CDrawContext* context);
    void drawRuler(CDrawContext* context);
    void drawGrains(CDrawContext* context);
    void handle_context(const CPoint& where);
    void onContextMenu(CMenuItem* item);
    void listenTo(bool on);
    void refreshGrains();
    bool readGrains(GranularDisplayValues& values);
    static void showGrains(const GranularDisplayValues& values, std::vector<GrainDot>& out, float& window);

    CQuorvel* core_ = nullptr;
    int32_t oscIndex = 0;
    ReadoutReader grainReader_;
    int32_t previousOscIndex = 0;
    Ostra::IPluginParameter* positionParameter = nullptr;
    Ostra::IPluginParameter* grainSizeParameter = nullptr;
    int32_t grainSizeMs = 1;
    int32_t sampleFrames = 0;
    float sampleLengthMs = 100.0f;
    float displayLengthMs = 100.0f;
    std::array<float, kOscillators> zoom{};
    std::array<float, kOscillators> scroll{};
    float visibleStartMs = 0.0f;
    CRect innerRect;
    std::unique_ptr<CSampleRenderer> sampleRenderer;
    CScrollViewScrollbar* scrollbar = nullptr;  // not owned
    // The grains the draw shows, published by the tick under the frame lock.
    std::vector<GrainDot> shownGrains;
    std::vector<GrainDot> tickGrains;  // the tick's own buffer
    // What the tick reads of the grains, under the frame lock (too large for the timer's stack).
    std::unique_ptr<GranularDisplayValues> tickValues;
    float voiceWindowPosition = 0.0f;
    bool positionDragging = false;
    CPoint panAnchor;
    bool zoomDragArmed = false;
    CPoint zoomDragLast;
    CPoint zoomAnchor;
    std::string samplePath;
    std::vector<std::string> libraryFolders;
    CCustomOptionMenu* contextMenu = nullptr;  // owned; its pop-up lives in the frame
    int32_t rulerStep = 0;
    bool timerRegistered = false;
    // The timer's last finding that the view is hidden, until the view tree changes.
    HiddenMemo hidden_;
};

}  // namespace Merra
