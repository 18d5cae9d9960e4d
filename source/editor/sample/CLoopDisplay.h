#pragma once

// The waveform area of the oscillator sample editor's pages: the sample (the whole stack on the
// main page, one layer on a layer page) over a zoomable, scrollable time axis in milliseconds,
// the sample start with its modulated copy and random range, the pre-delay, the play position
// and, for a sample with loop data, the loop box: loop switch, mode, start and end, cross-fade
// curve and length and the root key. The start marker drags the start parameter; the loop
// markers and value boxes edit the zone that plays note 60 and hand it to the playing voices.
// Zoom and scroll are kept per oscillator. GUI thread.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CValueDragger.h"
#include "lib/Merra_CView.h"
#include "source/editor/sample/CSampleRenderer.h"

class CMultiSample;
class CQuorvel;
struct sample_zone_t;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CCustomOptionMenu;
class CMidiKeySelector;
class CScrollViewScrollbar;
class IModControl;

class CLoopDisplay : public CView, public CControlListener {
public:
    static constexpr int32_t kOscillators = 8;
    static constexpr int32_t kLayers = 4;
    static constexpr float kMinZoom = 0.0001f;
    static constexpr float kZoomStep = 0.9f;
    static constexpr int32_t kScrollbarTag = 0x73626172;  // 'sbar'
    // Parameter numbers of the oscillator.
    static constexpr int32_t kStartIndex = 75, kDelayIndex = 76, kRandomIndex = 77;
    static constexpr int32_t kLayerRandomSwitch = 101, kLayerStartSwitch = 105, kLayerDelaySwitch = 109;
    enum Marker : int32_t { kNoMarker = -1, kSampleStart = 0, kLoopStart = 1, kLoopEnd = 2 };
    enum DragMode : int32_t { kNoDrag = 0, kDragLoopStart, kDragLoopEnd, kDragCurve, kDragLength };
    enum LoopMode : int32_t { kForward = 0, kReverse = 1, kPingPong = 2, kXFade = 3 };

    // The int is not used (the pages pass 0); the scroll bar is not owned.
    CLoopDisplay(const CRect& size, CFrame* frame, CQuorvel* core, int32_t unused, CScrollViewScrollbar* scrollbar);
    // A copy with its own renderer, menu, selector and modulation controls; it holds no samples
    // until it is pointed at an oscillator.
    CLoopDisplay(const CLoopDisplay& other);
    CLoopDisplay& operator=(const CLoopDisplay&) = delete;
    ~CLoopDisplay() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    bool removed(CView* parent) override;
    bool attached(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CLoopDisplay(*this); }
    const char* getClassName() const override { return "CLoopDisplay"; }
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    void valueChanged(CControl* control) override;

    // Layer -1 is the whole stack (the main page).
    void setOscillator(int32_t oscillator, int32_t layer);
    void reload();
    void setScrollPosition(float value);

