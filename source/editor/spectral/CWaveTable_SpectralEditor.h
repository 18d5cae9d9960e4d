#pragma once

#include <atomic>
#include <cstdint>

#include "lib/Merra_CView.h"
#include "source/editor/spectral/CSpectrumUndo.h"
#include "source/engine/ReadoutReaders.h"

class CQuorvel;
class CTableManipulator;

namespace Merra {

// The free view of the spectral filter: the filter of the shown oscillator as a filled curve over
// harmonics 1..513 (cubic column map, low harmonics wide), the spectrum a voice plays behind it;
// the mouse paints the curve, Alt with the left button draws a straight line. Every gesture that
// changes the filter is one undo step. GUI thread.
class CWaveTable_SpectralEditor : public CView, public CSpectrumUndo {
public:
    static constexpr double kLabelStrip = 18.0;
    static constexpr double kBottomStrip = 10.0;

    CWaveTable_SpectralEditor(const CRect& size, CFrame* frame, CQuorvel* core, int32_t oscillator);
    ~CWaveTable_SpectralEditor() override;

    void draw(CDrawContext* context) override;
    // On the editor's idle pass the voice spectrum is read again; a change repaints.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    void onSizeChanged() override;
    bool removed(CView* parent) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    CView* newCopy() const override;
    const char* getClassName() const override { return "CWaveTable_SpectralEditor"; }

    void setOscillator(int32_t oscillator);
    // New random gains 0..1 for harmonics 0..512, no undo step; the tick count seeds it.
    void randomize();
    void randomize(uint32_t seed);
    // The hint for the mouse at the point: the gain under it, or the one a stroke would set.
    void updateHint(const CPoint& where, bool valueUnderMouse);

    int32_t getOscillator() const { return oscillator_; }
    const CRect& getDisplayRect() const { return display_; }
    const float* getGains() const { return gains_; }
    // The display's pixel column of a point's x.
    int32_t columnOf(double x) const;
    // Of a y in the display, with the 0 dB snap unless snap is off.
    double gainOfY(double y, bool snap) const;
    double yOfGain(double gain) const;

private:
    // The shown voice's row, or the display copy's row 0 when none sounds; false when busy.
    bool readVoiceSpectrumBesideTheScope(float* voice);
    void readSpectra();
    void applyStroke(CPoint a, CPoint b, bool snap);
    void writeWorking();
    // Bins first..last of a column: the harmonics its pixels show, at least one.
    void columnBins(int32_t column, int32_t& first, int32_t& last) const;
    double curveHeight(const float* values, int32_t column) const;

    CQuorvel* core_;
    // The newest voice of the oscillator shown.
    ReadoutReader voiceReader_;
    int32_t oscillator_ = 0;
    CRect display_;
    float gains_[spectral::kFilterSize];
    float voice_[spectral::kFilterSize];
    CTableManipulator* displayCopy_ = nullptr;
    int32_t voiceRow_ = 0;
    bool dragging_ = false;
    bool lineMode_ = false;
    CPoint start_;
    CPoint last_;
    CPoint mouse_;
    std::atomic<bool> busy_{false};
};

}  // namespace Merra
