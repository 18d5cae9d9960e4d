#pragma once

// The drum-kit page of the oscillator area: the twelve slot views, the selection they share, and
// the routing area whose edits spread over every selected slot. GUI thread.

#include <array>
#include <cstdint>
#include <vector>

#include "lib/Merra_CViewContainer.h"
#include "source/editor/routing/CGenericModuleRouteView.h"
#include "source/editor/routing/CRouteHeader.h"

class CDynamicTabView;
class CQuorvel;

namespace Merra {

class CBitmap;
class CDrumKitBrowser;
class CDrumKitContainer;
class CDrumKitNameDisplay;
class CDrumKitSlotView;
class CMenuItem;

// The route view of the slot shown last; its per-route hooks repeat an edit on every selected slot.
class CDrumKitRouteView : public CGenericModuleRouteView {
public:
    CDrumKitRouteView(const CRect& size, CFrame* frame, CQuorvel* core, int32_t slot, CDrumKitContainer* panel);
    ~CDrumKitRouteView() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CDrumKitRouteView"; }

    void retargetRoute(int32_t type, int32_t key, int32_t newKey);
    void setRouteValue(int32_t type, int32_t key, float value);
    void setRouteEnabled(int32_t type, int32_t key, bool on);

    // The routing list's hooks.
    void onRouteChanged(int32_t type, int32_t oldIndex, int32_t newIndex) override { retargetRoute(type, oldIndex, newIndex); }
    void onSliderValueChanged(int32_t type, int32_t index, float value) override { setRouteValue(type, index, value); }
    void onSwitchToggled(int32_t type, int32_t index, bool on) override { setRouteEnabled(type, index, on); }

private:
    CDrumKitContainer* panel_;
};

class CDrumKitContainer : public CViewContainer {
public:
    static constexpr int32_t kNumSlots = 12;

    CDrumKitContainer(const CRect& size, CFrame* frame, CQuorvel* core);
    ~CDrumKitContainer() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CDrumKitContainer"; }

    // In order of selection; the first is the anchor of a range.
    std::vector<CDrumKitSlotView*>& getSelection() { return selection_; }
    bool isSelected(const CDrumKitSlotView* view) const;
    CDrumKitSlotView* getSlotView(int32_t slot) const;
    void setSlotView(int32_t slot, CDrumKitSlotView* view);
    void setRouting(CDrumKitRouteHeader* header, CDrumKitRouteView* view);
    CDrumKitRouteHeader* getRouteHeader() const { return header_; }
    CDrumKitRouteView* getRouteView() const { return routeView_; }
    void setBrowser(CDrumKitBrowser* browser, CDrumKitNameDisplay* name)
    {
        browser_ = browser;
        nameDisplay_ = name;
    }
    CDrumKitBrowser* getBrowser() const { return browser_; }
    CDrumKitNameDisplay* getNameDisplay() const { return nameDisplay_; }
    void setOverlay(CBitmap* bitmap, const CRect& rect);
    CBitmap* getOverlay() const { return overlay_; }
    CQuorvel* getCore() const { return core_; }

    // The header's add-route choice, applied to every selected slot; the routing rebuilt once.
    void addRouteToSelection(int32_t menuFlags);

private:
    std::vector<CDrumKitSlotView*> selection_;
    std::array<CDrumKitSlotView*, kNumSlots> slots_{};
    CDrumKitRouteHeader* header_ = nullptr;
    CDrumKitRouteView* routeView_ = nullptr;
    CDrumKitBrowser* browser_ = nullptr;          // in the routing column
    CDrumKitNameDisplay* nameDisplay_ = nullptr;  // in the routing column
    CQuorvel* core_;
    CBitmap* overlay_ = nullptr;  // one reference
    CRect overlayRect_;
};

}  // namespace Merra

// Builds the drum-kit panel into the tab: the panel, then its routing area.
Merra::CDrumKitContainer* CreateDrumKitGUIModule(CDynamicTabView* tabs, int32_t tabIndex, Merra::CFrame* frame,
                                                CQuorvel* core);
