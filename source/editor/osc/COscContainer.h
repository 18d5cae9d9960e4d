#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CViewContainer.h"

class CDynamicTabView;
class CQuorvel;
struct mod_source_t;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CAMFMShapeHandler;
class CCustomOptionMenu;
class CCustomOptionMenuModable;
class CLabelLayer;
class COscDisplayContainer;
class CRateModeContext;
class Merra_AnimKnob;
struct modable_knob_result_t;

// The page of one oscillator: its display, the dials, sliders and menus of the oscillator's
// host parameters, the FM/AM section, and the B-Saw/Voicing switch the builder adds. Each
// generator mode (table, sample, granular) shows its own controls over its own background.
// Dropped sample files load into the oscillator. GUI thread.
class COscContainer : public CViewContainer, public CControlListener {
public:
    static constexpr int32_t kRateTag = ('R' << 24) | ('A' << 16) | ('T' << 8) | 'E';
    static constexpr int32_t kFMModeTag = ('F' << 24) | ('M' << 16) | ('O' << 8) | 'D';
    static constexpr int32_t kFirstOscillatorShape = 12;
    static constexpr int32_t kNumGeneratorModes = 3;

    COscContainer(const CRect& rect, CFrame* frame, int32_t oscillator, CQuorvel* core);
    ~COscContainer() override;

    // Makes the oscillator's sync-envelope source show this page: its tab selected in the tab
    // view and the sync dial highlighted.
    void assignShowModElement(CDynamicTabView* oscillatorTabs);

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void setVisible(bool visible) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    bool removed(CView* parent) override;
    void valueChanged(CControl* control) override;

    void updateFMControls();
    // The builder's first look: the controls and background of the oscillator's mode, without
    // telling the frame.
    void showGeneratorMode();
    void fillShapeMenu(CCustomOptionMenu* menu, int32_t fmMode, bool fm);

    // The builder's switch, shown in every mode.
    void setVoicingSwitch(CView* view);
    void setAttachedView(CView* view) { attached_ = view; }

    int32_t getOscillator() const { return oscillator_; }
    int32_t getShownMode() const { return shownMode_; }
    COscDisplayContainer* getDisplay() const { return display_; }
    CControl* getRateDial() const { return rateDial_; }
    const std::vector<CView*>& getModeList(int32_t mode) const { return lists_[mode]; }
    CCustomOptionMenu* getFMShapeMenu() const { return fmShapeMenu_; }
    CCustomOptionMenu* getAMShapeMenu() const { return amShapeMenu_; }
    CAMFMShapeHandler* getShapeHandler() const { return shapeHandler_.get(); }
    CCustomOptionMenu* getTableFMModeMenu() const { return tableFMModeMenu_; }
    CCustomOptionMenu* getSampleFMModeMenu() const { return sampleFMModeMenu_; }
    CRateModeContext* getRateModeMenu() const { return rateModeMenu_; }
    CLabelLayer* getLabels() const { return labels_; }
    // The controls in the order they were made, for the tests and the key coverage.
    const std::vector<CView*>& getRows() const { return rows_; }
    CView* getVoicingSwitch() const { return voicing_; }

private:
    Ostra::IPluginParameter* parameter(const char* suffix) const;
    modable_knob_result_t addDial(const char* key, const char* first, const char* second, int32_t list);
    CCustomOptionMenu* addMenu(const char* key, const char* suffix, const char* const* entries, int32_t count,
                               bool displayStyle, int32_t list);
    void addToList(int32_t list, CView* view);
    void setRateSteps(int32_t rateMode);
    void switchMode(int32_t mode, bool tell);
    void clearShowCallback();
    static void showSyncEnvelope(mod_source_t* source, void* argument);

    CQuorvel* core_;
    int32_t oscillator_;
    int32_t shownMode_ = -1;
    COscDisplayContainer* display_ = nullptr;
    CView* attached_ = nullptr;
    CControl* rateDial_ = nullptr;
    std::vector<CView*> lists_[kNumGeneratorModes];
    std::vector<CView*> rows_;
    CCustomOptionMenu* fmShapeMenu_ = nullptr;
    CCustomOptionMenu* amShapeMenu_ = nullptr;
    // Draws both shape menus; closed pop-ups before it goes (see the destructor).
    std::unique_ptr<CAMFMShapeHandler> shapeHandler_;
    CCustomOptionMenu* tableFMModeMenu_ = nullptr;
    CCustomOptionMenu* sampleFMModeMenu_ = nullptr;
    CRateModeContext* rateModeMenu_ = nullptr;
    CLabelLayer* labels_ = nullptr;
    CView* voicing_ = nullptr;
    // The sync-envelope source whose show callback points here, and what it shows.
    mod_source_t* syncSource_ = nullptr;
    CDynamicTabView* oscillatorTabs_ = nullptr;
    CRect syncRect_;
};

}  // namespace Merra
