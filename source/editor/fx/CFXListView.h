#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CTimerObject.h"
#include "lib/Merra_CView.h"

class CFXManager;
class CQuorvel;
class CSlotGainParam;

namespace Merra {

class CBitmap;
class CCustomOptionMenu;
class CModableKnob;
class CViewContainer;
class GuiHandOver;

// One slot's row of the slot list, in the list's coordinate space.
struct FXListRow {
    CRect row;
    CRect onOff;
    CRect name;
    CRect gainHint;
    CRect solo;
    CModableKnob* knob = nullptr;  // owned by the list; drawn and fed by it, never a child
};

// The eight effect slots of one bus: name, on/off, gain knob and, in the send rack, solo per row;
// a right press on a name offers the effect types, a left press shows the slot's editor and a
// drag of a name reorders the slots. Every value it shows lives in the effect host's records.
// GUI thread, but for onTimer, which the GUI timer thread calls.
class CFXListView : public CView, public CTimerObject {
public:
    static constexpr int32_t kNumRows = 8;
    static constexpr int32_t kKnobTag = 111;
    static constexpr int32_t kTimerMs = 100;
    // A drag resting this long over a row shows the row's editor.
    static constexpr uint32_t kSpringLoadMs = 400;

    // Drop kinds of classifyDropPoint.
    enum DropKind : int32_t { kDropNone = 0, kDropOnRow = 1, kDropAfterRow = 2 };

    CFXListView(const CRect& size, CFrame* frame, CQuorvel* core, int32_t bus, CViewContainer* displayContainer);
    CFXListView(const CFXListView& other);
    ~CFXListView() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    void setFrame(CFrame* frame) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    // Timer thread: only the time is read here; the selection is handed to the GUI loop.
    void onTimer(int32_t elapsedMs) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXListView"; }
    CView* newCopy() const override { return new CFXListView(*this); }

    // What the tests and the bus editor read.
    int32_t getBus() const { return bus_; }
    const FXListRow& getRow(int32_t i) const { return rows_[i]; }
    CSlotGainParam* getGainParameter(int32_t i) const { return gainParameters_[i]; }
    CCustomOptionMenu* getEffectMenu() const { return effectMenu_; }
    int32_t getClickedRow() const { return clickedRow_; }
    bool isReordering() const { return reordering_; }
    bool isDragHovering() const { return dragHovering_.load(); }
    int32_t getRowHeight() const { return rowHeight_; }
    // Kind and row of a point; row -1 with kDropAfterRow is the place before the first row.
    DropKind classifyDropPoint(const CPoint& where, int32_t& index) const;
    // The row whose row rectangle holds the point, bounds included; -1 when none.
    int32_t rowAt(const CPoint& where) const;
    // What a choice of the effect-type menu does with the clicked row.
    void handleContextClick(int32_t effectId);

private:
    void readSkin();
    void layoutRows();
    void buildRows();
    void prepareContextMenu(const CPoint& where);
    // Step 4 of a menu choice: the effect goes into the row (or leaves it).
    void applyEffectChoice(int32_t row, int32_t effectId, bool sendRemoval);
    void drawName(CDrawContext* context, const char* text, const CRect& rect);
    // The knob of a row that holds an effect and takes the point; null when none.
    CModableKnob* dragKnobAt(const CPoint& where);
    void springLoadEditor();
    void reloadKnobs();

    CQuorvel* core_;
    CFXManager* effects_;
    int32_t bus_;
    CModableKnob* dropTarget_ = nullptr;
    CCustomOptionMenu* effectMenu_ = nullptr;
    int32_t clickedRow_ = -1;
    bool reordering_ = false;
    CPoint pressPoint_;
    bool dragArmed_ = false;
    std::string draggedName_;
    CPoint dragPoint_;
    std::atomic<bool> dragHovering_{false};
    std::atomic<uint32_t> hoverTick_{0};
    FXListRow rows_[kNumRows];
    CViewContainer* displayContainer_ = nullptr;
    int32_t pendingEffectId_ = -1;
    bool sendRemoval_ = false;
    CSlotGainParam* gainParameters_[kNumRows] = {};
    CBitmap* rowBitmap_ = nullptr;
    CBitmap* selectedRowBitmap_ = nullptr;
    CBitmap* onOffBitmap_ = nullptr;
    CBitmap* soloBitmap_ = nullptr;
    CSkinFile::bitmap_item_t onOffItem_;
    CSkinFile::bitmap_item_t soloItem_;
    CSkinFile::bitmap_item_t gainItem_;
    CSkinFile::dialinfo_item_t gainDial_;
    CSkinFile::textbox_item_t nameBox_;
    int32_t rowHeight_ = 0;
    CRect rowRect_;
    CModableKnob* mouseKnob_ = nullptr;
    std::unique_ptr<GuiHandOver> handOver_;
};

}  // namespace Merra
