#pragma once

#include <array>
#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/editor/widgets/IModControl.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"

namespace Merra {

class CBitmap;
class CVUBar;

using CVUSliderCombiBase = CModResponderViewTemplate<CControl, IModDragNDropResponderMulti, 0>;

// A mixer strip's volume fader: a stereo level meter, a dB scale beside it and a handle that
// sets a linear-gain parameter along a dB-shaped track (linear from 0 dB up to the top limit,
// a fifth power from the bottom limit up to 0 dB; the bottom is silence). A dropped modulation
// source makes the volume a modulation target; the modulated volume shows as a translucent
// second handle. All rectangles are in the parent's (the strip's) coordinates. GUI threads.
class CVUSliderCombi : public CVUSliderCombiBase, public IModControl {
public:
    static constexpr int32_t kMaxMarks = 20;
    // Within this distance of a gain of 1 a coarse drag lands on 0 dB exactly.
    static constexpr float kZeroDetent = 0.03f;
    static constexpr float kFineScale = 0.1f;

    struct mark_t {
        int32_t db = 0;
        char text[12] = {};
    };

    CVUSliderCombi(const CRect& size, CQuorvelParam* hostParameter);
    CVUSliderCombi(const CVUSliderCombi& other);
    ~CVUSliderCombi() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool removed(CView* parent) override;
    bool attached(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CVUSliderCombi(*this); }
    const char* getClassName() const override { return "CVUSliderCombi"; }
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    // Binds the control and points the drop zone at the parameter's target.
    void setParameter(Ostra::IPluginParameter* parameter) override;

    // Linear peak levels from the GUI timer: the modulation handle, then the meters. No
    // allocation.
    void setLevels(float left, float right);

    // The track's y for a dB value (limited to the fader's range), and the dB a handle height
    // h (pixels below the track's top) stands for.
    double yOfDb(float db) const;
    float dbOfHeight(float h) const;

    // ---- set by the builder
    void setTrack(float bottomDb, float topDb, int32_t zeroSpan);
    void setSliderRect(const CRect& rect) { sliderRect_ = rect; }
    void setMeters(const CRect& left, const CRect* right, CBitmap* bitmap);
    void setHandleBitmap(CBitmap* bitmap);
    void setZeroOffset(int32_t offset) { zeroOffset_ = offset; }
    void setMarks(const int32_t* values, int32_t count);
    void setScaleColor(const CColor& colour) { scaleColour_ = colour; }

    const CColor& getScaleColor() const { return scaleColour_; }
    float getGain() const { return gain_; }
    const CRect& getHandleRect() const { return handleRect_; }
    const CRect& getModHandleRect() const { return modHandleRect_; }
    const CRect& getSliderRect() const { return sliderRect_; }
    const CRect& getLeftMeterRect() const { return leftMeterRect_; }
    const CRect& getRightMeterRect() const { return rightMeterRect_; }
    CVUBar* getLeftBar() const { return leftBar_; }
    CVUBar* getRightBar() const { return rightBar_; }
    int32_t getMarkCount() const { return markCount_; }
    const mark_t& getMark(int32_t i) const { return marks_[size_t(i)]; }
    int32_t getZeroOffset() const { return zeroOffset_; }
    bool isDragging() const { return dragging_; }

private:
    void placeHandle(CRect& handle, float gain) const;
    void placeModHandle();
    void resetToDefault();
    void clearHint();

    CColor scaleColour_;
    float bottomDb_ = -90.0f;
    float topDb_ = 6.0f;
    int32_t zeroOffset_ = 9;
    int32_t zeroSpan_ = 20;
    float gain_ = 0.0f;
    float normalised_ = 0.0f;
    CRect handleRect_;
    CRect modHandleRect_;
    CRect sliderRect_;
    bool dragging_ = false;
    float grabOffset_ = 0.0f;
    int32_t dragButtons_ = 0;
    CPoint anchor_;
    CPoint lastPoint_;
    CBitmap* handleBitmap_ = nullptr;  // the skin's bitmap cache owns both
    CBitmap* meterBitmap_ = nullptr;
    CVUBar* leftBar_ = nullptr;  // owned
    CVUBar* rightBar_ = nullptr;
    CRect leftMeterRect_;
    CRect rightMeterRect_;
    std::array<mark_t, kMaxMarks> marks_ = {};
    int32_t markCount_ = 0;
};

// A strip's fader from its skin item's ".vu" and ".slider" parts, bound to the parameter. Not
// added anywhere; the caller sets the scale colour.
CVUSliderCombi* createVUSliderCombi(const CSkinFile::mixerslot_item_t& item, int32_t barCount,
                                    Ostra::IPluginParameter* parameter, const int32_t* marks, int32_t markCount,
                                    int32_t zeroSpan, float bottomDb, float topDb);

}  // namespace Merra
