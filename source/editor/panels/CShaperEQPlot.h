#pragma once

// The floating panel shown over the editor while a shaper parameter is edited: one sine period
// through the shaper's curve at the current drive, and the response of its two EQ bands on a
// logarithmic axis with a level grid; while a voice plays, a ghost curve shows the bands as
// modulated for the newest voice. GUI thread.

#include <cstdint>

#include "Controls/Merra_EQPlot.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CView.h"
#include "source/editor/panels/PopUpFade.h"

class CQuorvel;
class CShaperModule;

namespace Merra {

// Frees a buffer of the C allocator and clears the pointer; nothing for a null one.
void freeMallocBuffer(float** buffer);

class CShaperEQPlot : public CView {
public:
    static constexpr int32_t kNumBound = 7;
    // The level grid spans this many dB from the centre to either edge.
    static constexpr float kGridRange = 36.0f;
    static constexpr float kPlotRange = 30.0f;

    CShaperEQPlot(CFrame* frame, CQuorvel* core);
    ~CShaperEQPlot() override;

    // Binds the pop-up to the shaper of the parameter's instance and places it. Throws
    // std::bad_alloc when the test signal cannot be allocated.
    void showForShaper(Ostra::IPluginParameter* edited);

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    // True shows at once; false starts the wait and the fade (nothing bound: hidden at once).
    void setVisible(bool visible) override;
    bool removed(CView* parent) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;

    // The x of a grid frequency from the plot's left edge, for a plot width.
    static float gridX(float frequency, float width);
    Ostra::IPluginParameter* getShownParameter() const { return edited_; }
    const CRect& getDisplayRect() const { return display_; }
    CShaperModule* getShaper() const { return shaper_; }
    bool isGhostShown() const { return ghostShown_; }
    bool isShown() const { return fade_.isShown(); }
    int64_t getTestLength() const { return testLength_; }
    const Merra_EQPlot& getMainPlot() const { return main_; }
    const Merra_EQPlot& getGhostPlot() const { return ghost_; }

private:
    void unbind();
    void drawGrid(CDrawContext* context);
    void drawTransferCurve(CDrawContext* context);
    void setPlotValues(Merra_EQPlot& plot, int32_t voice);

    float* testSignal_ = nullptr;
    int64_t testLength_ = 0;
    float* shaped_ = nullptr;
    int64_t shapedLength_ = 0;
    // EQ1 gain, frequency, Q, EQ2 gain, frequency, Q, drive.
    Ostra::IPluginParameter* parameters_[kNumBound] = {};
    Ostra::IPluginParameter* edited_ = nullptr;
    CQuorvel* core_;
    Merra_EQPlot main_;
    Merra_EQPlot ghost_;
    bool ghostShown_ = false;
    CPopUpFade fade_;
    CShaperModule* shaper_ = nullptr;
    CRect display_;
    CColor gridFontColour_{255, 255, 255, 255};
    float gridFontSize_ = 12.0f;
    int32_t gridFontStyle_ = 0;
    CColor plotLine_{255, 255, 255, 255};
    CColor plotFill_{255, 255, 255, 255};
    CColor ghostLine_{255, 255, 255, 255};
    CColor ghostFill_{255, 255, 255, 255};
};

}  // namespace Merra
