#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CDataBrowser.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_GuiHandOver.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"
#include "source/engine/modules/CModuleListener.h"
#include "source/engine/routing/RouteTable.h"

class CBasicModule;
class CQuorvel;

namespace Notify {
// The drum-kit list's answers to the AUX entries of its destination menu: every slot's first
// output route to the slot's own AUX output, or (the view's tag) to that effect bus.
extern const char DKQuickSetAUX[];
extern const char DKQuickSetAUXDefault[];
}  // namespace Notify

namespace Merra {

class CCustomOptionMenu;
class CFrame;
class CGenericModuleRouteView;

using RouteEntry = route_t;

// One row of the routing list.
struct RouteRow {
    int32_t type = 0;
    float height = 0.0f;
    RouteEntry* entry = nullptr;  // in the slot's table, or a trailer pseudo entry; not owned
    bool movable = false;
    bool freeSlot = false;
};

// The data source of a routing list: the route table of one oscillator (owner kind 3) or
// drum-kit slot (4), read in place and shown as one row per visible stage, with every edit the
// user makes on a row. GUI thread; the rows are built and the table is read under the frame
// lock that painting holds, and the engine hears of changes through the core's routing calls.
// A short slider click is kept here and committed by the editor's idle pass ("kOnEditorIdle"
// to the view), so no other thread ever writes the table or touches the model.
class CGenericRouteModuleData : public IDataBrowser,
                                public IScrollViewScrollbarDrawer,
                                public CControlListener,
                                public CModuleListener,
                                public IModDragNDropResponderMulti {
public:
    static constexpr int32_t kMasterFilterRow = 0x6D737466;  // 'mstf'
    static constexpr int32_t kOutputRow = 0x006F7574;        // 'out'
    static constexpr int32_t kDrumAux = 0x64417578;          // 'dAux': AUX output 0 of the drum kit
    static constexpr int32_t kAssignAux = 0x6173736E;        // 'assn'
    static constexpr int32_t kAssignBus = 0x66783030;        // 'fx00'
    static constexpr int32_t kRowCapacity = 101;
    static constexpr double kColumnWidth = 140.0;  // the one column: every row is this wide
    static constexpr int32_t kPendingGain = 1;
    static constexpr int32_t kPendingSend = 2;
    // A press this long or shorter on a slider is a click: it sets the value only after it.
    static constexpr uint32_t kClickMs = 200;
    static constexpr float kMinDb = -24.0f, kMaxDb = 24.0f;

    CGenericRouteModuleData(CQuorvel* core, int32_t ownerKind, int32_t slot, CGenericModuleRouteView* view,
                            CFrame* frame);
    ~CGenericRouteModuleData() override;
    CGenericRouteModuleData(const CGenericRouteModuleData&) = delete;
    CGenericRouteModuleData& operator=(const CGenericRouteModuleData&) = delete;

    // IDataBrowser
    int32_t dbGetNumRows(CDataBrowser* browser) override;
    int32_t dbGetNumColumns(CDataBrowser* /*browser*/) override { return 1; }
    double dbGetCurrentColumnWidth(int32_t /*column*/, CDataBrowser* /*browser*/) override { return kColumnWidth; }
    double dbGetDefaultRowHeight(CDataBrowser* /*browser*/) override { return 1.0; }
    double dbGetRowHeight(CDataBrowser* browser, int32_t row) override;
    void dbDrawHeader(CDrawContext* /*context*/, const CRect& /*rect*/, int32_t /*column*/, int32_t /*flags*/,
                      CDataBrowser* /*browser*/) override
    {
    }
    void dbDrawCell(CDrawContext* context, const CRect& rect, int32_t row, int32_t column, int32_t flags,
                    CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseDown(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t column,
                                    CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseMoved(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t column,
                                     CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseUp(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t column,
                                  CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseExited(const CPoint& where, const CButtonState& buttons,
                                      CDataBrowser* browser) override;
    bool dbOnDrop(CDragContainer* drag, const CPoint& where, int32_t row, int32_t column,
                  CDataBrowser* browser) override;
    void dbOnDragMove(CDragContainer* drag, const CPoint& where, int32_t row, int32_t column,
                      CDataBrowser* browser) override;
    void dbOnDragLeave(CDragContainer* drag, const CPoint& where, int32_t row, int32_t column,
                       CDataBrowser* browser) override;
    void dbCellTextChanged(int32_t row, int32_t column, const char* text, CDataBrowser* browser) override;
    void dbCellSetupTextEdit(int32_t row, int32_t column, Merra_TextEdit* control, CDataBrowser* browser) override;

    virtual void rebuildRows(bool relayout);
    virtual void onRouteChanged(int32_t type, int32_t oldIndex, int32_t newIndex);
    virtual void onRouteCommitted();
    // Non-virtual: the rows again under the frame lock, the browser untouched. Drops a click
    // still waiting to be committed: its row may now be another entry.
    void rebuildRowsLocked();

    // IScrollViewScrollbarDrawer: the shared track with a dark rounded veil, the shared scroller.
    void drawBackground(CDrawContext* context, const CRect& track, int32_t direction,
                        CScrollViewScrollbar* bar) override;
    void drawScroller(CDrawContext* context, const CRect& scroller, int32_t direction,
                      CScrollViewScrollbar* bar) override;

    // CControlListener: a choice from the destination menu.
    void valueChanged(CControl* control) override { onDestinationChosen(control); }
    void onDestinationChosen(CControl* menu);
    void buildDestinationMenu(RouteEntry* entry);
    void showTargetModule(RouteEntry* entry, CDataBrowser* browser);

    // CModuleListener
    void moduleActivated(CBasicModule* module, const char* label) override;
    void moduleDeactivated(CBasicModule* module, const char* label) override;

    // The view's idle pass: commits a waiting slider click once its 200 ms are over.
    void onIdle();
    // Commits a waiting slider click now (the window closes: no double click can come).
    void commitPendingClick();
    // Between "Notify:BeginSetPreset" and "Notify:EndSetPreset" the list shows no row.
    void setPresetLoading(bool loading);
    // Points the model at another slot of its owner kind; the rows are built again.
    void setSlot(int32_t slot);

    // The label a row shows (a send row's text is kept in sendName too).
    std::string rowLabel(const RouteRow& row);
    // A gain stage's gain in dB, as drawn and dragged: a gain that is not positive and finite,
    // or beyond the slider's range, reads as the nearest end of -24..24 dB.
    static float gainToDb(float gain);
    static float sliderToGain(float value);
    // The modulation target of a send's level or a gain stage's gain: the entry's own, else the
    // one the engine keeps for that send or gain id; null for none.
    mod_target_t* targetOf(const RouteEntry* entry) const;

    int32_t getLastRow() const { return lastRow; }
    const RouteRow& getRow(int32_t row) const { return rows[row]; }
    int32_t getSlot() const { return slot; }
    int32_t getOwnerKind() const { return ownerKind; }
    RouteEntry* getTable() const { return table; }
    CCustomOptionMenu* getMenu() const { return menu; }
    bool hasPendingClick() const { return pending != 0; }
    const CRect& getSliderRect() const { return sliderRect; }
    const CColor& getSliderFillColor() const { return sliderFillColor; }
    const CRect& getLabelRect() const { return labelRect; }
    const CRect& getSwitchRect() const { return switchRect; }
    bool isReordering() const { return reordering; }
    int32_t getDropTargetRow() const { return dropTargetRow; }
    int32_t getModDropRow() const { return modDropRow; }

private:
    bool rowHasSwitch(const RouteRow& row) const;
    bool switchState(const RouteRow& row) const;
    float heightRule(int32_t type, bool freeSlot, int32_t row, float height) const;
    void fillDestinationLists();
    // The destination lists and rows again after an activation; posted to the GUI loop when
    // called on another thread (a load's job), one rebuild waiting at a time.
    void rebuildForModules();
    std::vector<CBasicModule*>* destinationList(int32_t type);
    void drawRow(CDrawContext* context, const CRect& rect, int32_t row, CDataBrowser* browser);
    void drawSlider(CDrawContext* context, const CRect& slider, const RouteRow& row, int32_t index);
    void modulationAmounts(const RouteEntry* entry, float& scaling, float& additive) const;
    void toggleSwitch(const RouteRow& row, CDataBrowser* browser);
    void beginUndo();
    void endUndo();
    void writeSliderValue(RouteEntry* entry, int32_t type, float value);
    CMouseEventResult applySliderMove(const CPoint& where, const CButtonState& buttons, int32_t row,
                                      CDataBrowser* browser);
    bool acceptsDrop(int32_t row) const;
    void addModuleList(std::vector<CBasicModule*>& list, const RouteEntry* entry, bool onlyWhenMany);
    void setCursor(CDataBrowser* browser, int32_t kind);
    void afterMenuEdit();

    CGenericModuleRouteView* view;
    CFrame* madeFor;
    CQuorvel* core;
    int32_t slot;
    int32_t ownerKind;
    RouteEntry* table = nullptr;
    CCustomOptionMenu* menu = nullptr;
    bool labelPressed = false;
    int32_t labelPressedRow = -1;
    CPoint mouse{-1, -1};
    RouteRow rows[kRowCapacity];
    int32_t lastRow = 0;

    bool sendDrag = false, gainDrag = false;
    float dragStartValue = 0.0f, dragValue = 0.0f;
    int32_t pressedRow = -1;
    CPoint pressPoint{-1, -1};
    CPoint dragStart{-1, -1};
    bool sliderMoved = false;
    bool reordering = false, drawingDraggedRow = false;
    int32_t dropTargetRow = -1;
    int32_t draggedRow = -1;
    float draggedHeight = 0.0f;
    int32_t draggedType = 0, draggedTwin = 0;
    RouteEntry* menuEntry = nullptr;
    RouteRow* draggedRowRecord = nullptr;
    uint32_t sliderPressTime = 0;
    bool pressHandled = true;
    int32_t pending = 0;
    int32_t pendingRow = -1;
    RouteEntry* pendingEntry = nullptr;
    float pendingValue = 0.0f;
    int32_t pendingKind = 0;
    int32_t modDropRow = -1;
    CDataBrowser* lastBrowser = nullptr;

    std::string sendName;
    CRect switchRect;
    CBitmap* switchBitmap = nullptr;
    int32_t switchFrameHeight = 0;
    CRect sliderRect;
    CColor sliderFillColor, modulationColor;
    CColor sliderFontColor;
    float sliderFontSize = 0.0f;
    int32_t sliderFontStyle = 0;
    CRect labelRect;
    CColor labelFontColor;
    float labelFontSize = 0.0f;
    int32_t labelFontStyle = 0;
    std::vector<CBasicModule*> amps, arps, filters, pitches, shapers, buses, sends, steps;
    CBitmap* smallRowBitmap = nullptr;
    CBitmap* bigRowBitmap = nullptr;
    bool presetLoading = false;
    int32_t smallRowHeight = 0, bigRowHeight = 0;
    std::atomic<bool> rebuildPosted{false};
    GuiHandOver handOver;
};

}  // namespace Merra
