#pragma once

// The data source of the modulation-matrix page's slot list: the row model over the matrix, the
// rows' drawing and mouse handling, and the pop-up menus of the source and target cells (rebuilt
// at every pop-up; a choice is applied to the matrix, recorded for undo where it replaces a slot's
// target, and announced). GUI thread; the rebuilds that a preset change starts on another thread
// run under the frame lock, and a quick click's strength lands from a background task.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CBaseObject.h"
#include "CORE/CTaskThread.h"
#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CDataBrowser.h"
#include "lib/Merra_CValueDragger.h"
#include "lib/Merra_IDataBrowser.h"
#include "source/editor/modmatrix/ModMatrixRows.h"

class CModHandler;
class CQuorvel;
struct ModGroup;
struct mod_slot_t;

namespace Merra {
class CModDragContainer;
class CModMatrixShapeEditor;
class COptionMenu;
}  // namespace Merra

enum MMXMenuMode : int32_t {
    kMMXMenuDefault = 0,     // a slot row's target menu, or the source menu of "ADD NEW SOURCE"
    kMMXMenuAddTarget = 1,   // a source row's target menu
    kMMXMenuChangeSource = 2,  // a source row's source menu
};

// One node of the target menu's two-level tree, made from the target groups' names
// ("OSC 1|Pitch": top level "OSC 1", child "Pitch").
struct target_menu_node_t {
    Merra::COptionMenu* subMenu = nullptr;  // owned by the node
    std::string key;   // the entry's title in the parent menu
    std::string name;  // compared with whole group names
    int32_t groupIndex = 0;
    bool checked = false;
    std::vector<target_menu_node_t*> children;  // top level only; owned
    target_menu_node_t* parent = nullptr;       // children only
};

namespace ModMatrix {

// The element rectangles of a row, in the coordinates of the row rectangle they were made from.
struct mmx_source_row_rects_t {
    Merra::CRect power, triangle, name, add, shapeCaption, lagCaption;
};
struct mmx_slot_row_rects_t {
    Merra::CRect power, target, mode, strength, lag, shape;
};

class CModMatrixDB : public Merra::IDataBrowser, public Merra::CBaseObject, public CControlListener {
public:
    static constexpr int32_t kFlashMs = 1200;
    static constexpr int32_t kMarqueeMs = 5000;
    static constexpr int32_t kEntriesPerColumn = 24;
    // A quick click in the strength box waits this long for a second click.
    static constexpr uint32_t kDeferredClickMs = 180;
    static constexpr double kStrengthDeadZone = 2;
    static constexpr double kSourceDragDistance = 5;
    static constexpr double kSourceHandleWidth = 15;

    explicit CModMatrixDB(CQuorvel* core);
    ~CModMatrixDB() override;
    CModMatrixDB(const CModMatrixDB&) = delete;
    CModMatrixDB& operator=(const CModMatrixDB&) = delete;

    // ---- Rows ------------------------------------------------------------------------------
    // Full rebuild from the matrix, then the first new row is scrolled to and, unless quiet,
    // flashed.
    void updateRows(bool quiet);
    // Collapse all toggle: the first use collapses every group.
    void toggleAllExpanded();

    // ---- Menus -----------------------------------------------------------------------------
    // Column 0 the source menu, 1 the target menu; row -1 for "ADD NEW SOURCE", whose rectangle
    // is already in frame coordinates. Set menuMode (and menuSource) first.
    void popupCellMenu(int32_t column, int32_t row, const Merra::CRect& rect, Merra::CDataBrowser* browser);
    bool buildCellMenu(int32_t column, int32_t row);
    void buildTargetMenuTree();
    Merra::COptionMenu* findTargetSubMenu(const ModGroup* group) const;
    void applyMenuChoice(int32_t row, int32_t column, int32_t group, int32_t entry, Merra::CDataBrowser* browser);
    void releaseMenus();