    // ---- what the display shows, for its page and checks ----
    int32_t getOscillator() const { return oscillator_; }
    int32_t getLayer() const { return layer_; }
    float getZoom() const { return zoom_[size_t(osc())]; }
    float getScrollPosition() const { return scroll_[size_t(osc())]; }
    float getViewOffset() const { return viewOffset_; }
    float getSampleLength() const { return sampleLength_; }
    float getDisplayedLength() const { return displayedLength_; }
    float getSampleStart() const { return sampleStart_; }
    float getPlayPosition() const { return playPosition_; }
    bool hasLoopSettings() const { return loopSettings_; }
    bool isLoopOn() const { return loopOn_; }
    int32_t getLoopMode() const { return loopMode_; }
    double getLoopStartFraction() const { return loopStart_; }
    double getLoopEndFraction() const { return loopEnd_; }
    float getCrossfadeCurve() const { return crossfadeCurve_; }
    float getCrossfadeLength() const { return crossfadeLength_; }
    int32_t getRootKey() const { return rootKey_; }
    int32_t getHoverMarker() const { return hover_; }
    int32_t getHeldCount() const;
    // The texts the loop box shows.
    const char* getLoopModeText() const;
    std::string getCrossfadeCurveText() const;
    std::string getCrossfadeLengthText() const;
    const char* getLoopStartText() const { return loopStartText_; }
    const char* getLoopEndText() const { return loopEndText_; }
    CSampleRenderer* getRenderer() const { return renderer_.get(); }
    CCustomOptionMenu* getLoopModeMenu() const { return modeMenu_; }
    CMidiKeySelector* getRootKeySelector() const { return rootSelector_; }
    CScrollViewScrollbar* getScrollbar() const { return scrollbar_; }
    // The waveform rectangle of the last draw (the view's own, less the loop row).
    CRect getWaveformRect() const;
    // Box rectangles in the parent's coordinates, as drawn and hit.
    CRect boxRect(const CRect& skinRect) const;
    // The time axis: ms to x and back, in the parent's coordinates.
    double xOfTime(double ms) const;
    double timeAtX(double x) const;
    // Where the random range's fade ends, in x.
    double randomFadeEnd(double start, double random) const;

private:
    int32_t osc() const { return oscillator_ >= 0 && oscillator_ < kOscillators ? oscillator_ : 0; }
    float preDelayMs() const;
    float span() const { return getZoom() * displayedLength_; }
    void bindParameters();
    void listen(bool on);
    void releaseHeld();
    void readLoopData();
    void clearLoopData();
    void setLoopFraction(bool end, double fraction);
    void writeZone();
    void zoomStep(float distance, const CPoint& where);
    int32_t markerAt(const CPoint& where) const;
    bool hitsMarker(const CPoint& where, double x) const;
    void updateScrollbar();
    void chooseLoopMode(int32_t mode);
    void drawMarker(CDrawContext* context, double ms, int32_t kind);
    void drawRandomRange(CDrawContext* context, double start, double random, float alpha);
    void drawHoverLabel(CDrawContext* context);
    void drawLoopBox(CDrawContext* context);
    void drawCrossfade(CDrawContext* context);
    void makeOwnedParts();

    CScrollViewScrollbar* scrollbar_ = nullptr;
    std::unique_ptr<CSampleRenderer> renderer_;
    CQuorvel* core_ = nullptr;
    Ostra::IPluginParameter* parameters_[6] = {};
    float delay_ = 0.0f;
    bool startEnabled_ = true;
    bool delayEnabled_ = true;
    CRect waveform_;
    CPoint pressPoint_;
    CPoint lastPoint_;
    int32_t oscillator_ = 0;
    int32_t layer_ = -1;
    int32_t target_ = kNoMarker;
    int32_t hover_ = kNoMarker;
    float sampleLength_ = 100.0f;
    float displayedLength_ = 100.0f;
    float sampleRate_ = 44100.0f;
    std::array<float, kOscillators> zoom_{};
    std::array<float, kOscillators> scroll_{};
    float viewOffset_ = 0.0f;
    float playPosition_ = -1.0f;
    float sampleStart_ = 0.0f;
    float random_ = 0.0f;
    float loopStartMs_ = 0.0f;
    float loopEndMs_ = 0.0f;
    bool pan_ = false;
    bool shiftZoom_ = false;
    IModControl* startMod_ = nullptr;   // owned
    IModControl* randomMod_ = nullptr;  // owned
    CMultiSample* held_[kLayers] = {};
    sample_zone_t* zone_ = nullptr;
    // Loop data of the shown zone.
    bool loopSettings_ = false;
    bool loopOn_ = false;
    double loopStart_ = 0.0;
    double loopEnd_ = 1.0;
    int32_t loopMode_ = 0;
    float crossfadeCurve_ = 0.5f;
    float crossfadeLength_ = 0.0f;
    int32_t loopStartIndex_ = 0;
    int32_t loopEndIndex_ = 0;
    char loopStartText_[64] = {};
    char loopEndText_[64] = {};
    float zoneRate_ = 44100.0f;
    int32_t zoneFrames_ = 0;
    int32_t rootKey_ = 60;
    int32_t dragMode_ = kNoDrag;
    CValueDragger dragger_;
    CCustomOptionMenu* modeMenu_ = nullptr;        // owned
    CMidiKeySelector* rootSelector_ = nullptr;     // owned, drawn by the display
};

}  // namespace Merra
