#pragma once

// The master equaliser's graphic display: the summed response of its bands over a logarithmic
// frequency axis, the response with the effect's modulation applied (the ghost curve), a
// frequency and decibel grid, and one handle with a Q ring per band, edited with the mouse.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "Controls/Merra_EQPlot.h"
#include "framework/ParameterProperty.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_ObjectConstructorInfoBase.h"
#include "lib/Merra_CSkinFile.h"

namespace Merra {

class CCustomOptionMenu;
class CMenuItem;

// Threads: drawing, the mouse and the menu run on the GUI thread. Parameter notifications may
// arrive on any thread (host automation, preset loads): off the GUI thread they only mark the
// band's parameter pending, and the GUI thread takes the value in at its next idle pass or draw.
class CEQDisplay : public CControl, public Ostra::ParameterChangeListener {
public:
    // The band number labels run from 1 to 9.
    static constexpr int32_t kMaxBands = 9;

    enum BandType : int32_t { kPeak = 0, kLowShelf = 1, kHighShelf = 2, kLowPass = 3, kHighPass = 4 };
    enum HoverKind : int32_t { kHoverNone = 0, kHoverRing = 1, kHoverHandle = 2 };
    enum DragMode : uint8_t { kDragMove = 0, kDragQ = 1 };

    // The axis: u(f) is the logarithm of f / 10 to base 1.02; 16 Hz and 22,050 Hz span the view.
    static constexpr float kLn102 = 0.0198026095f;
    static constexpr float kAxisBottom = 23.734428f;  // u(16)
    static constexpr float kAxisTop = 388.76105f;     // u(22,050)
    static constexpr float kLowestFrequency = 16.0f;
    static constexpr float kHighestFrequency = 22050.0f;

    // One band: its five parameters (the type required, the others may be null) and the
    // effect's modulation records (two floats each) of frequency, gain, Q and type.
    struct band_t {
        Ostra::ParameterProperty* frequency = nullptr;
        Ostra::ParameterProperty* gain = nullptr;
        Ostra::ParameterProperty* q = nullptr;
        Ostra::ParameterProperty* type = nullptr;
        Ostra::ParameterProperty* enable = nullptr;
        uint8_t typeSelectable = 1;
        const float* frequencyModulation = nullptr;
        const float* gainModulation = nullptr;
        const float* qModulation = nullptr;
        const float* typeModulation = nullptr;  // kept, never read
    };

    class CInfo : public Merra_ObjectConstructorInfoBase {
    public:
        void* build() override;
        CRect rect;
        CFrame* frame = nullptr;                       // may be null: setFrame brings it later
        Ostra::ParameterProperty* readout = nullptr;  // receives the hover readout; may be null
        int32_t bandCount = 0;
        std::array<band_t, kMaxBands> bands{};
    };

    explicit CEQDisplay(const CInfo& info);
    // Copies fields, bands and plots, with a menu of its own; not a listener of the bands.
    CEQDisplay(const CEQDisplay& other);
    ~CEQDisplay() override;
    CEQDisplay& operator=(const CEQDisplay&) = delete;

    // Reads the look under the key prefix; missing colours are opaque white, numbers 0.
    void applySkin(const char* key);

    void draw(CDrawContext* context) override;
    void parameterChanged(Ostra::ParameterProperty* parameter) override;
    void setFrame(CFrame* frame) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    // Takes in the values changed off the GUI thread at the editor's idle pass.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    // Hover state and readout from a point; with any button or modifier held the hover stays.
    void updateHover(const CPoint& where, const CButtonState& buttons);

    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CEQDisplay"; }
    CView* newCopy() const override { return new CEQDisplay(*this); }

    // x of a frequency in a view of this left edge and width (not floored).
    static float frequencyOffset(float frequency, float width);