    // ---- IDataBrowser ----------------------------------------------------------------------
    int32_t dbGetNumRows(Merra::CDataBrowser*) override { return int32_t(rowModel.rows.size()); }
    int32_t dbGetNumColumns(Merra::CDataBrowser*) override { return 1; }
    bool dbGetColumnDescription(int32_t column, double& minWidth, double& maxWidth,
                                Merra::CDataBrowser* browser) override;
    double dbGetCurrentColumnWidth(int32_t column, Merra::CDataBrowser* browser) override;
    double dbGetDefaultRowHeight(Merra::CDataBrowser* browser) override;
    // The expanded row is as tall as the list.
    double dbGetRowHeight(Merra::CDataBrowser* browser, int32_t row) override;
    bool dbGetLineWidthAndColor(double& width, Merra::CColor& colour, Merra::CDataBrowser* browser) override;
    // The list has no header.
    void dbDrawHeader(Merra::CDrawContext*, const Merra::CRect&, int32_t, int32_t, Merra::CDataBrowser*) override {}
    // Every drawing of the rows starts here.
    void dbWillDrawColumn(Merra::CDrawContext* context, Merra::CDataBrowser* browser) override;
    void dbDrawCell(Merra::CDrawContext* context, const Merra::CRect& rect, int32_t row, int32_t column,
                    int32_t flags, Merra::CDataBrowser* browser) override;
    Merra::CMouseEventResult dbOnMouseDown(const Merra::CPoint& where, const Merra::CButtonState& buttons, int32_t row,
                                           int32_t column, Merra::CDataBrowser* browser) override;
    Merra::CMouseEventResult dbOnMouseMoved(const Merra::CPoint& where, const Merra::CButtonState& buttons, int32_t row,
                                            int32_t column, Merra::CDataBrowser* browser) override;
    Merra::CMouseEventResult dbOnMouseUp(const Merra::CPoint& where, const Merra::CButtonState& buttons, int32_t row,
                                         int32_t column, Merra::CDataBrowser* browser) override;
    Merra::CMouseEventResult dbOnMouseExited(const Merra::CPoint& where, const Merra::CButtonState& buttons,
                                             Merra::CDataBrowser* browser) override;
    bool dbOnDrop(Merra::CDragContainer* drag, const Merra::CPoint& where, int32_t row, int32_t column,
                  Merra::CDataBrowser* browser) override;
    void dbOnDragMove(Merra::CDragContainer* drag, const Merra::CPoint& where, int32_t row, int32_t column,
                      Merra::CDataBrowser* browser) override;
    void dbOnDragLeave(Merra::CDragContainer* drag, const Merra::CPoint& where, int32_t row, int32_t column,
                       Merra::CDataBrowser* browser) override;
    void dbCellTextChanged(int32_t row, int32_t column, const char* text, Merra::CDataBrowser* browser) override;
    void dbCellSetupTextEdit(int32_t row, int32_t column, Merra::Merra_TextEdit* control,
                             Merra::CDataBrowser* browser) override;

    // ---- Geometry --------------------------------------------------------------------------
    mmx_source_row_rects_t getSourceRowRects(const Merra::CRect& row) const;
    mmx_slot_row_rects_t getSlotRowRects(const Merra::CRect& row) const;
    // The row's rectangle in the coordinates of the points the mouse handlers receive.
    Merra::CRect rowRectInPoints(int32_t row, Merra::CDataBrowser* browser) const;

    // The hint line's text for the element under the pointer of a slot row.
    void updateHint(int32_t row, const Merra::CPoint& where, Merra::CDataBrowser* browser);
    // Waits for a deferred strength job that still runs and forgets it.
    void joinDeferredStrength();
    // Whether the rows would look different now than at their last drawing: a flash, a
    // scrolling name or a live modulation bar moves, or a shown value or the pointer changed.
    bool displayChanged();
    // The shown values are queued for a paint: an empty list draws no cell to record them.
    void noteDisplayQueued();

    Merra::CMessageResult notify(Merra::CBaseObject*, const char*) override { return Merra::kMessageUnknown; }
    void valueChanged(Merra::CControl*) override {}

