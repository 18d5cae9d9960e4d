#pragma once

#include <cstdint>

#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CView.h"
#include "source/editor/fx/CFXGenericEditor.h"

class CFXMBLimiter;

namespace Merra {

class CMBDisplay;

// One band's gain-reduction bar: it hangs from the top edge and grows down with the band's
// reduction, the whole inner height at 48 dB or more. It reads the band's gain at every paint
// and asks for one at an idle pass only when the gain moved. GUI thread; the audio thread
// writes the gain (a relaxed atomic).
class CMiniGR : public CView {
public:
    static constexpr float kRangeDb = 48.0f;

    // Both styles opaque white, no gain.
    explicit CMiniGR(const CRect& size);

    // Null shows no bar.
    void setBandGain(const float* gain) { gain_ = gain; }
    const float* getBandGain() const { return gain_; }
    void setStyles(const CSkinFile::frame_style_t& background, const CSkinFile::frame_style_t& bar);
    const CSkinFile::frame_style_t& getBackgroundStyle() const { return background_; }
    const CSkinFile::frame_style_t& getBarStyle() const { return bar_; }

    void draw(CDrawContext* context) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

    // The share 0..1 of the inner height a linear gain fills: 0 at 1 (and above), 1 at 48 dB of
    // reduction and below (a gain of 0 too).
    static float reductionShare(float gain);

private:
    float readGain() const;

    const float* gain_ = nullptr;
    CSkinFile::frame_style_t background_;
    CSkinFile::frame_style_t bar_;
    float drawnGain_ = 1.0f;
};

// The multiband limiter's editor: the band display, one reduction meter per band, and a dial
// with its value box for each band's threshold, release and post gain and for the mix.
class CFXMBLimiterEditor : public CFXGenericEditor {
public:
    static constexpr int kNumMeters = 3;

    explicit CFXMBLimiterEditor(CFXMBLimiter* effect);
    CFXMBLimiterEditor(const CFXMBLimiterEditor& other) = default;

    void applySkinLayout() override;
    bool removeAll(bool withForget = true) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXMBLimiterEditor"; }
    CView* newCopy() const override { return new CFXMBLimiterEditor(*this); }

    CMiniGR* getMeter(int32_t band) const { return band >= 0 && band < kNumMeters ? meters_[band] : nullptr; }
    CMBDisplay* getBandDisplay() const { return display_; }

private:
    void build();

    CFXMBLimiter* limiter_;
    CMiniGR* meters_[kNumMeters] = {};  // children of the editor
    CMBDisplay* display_ = nullptr;     // a child of the editor
};

}  // namespace Merra