    const std::string& getSkinKey() const { return skinKey_; }
    int32_t getBandCount() const { return bandCount_; }
    const band_t* getBand(int32_t index) const
    {
        return index >= 0 && index < bandCount_ ? &bands_[size_t(index)] : nullptr;
    }
    // As the last draw laid them out.
    const CRect& getHandleRect(int32_t band) const { return handleRects_[size_t(band)]; }
    const CRect& getLabelRect(int32_t band) const { return labelRects_[size_t(band)]; }
    float getFrequency(int32_t band) const { return frequencies_[size_t(band)]; }
    float getGain(int32_t band) const { return gains_[size_t(band)]; }
    float getQValue(int32_t band) const { return qValues_[size_t(band)]; }
    const Merra_EQPlot& getValuePlot() const { return valuePlot_; }
    const Merra_EQPlot& getGhostPlot() const { return ghostPlot_; }
    CCustomOptionMenu* getMenu() const { return menu_; }
    int32_t getHoverKind() const { return hoverKind_; }
    int32_t getHoveredBand() const { return hoveredBand_; }
    int32_t getSelectedBand() const { return selectedBand_; }
    const char* getReadoutText() const { return readoutText_; }
    float getControlSize() const { return controlSize_; }
    float getControlExtent() const { return controlExtent_; }
    float getQWidth() const { return qWidth_; }
    // Parameters changed off the GUI thread and not taken in yet.
    bool hasPendingChanges() const { return pending_.load(std::memory_order_acquire) != 0; }

private:
    // Which of a band's parameters: one pending bit each.
    enum Slot : int32_t { kSlotFrequency = 0, kSlotGain, kSlotQ, kSlotType, kSlotEnable, kNumSlots };

    void listen();
    void applyParameter(int32_t band, int32_t slot);
    // GUI thread: the pending parameters' current values into the display; true when any was.
    bool applyPending();
    void clearHover();
    bool handleHit(int32_t band, const CPoint& where, float share) const;
    bool ringHit(int32_t band, const CPoint& where) const;
    void openMenu(const CPoint& where);
    void menuChosen();
    // Edits towards the host through the frame; skipped for null parameters or no frame.
    void beginEdits(Ostra::ParameterProperty* first, Ostra::ParameterProperty* second);
    void endBegunEdits();
    void reportValue(Ostra::ParameterProperty* parameter);
    void drawFrequencyGrid(CDrawContext* context, const CRect& r, int32_t height);
    void drawDecibelGrid(CDrawContext* context, const CRect& r);
    void drawHandles(CDrawContext* context, const CRect& r);
    void drawInfoBox(CDrawContext* context, const CRect& r);

    float controlSize_ = 10.0f;
    float controlExtent_ = 16.0f;
    float qWidth_ = 3.0f;
    Ostra::ParameterProperty* readout_ = nullptr;
    std::array<band_t, kMaxBands> bands_{};
    int32_t bandCount_ = 0;
    std::array<CRect, kMaxBands> handleRects_{};
    std::array<CRect, kMaxBands> labelRects_{};
    std::array<float, kMaxBands> frequencies_{};
    std::array<float, kMaxBands> gains_{};
    std::array<float, kMaxBands> qValues_{};
    char readoutText_[256] = {};

    int32_t selectedBand_ = -1;
    uint8_t dragMode_ = kDragMove;
    CPoint pressPoint_;
    int32_t pressYInt_ = 0;
    CPoint grabOffset_;
    CPoint lastPoint_;
    float startQ_ = 0.0f;
    float qStep_ = 0.0f;
    // The parameters whose begin-edit the last press sent; the release ends exactly these.
    Ostra::ParameterProperty* begun_[2] = {nullptr, nullptr};
    // Set by a press that began a move or a Q drag, until its release.
    bool dragging_ = false;

    int32_t hoverKind_ = kHoverNone;
    int32_t hoveredBand_ = -1;
    Ostra::ParameterProperty* hoverPrimary_ = nullptr;
    Ostra::ParameterProperty* hoverSecondary_ = nullptr;
    const CRect* infoAnchor_ = nullptr;
    Ostra::ParameterProperty* infoFrequency_ = nullptr;
    Ostra::ParameterProperty* infoGain_ = nullptr;
    Ostra::ParameterProperty* infoQ_ = nullptr;

    CCustomOptionMenu* menu_ = nullptr;  // owned
    Merra_EQPlot valuePlot_;
    Merra_EQPlot ghostPlot_;
    CSkinFile::font_item_t gridFont_{CColor(255, 255, 255, 255), 12.0f, 0};
    CColor gridColor_{255, 255, 255, 255};
    CColor ghostColor_{255, 255, 255, 255};
    CColor plotColor_{255, 255, 255, 255};
    CColor controlColor_{255, 255, 255, 255};
    int32_t ghostWidth_ = 0;
    int32_t plotWidth_ = 0;
    std::string skinKey_;

    // Bit kNumSlots x band + slot per pending parameter.
    std::atomic<uint64_t> pending_{0};
};

}  // namespace Merra