    // The row's slot; none for a source row or a slot the matrix no longer has.
    mod_slot_t* rowSlot(int32_t row) const;
    // The frame of the lag strip that shows this lag (0 to 1).
    static int32_t lagFrame(float lag);

    CQuorvel* core = nullptr;
    CModHandler* modHandler = nullptr;
    Merra::CDataBrowser* listView = nullptr;
    std::unique_ptr<Merra::CModMatrixShapeEditor> shapeEditor;
    Merra::COptionMenu* cellMenu = nullptr;
    std::vector<Merra::COptionMenu*> sourceSubMenus;
    std::vector<target_menu_node_t*> targetMenuTree;
    int32_t menuGroupCount = 0;
    int32_t menuMode = -1;
    mod_source_t* menuSource = nullptr;
    CMMXRowModel rowModel;
    bool allExpanded = true;
    int32_t highlightRow = -1;
    Merra::CAnimationTimer highlightTimer;
    Merra::CAnimationTimer marqueeTimer;
    int32_t hoverRow = -1;
    Merra::CPoint hoverPoint{-1e6, -1e6};  // in the coordinates of the drawn row rectangles
    bool pendingClick = false;
    bool replayingClick = false;
    // Strength press.
    bool strengthPressed = false;
    int32_t strengthDragRow = -1;
    Merra::CPoint pressPoint;
    Merra::CPoint lastPoint;
    float strengthStart = 0.0f;
    float valuePerPixel = 0.0f;
    Merra::CButtonState dragButtons = 0;
    bool notMovedYet = false;
    // Deferred strength of a quick click: the job reads these on its own thread; the record is
    // the model's and only the GUI thread starts and joins it.
    std::atomic<bool> deferredStrengthPending{false};
    std::atomic<int32_t> deferredStrengthSlot{-1};
    std::atomic<float> deferredStrengthValue{0.0f};
    std::atomic<uint32_t> pressTick{0};
    // Set by the job when it applied the value; the GUI thread announces it.
    std::atomic<bool> deferredStrengthApplied{false};
    Core::Threads::CTaskThread* deferredStrengthTask = nullptr;  // the running job, or none
    Merra::CValueDragger lagDragger;
    int32_t lagDragRow = -1;
    int32_t shapeEditorRow = -1;
    bool editorHasMouse = false;
    bool sourceDragArmed = false;
    int32_t sourceDragRow = -1;
    Merra::CModDragContainer* sourceDrag = nullptr;  // one reference, the model's
    int32_t dropRow = -1;
    std::vector<Merra::CRect> sourceHandleRects;

private:
    void collectGroups();
    void drawSourceRow(Merra::CDrawContext* context, const Merra::CRect& rect, int32_t rowIndex, const mmx_row_t& row);
    void drawSlotRow(Merra::CDrawContext* context, const Merra::CRect& rect, int32_t rowIndex, const mmx_row_t& row);
    void drawShapeMiniature(Merra::CDrawContext* context, const Merra::CRect& area, const mod_slot_t& slot, float flash);
    // The flash share of the row now: 0 outside the flash.
    float flashAmount(int32_t rowIndex);
    Merra::CMouseEventResult sourceRowMouseDown(const Merra::CPoint& where, const Merra::CButtonState& buttons,
                                                int32_t row, Merra::CDataBrowser* browser);
    Merra::CMouseEventResult slotRowMouseDown(const Merra::CPoint& where, const Merra::CButtonState& buttons,
                                              int32_t row, int32_t column, Merra::CDataBrowser* browser);
    void setStrengthAndAnnounce(int32_t slot, float value, Merra::CDataBrowser* browser);
    void startDeferredStrength();
    uint64_t displayStamp() const;
    Core::Threads::CTaskThread deferredStrengthRecord_;
    bool animatedLastDraw_ = false;
    uint64_t drawnStamp_ = 0;
};

}  // namespace ModMatrix
