#pragma once

#include <string>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"

class CControlListener;

namespace libFX {
class CNPointEnvelope;
}

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CCustomOptionMenu;
class CEnvelopeOnOffControl;
class CMerrabelEditor;
class CTimeScaleControl;

using CEnvelopeOptionBarBase = CModResponderViewTemplate<CViewContainer, IModDragNDropResponderMulti, 1>;

// The strip above an envelope editor: the "ENABLE" switch, the "MODE:" play-mode selector, and,
// added by the pages that want them, the "SPEED:" value and the "SYNC:" grid menu. Modulation
// sources dropped on the switch or the speed value are routed to their parameters. The pages
// call the create operations again to rebind the bar to another envelope. GUI thread.
class CEnvelopeOptionBar : public CEnvelopeOptionBarBase {
public:
    class CLoopModeControl;

    // A section's background: corner brackets in the skin's display colour 4.
    class BGView : public CView {
    public:
        explicit BGView(const CRect& size) : CView(size) {}
        void draw(CDrawContext* context) override;
        CView* newCopy() const override { return new BGView(*this); }
    };

    static constexpr double kSwitchWidth = 61.0;
    static constexpr double kModeLeft = 119.0;
    static constexpr double kModeWidth = 100.0;
    static constexpr int32_t kTextSize = 13;
    static constexpr int32_t kTextFace = 0;
    static constexpr int32_t kCheckStyle = 1024;

    // The rectangle is the skin's "<prefix>.pos"; the text colours "<prefix>.label_text_color"
    // and "<prefix>.value_text_color" where the skin has them.
    CEnvelopeOptionBar(const char* skinPrefix, CFrame* frame, CMerrabelEditor* editor, libFX::CNPointEnvelope* envelope,
                       Ostra::IPluginParameter* onOffParameter);
    // The copy's member pointers refer to its own copied children.
    CEnvelopeOptionBar(const CEnvelopeOptionBar& other);
    ~CEnvelopeOptionBar() override = default;

    // The switch bound to the parameter; its target replaces every drop zone of the bar.
    virtual CEnvelopeOnOffControl* createOnOffControl(Ostra::IPluginParameter* parameter);
    virtual CLoopModeControl* createLoopModeControl(libFX::CNPointEnvelope* envelope);
    // The speed section; a rebind moves the bar's speed zone to the new parameter's target.
    virtual CTimeScaleControl* createSpeedControl(Ostra::IPluginParameter* parameter);
    // The sync section; an existing menu is returned as it is.
    virtual CCustomOptionMenu* createSyncControl(CControlListener* listener);

    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CEnvelopeOptionBar"; }
    CView* newCopy() const override { return new CEnvelopeOptionBar(*this); }

    CMerrabelEditor* getEditorObject() const { return editor_; }
    CEnvelopeOnOffControl* getOnOffControl() const { return switch_; }
    CLoopModeControl* getLoopModeControl() const { return modeSelector_; }
    CTimeScaleControl* getSpeedControl() const { return speedValue_; }
    CCustomOptionMenu* getSyncControl() const { return syncMenu_; }
    const CRect& getSwitchRect() const { return switchRect_; }
    const CRect& getModeRect() const { return modeRect_; }
    // The speed value's rectangle in the bar.
    CRect getSpeedRect() const;
    const CColor& getLabelTextColor() const { return labelTextColour_; }
    const CColor& getValueTextColor() const { return valueTextColour_; }

protected:
    // The bar's height, and its height plus 0.02 truncated.
    double barHeight() const;
    int32_t sectionHeight() const;
    // A section's label in the bar's label colour.
    void addSectionLabel(const CRect& rect, const char* text);
    // Drops the zone of the previous speed target and appends the new one (null: none).
    void replaceSpeedZone(mod_target_t* target);

    CMerrabelEditor* editor_;
    CRect switchRect_;
    CEnvelopeOnOffControl* switch_ = nullptr;
    CLoopModeControl* modeSelector_ = nullptr;
    CRect modeRect_;
    CTimeScaleControl* speedValue_ = nullptr;
    CCustomOptionMenu* syncMenu_ = nullptr;
    CColor labelTextColour_;
    CColor valueTextColour_;
    mod_target_t* speedTarget_ = nullptr;  // of the speed zone; not owned
};

}  // namespace Merra
