#pragma once

#include <cstdint>
#include <vector>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CView.h"

class CQuorvel;
class CBasicModule;
struct route_t;

namespace Merra {

class CCustomOptionMenu;
class CGenericModuleRouteView;
class CMenuItem;

// The title "ROUTE" above a routing list and the plus button whose menu adds a stage to the
// slot's chain: a gain stage, a filter or shaper into a free position, a send, an FX output.
// While its oscillator frequency-modulates another one it draws no plus and opens no menu.
class CRouteHeader : public CView {
public:
    static constexpr int32_t kFilterTag = 0x400, kShaperTag = 0x800, kGainTag = 0x1000, kSendSlotTag = 0x2000,
                             kSendBusTag = 0x4000, kFxBusTag = 0x8000;

    CRouteHeader(const CRect& size, CFrame* frame, CQuorvel* core, int32_t ownerKind, int32_t slot);
    ~CRouteHeader() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;

    void openAddMenu();
    void addModuleEntries(int32_t moduleType, int32_t routeType, int32_t tagBase);
    void onAddMenuChoice(CMenuItem* item);
    // Changes the table as the menu tag says; false when no suitable position was found.
    static bool setRouteByMenuFlags(CQuorvel* core, int32_t ownerKind, int32_t slot, route_t* table, int32_t flags);
    void commitRouteChange(route_t* table);

    void setRouteView(CGenericModuleRouteView* view) { routeView = view; }
    CCustomOptionMenu* getAddMenu() const { return addMenu; }
    const CRect& getTitleRect() const { return titleRect; }
    const CRect& getAddRect() const { return addRect; }
    bool isPressed() const { return pressed; }
    bool isFmSource() const { return fmSource; }

protected:
    route_t* routeTable() const;

    CRect titleRect;
    CRect addRect;
    bool pressed = false;
    CCustomOptionMenu* addMenu = nullptr;
    CQuorvel* core;
    int32_t ownerKind;
    int32_t slot;
    bool fmSource = false;
    std::vector<CBasicModule*> modules, buses, sends, scratchA, scratchB;
    CGenericModuleRouteView* routeView = nullptr;
    CColor titleColor;
    CColor addGlyphColor;
    float titleSize = 0.0f;
    CColor addBackgroundColor;
};

// The drum-kit page's header: one header follows the selected slot.
class CDrumKitRouteHeader : public CRouteHeader {
public:
    using CRouteHeader::CRouteHeader;
    void setSlot(int32_t newSlot) { slot = newSlot; }
};

}  // namespace Merra
