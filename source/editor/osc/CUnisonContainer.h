#pragma once

#include <cstdint>

#include "lib/Merra_CViewContainer.h"

class CDynamicTabView;
class CQuorvel;
struct mod_source_t;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CBSawVoicing;
class CCustomOptionMenu;
class CPopupCurveControl;
class CRoundSlider;
class CUnisonLFOShapeSelector;
class CUnisonVoiceAnimation;
class UnisonoTextEdit;

// The "B-Saw" page of an oscillator: the stacked-saw unison's voices, octaves, mix, detune and
// pan spread with a schematic of where the voices sit, and the unison vibrato (rate, amount,
// fade-in time and curve, shape, global or per voice). GUI thread.
class CUnisonContainer : public CViewContainer {
public:
    // The oscillator's host parameters the page edits.
    enum ParameterNumber : int32_t {
        kMix = 38,
        kDetune = 39,
        kSpread = 40,
        kVoices = 41,
        kOctaves = 42,
        kVibratoRate = 43,
        kVibratoAmount = 44,
        kVibratoFadeIn = 45,
        kVibratoShape = 46,
        kVibratoMode = 47,
        kVibratoCurve = 48,
    };

    CUnisonContainer(const CRect& rect, CFrame* frame, int32_t oscillator, CQuorvel* core);
    ~CUnisonContainer() override;

    // Makes the oscillator's vibrato source show this page: the oscillator's tab, the "B-Saw"
    // tab of the switch and a highlight over the rate and amount dials. The two views must
    // live as long as the page.
    void assignShowModGUIEvent(CDynamicTabView* oscillatorTabs, CBSawVoicing* voicing);

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool removed(CView* parent) override;

    int32_t getOscillator() const { return oscillator_; }
    CDynamicTabView* getOscillatorTabs() const { return oscillatorTabs_; }
    CBSawVoicing* getVoicing() const { return voicing_; }
    UnisonoTextEdit* getVoicesField() const { return voicesField_; }
    UnisonoTextEdit* getOctavesField() const { return octavesField_; }
    CUnisonVoiceAnimation* getAnimation() const { return animation_; }
    CRoundSlider* getMixSlider() const { return mixSlider_; }
    CRoundSlider* getPanSlider() const { return panSlider_; }
    CUnisonLFOShapeSelector* getShapeSelector() const { return shapeSelector_; }
    CCustomOptionMenu* getModeMenu() const { return modeMenu_; }
    CPopupCurveControl* getFadeInCurve() const { return fadeInCurve_; }
    const CRect& getHighlightRect() const { return highlightRect_; }
    mod_source_t* getVibratoSource() const { return vibratoSource_; }

private:
    Ostra::IPluginParameter* parameter(int32_t number) const;
    UnisonoTextEdit* addListField(const char* key, int32_t number, const char* const* entries, int32_t count,
                                  const char* prefix);
    void clearShowCallback();
    static void showVibrato(mod_source_t* source, void* argument);

    int32_t oscillator_;
    CQuorvel* core_;
    UnisonoTextEdit* voicesField_ = nullptr;
    UnisonoTextEdit* octavesField_ = nullptr;
    CUnisonVoiceAnimation* animation_ = nullptr;
    CRoundSlider* mixSlider_ = nullptr;
    CRoundSlider* panSlider_ = nullptr;
    CUnisonLFOShapeSelector* shapeSelector_ = nullptr;
    CCustomOptionMenu* modeMenu_ = nullptr;
    CPopupCurveControl* fadeInCurve_ = nullptr;
    // The vibrato source whose show callback points here, and what it shows.
    mod_source_t* vibratoSource_ = nullptr;
    CDynamicTabView* oscillatorTabs_ = nullptr;
    CBSawVoicing* voicing_ = nullptr;
    CRect highlightRect_;
};

}  // namespace Merra
