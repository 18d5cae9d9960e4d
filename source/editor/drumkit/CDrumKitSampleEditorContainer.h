#pragma once

// The drum sample editor: an overlay page over the "EDITOR" tab that edits one slot of the drum
// kit: its sample with start and end markers, its amplitude envelope drawn over the waveform,
// seven dials, the start, end and gain fields and the mono/poly voice mode. GUI thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CTextLabel.h"
#include "source/editor/CEditorOverlay.h"
#include "source/editor/widgets/CNPointEnvelopeDisplay.h"
#include "source/editor/widgets/Merra_TextEditModable.h"

class CQuorvel;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CDrumKitSampleEditorContainer;
class CModableKnob;
class CWaveRenderer;

// The page's geometry and colours, read once per construction.
struct DrumSampleEditorLayout {
    CRect container_pos;
    std::string container_bitmap_path;
    CRect title_pos;
    CRect display_pos;
    int32_t inset_y = 0;
    int32_t inset_y2 = 0;
    CColor scope_color;
    CSkinFile::dialinfo_item_t dial_volume, dial_pitch, dial_pan, dial_spike, dial_delay, dial_lpf, dial_hpf;
    CSkinFile::textbox_item_t mode_val, gain_val, start_val, end_val;
    CSkinFile::textbox_item_t mode_lbl, gain_lbl, start_lbl, end_lbl;
    CSkinFile::label_item_t labels;
};
// Reads the page's keys from the current skin into the one static record and returns it.
const DrumSampleEditorLayout& readDrumSampleEditorLayout();

enum DrumSampleMarker : int32_t { kDrumMarkerNone = 0, kDrumMarkerStart = 1, kDrumMarkerEnd = 2 };

// The slot's waveform with its start and end markers, which the mouse drags; the delay shifts
// the waveform (positive) or shows where the sample starts before the hit (negative, green).
class CDrumKitSampleDisplay : public CView {
public:
    static constexpr double kLabelWidth = 35.0;
    static constexpr double kLabelHeight = 13.0;
    static constexpr int32_t kParamPitch = 0, kParamDelay = 4, kParamStart = 7, kParamEnd = 8;

    CDrumKitSampleDisplay(const CRect& size, CFrame* frame, CQuorvel* core, CDrumKitSampleEditorContainer* page,
                          int32_t insetTop, int32_t insetBottom, const CColor& scopeColour);
    ~CDrumKitSampleDisplay() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool removed(CView* parent) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    const char* getClassName() const override { return "CDrumKitSampleDisplay"; }

    // Binds the slot's sample and its start, end, pitch and delay parameters.
    void setSlot(int32_t slot);

    // Marker x positions in the view's parent's coordinates, as drawn.
    double startX() const;
    double endX() const;
    // The marker under a point: start wins where both apply.
    int32_t hitTest(const CPoint& where) const;

    int32_t getSlot() const { return slot_; }
    double getStart() const { return start_; }
    double getEnd() const { return end_; }
    double getDelay() const { return delay_; }
    double getPitch() const { return pitch_; }
    int32_t getFrames() const { return frames_; }
    int32_t getGrabbed() const { return grabbed_; }
    int32_t getHighlighted() const { return highlighted_; }
    CWaveRenderer* getRenderer() const { return renderer_.get(); }
    const CRect& getWaveRect() const { return waveRect_; }

private:
    void readSample();
    void unbind();
    void setMarker(int32_t marker, double value);

    CQuorvel* core_;
    CDrumKitSampleEditorContainer* page_;
    std::unique_ptr<CWaveRenderer> renderer_;
    int32_t slot_ = 0;
    Ostra::IPluginParameter* startParam_ = nullptr;
    Ostra::IPluginParameter* endParam_ = nullptr;
    Ostra::IPluginParameter* delayParam_ = nullptr;
    Ostra::IPluginParameter* pitchParam_ = nullptr;
    double start_ = 0.0;
    double end_ = 0.0;
    double delay_ = 0.0;
    double pitch_ = 1.0;
    int32_t frames_ = 0;
    int32_t grabbed_ = kDrumMarkerNone;
    int32_t highlighted_ = kDrumMarkerNone;
    CRect startLabel_{0, 0, kLabelWidth, kLabelHeight};
    CRect endLabel_{0, 0, kLabelWidth, kLabelHeight};
    CRect waveRect_;
};

