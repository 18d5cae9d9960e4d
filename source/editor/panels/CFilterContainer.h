#pragma once

#include <cstdint>

#include "lib/Merra_CSkinFile.h"
#include "source/editor/panels/CEnvelopePanelPage.h"

class CDynamicTabView;
class CFilterTypeSelector;
class CQuorvel;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {
class CCustomOptionMenuModable;
class CFrame;
class CPopupCurveControl;
class Merra_TextEdit;
}  // namespace Merra

// One voice filter's page of the filter panel: the type menu; cutoff, resonance, drive and
// envelope amount with their velocity sliders and curves; the resonance-mode menu (or, for a
// type without the choice, a fixed "RESO" label in its place), the additional-mode and envelope
// mode menus, key tracking; the five dials of the filter's envelope (envelope index + 4), the
// menu of the envelope that drives the filter and the envelope light. The resonance-mode menu
// is refilled whenever the type changes, from any source. GUI thread.
class CFilterContainer : public CEnvelopePanelPage {
public:
    CFilterContainer(const Merra::CRect& size, Merra::CFrame* frame, CQuorvel* core, int32_t filter);
    ~CFilterContainer() override;

    // The filter controls, then the envelope part, in drawing order (the builder calls it once).
    void createControls(Merra::CFrame* frame);
    void createEnvelopeControls(Merra::CFrame* frame);
    // Binds the four curve buttons to the filter's curve values.
    void bindCurves() override;

    void setVisible(bool visible) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    // The page follows its type parameter while it is in the tree.
    bool attached(Merra::CView* parent) override;
    bool removed(Merra::CView* parent) override;

    int32_t getFilterIndex() const { return filter_; }
    CFilterTypeSelector* getTypeMenu() const { return typeMenu_; }
    Merra::CCustomOptionMenuModable* getResoModeMenu() const { return resoMenu_; }
    Merra::Merra_TextEdit* getResoLabel() const { return resoLabel_; }
    Ostra::IPluginParameter* getTypeParameter() const { return typeParameter_; }

private:
    // Refills the reso-mode menu for the list and type, resetting a choice past its end.
    void refillResoModes(int32_t list, int32_t type, bool resetBeyond);

    int32_t filter_;
    CFilterTypeSelector* typeMenu_ = nullptr;
    Merra::CPopupCurveControl* resoCurve_ = nullptr;
    Merra::CPopupCurveControl* driveCurve_ = nullptr;
    Merra::CPopupCurveControl* envAmountCurve_ = nullptr;
    Merra::CPopupCurveControl* cutoffCurve_ = nullptr;
    Merra::CCustomOptionMenuModable* resoMenu_ = nullptr;
    int32_t lastModeList_ = -1;
    int32_t lastType_ = -1;
    Merra::Merra_TextEdit* resoLabel_ = nullptr;
    Ostra::IPluginParameter* typeParameter_ = nullptr;
};

// The filter panel: a tab view over the four voice filters ("FILTER 1" .. "FILTER 4") and the
// master filter's tab "MST.FILTER", its tab kept in the editor state "FILTER_ACTIVE_TAB". Added
// to the frame; the tab view is returned for the caller's reference only.
CDynamicTabView* CreateFilterGUIModule(CQuorvel* core, Merra::CFrame* frame);

// The type index the pages remember a reso-mode list for: the plain value truncated; -1
// without a parameter.
int32_t truncatedType(Ostra::IPluginParameter* type);
// The texts of a reso-mode list; the count through the second argument.
const char* const* resoModeTexts(int32_t list, int32_t& count);
// A filter page's type menu from its text box: tag "FLTR", 20 entries a column. Not added.
CFilterTypeSelector* makeFilterTypeMenu(const char* key, Merra::CFrame* frame, Ostra::IPluginParameter* type);
// The fixed "RESO" text shown in the reso-mode menu's place: no mouse input, hidden. Not added.
Merra::Merra_TextEdit* makeResoLabel(const Merra::CSkinFile::textbox_item_t& box);