// The slot's amplitude envelope over the waveform; never zoomed in time.
class CDKEnvelopeDisplay : public CNPointEnvelopeDisplay {
public:
    using CNPointEnvelopeDisplay::CNPointEnvelopeDisplay;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CDKEnvelopeDisplay(*this); }
    const char* getClassName() const override { return "CDKEnvelopeDisplay"; }
    void setTimeZoom(float zoom) override;
};

// A value field framed by corner brackets in the display colour.
class CDisplayTextEdit : public Merra_TextEditModable {
public:
    using Merra_TextEditModable::Merra_TextEditModable;
    void draw(CDrawContext* context) override;
};

// The gain field: whole half units of its plain range, truncated towards the lower step.
class CDKGainEdit : public CDisplayTextEdit {
public:
    using CDisplayTextEdit::CDisplayTextEdit;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CDKGainEdit(*this); }
    const char* getClassName() const override { return "CDKGainEdit"; }
    float bounceValue() override;
};

// An option menu framed like the value fields.
class CDisplayOptionMenu : public CCustomOptionMenu {
public:
    using CCustomOptionMenu::CCustomOptionMenu;
    void draw(CDrawContext* context) override;
};

class CDisplayTextLabel : public CTextLabel {
public:
    using CTextLabel::CTextLabel;
};

class CDrumKitSampleEditorContainer : public CEditorOverlay, public CControlListener {
public:
    static constexpr const char* kDropExtensions = "wav|aiff|aif";
    static constexpr int32_t kNumSlotParameters = 10;
    static constexpr int32_t kParamGain = 9;

    // One control that shows a slot parameter: a modulation knob or a plain control.
    struct BoundControl {
        CModableKnob* knob = nullptr;
        CControl* control = nullptr;
        int32_t index = 0;
    };

    CDrumKitSampleEditorContainer(const CRect& size, CFrame* frame, CQuorvel* core);
    CDrumKitSampleEditorContainer(const CDrumKitSampleEditorContainer& other) = default;
    ~CDrumKitSampleEditorContainer() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CDrumKitSampleEditorContainer(*this); }
    const char* getClassName() const override { return "CDrumKitSampleEditorContainer"; }
    void valueChanged(CControl* control) override;

    // Shows another slot: every control rebinds, the menu, envelope, waveform and title follow.
    void setDrumSlot(int32_t slot);

    int32_t getSlot() const { return slot_; }
    CQuorvel* getCore() const { return core_; }
    CDisplayOptionMenu* getVoiceModeMenu() const { return voiceMode_; }
    CDKEnvelopeDisplay* getEnvelopeDisplay() const { return envelope_; }
    CDrumKitSampleDisplay* getSampleDisplay() const { return display_; }
    const std::vector<BoundControl>& getBoundControls() const { return bound_; }
    // The control bound to a slot parameter index, or null.
    CControl* getControlFor(int32_t index) const;
    const char* getTitle() const;

private:
    Ostra::IPluginParameter* slotParameter(int32_t slot, int32_t index) const;

    int32_t slot_ = 0;
    CQuorvel* core_;
    CDisplayOptionMenu* voiceMode_ = nullptr;
    CDKEnvelopeDisplay* envelope_ = nullptr;
    CDrumKitSampleDisplay* display_ = nullptr;
    std::vector<BoundControl> bound_;
};

}  // namespace Merra

// Builds the drum sample editor page on "editor.drumsample.container.pos"; null when it cannot be
// made. The caller adds it.
Merra::CDrumKitSampleEditorContainer* CreateDrumKitSampleEditor(CQuorvel* core, Merra::CViewContainer* container);
