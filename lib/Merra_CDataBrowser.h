#pragma once

#include <cstdint>

#include "CORE/Lock.h"
#include "lib/Merra_CScrollView.h"
#include "lib/Merra_IDataBrowser.h"
#include "lib/Merra_ITextEditCallback.h"

namespace Merra {

class CDataBrowser;
class IOSTextEdit;
class Merra_TextEdit;

// The row area of a data browser, inside its scroll container: draws the cells through the
// source and routes mouse and drop events to the cell under the pointer (or, with style 0x400,
// to the pressed cell). Points it receives are in the scroll container's coordinates.
class CDataBrowserView : public CView {
public:
    CDataBrowserView(const CRect& size, int32_t style, IDataBrowser* source, CDataBrowser* browser);
    CDataBrowserView(const CDataBrowserView& other) = default;

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    bool hitTest(const CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CDataBrowserView(*this); }
    const char* getClassName() const override { return "CDataBrowserView"; }

    void setDataSource(IDataBrowser* source) { source_ = source; }
    int32_t getPressedRow() const { return pressedRow_; }
    int32_t getPressedColumn() const { return pressedColumn_; }

private:
    // The cell under a point in the parent's coordinates; false below the last row.
    bool cellAt(const CPoint& where, int32_t& row, int32_t& column) const;
    CPoint relative(const CPoint& where) const { return CPoint(where.x - viewSize_.left, where.y - viewSize_.top); }

    IDataBrowser* source_;
    CDataBrowser* browser_;
    int32_t style_;
    int32_t pressedRow_ = -1;
    int32_t pressedColumn_ = -1;
    float* const* rowHeights_;  // the browser's field: the array may be reallocated
};

// The column header above a data browser's scroll container: draws the header cells through
// the source and lets the user drag a resizable column's width (cursor kind 2 over it).
class CDataBrowserHeader : public CView {
public:
    CDataBrowserHeader(const CRect& size, int32_t style, IDataBrowser* source, CDataBrowser* browser);

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;

    void setDataSource(IDataBrowser* source) { source_ = source; }
    int32_t getActiveColumn() const { return activeColumn_; }

private:
    // Where column 0 starts: the header's left, past a vertical bar on the left.
    double firstColumnLeft() const;
    int32_t columnAt(const CPoint& where) const;
    bool resizable(int32_t column) const;
    void setCursor(int32_t kind) const;
    CPoint relative(const CPoint& where) const { return CPoint(where.x - viewSize_.left, where.y - viewSize_.top); }

    IDataBrowser* source_;
    CDataBrowser* browser_;
    int32_t style_;
    double startX_ = 0, startY_ = 0;
    int32_t activeColumn_ = -1;
    double startWidth_ = 0;
};

// The framework's table and list view. It owns no data: the source answers every count, size
// and text and draws every cell. It lays the cells out in its scroll container, keeps the
// selected row, shows an optional resizable column header and edits a cell's text in place
// through the platform text edit. Layout and drawing run under its own lock, taken inside the
// frame lock when both are held; everything else on the GUI thread.
class CDataBrowser : public CScrollView, public ITextEditCallback {
public:
    // Style bits above the scroll view's.
    static constexpr int32_t kDrawRowLines = 0x80;
    static constexpr int32_t kDrawColumnLines = 0x100;
    static constexpr int32_t kDrawHeader = 0x200;
    static constexpr int32_t kMouseToPressedCell = 0x400;
    static constexpr int32_t kHeaderFullWidth = 0x800;

    CDataBrowser(const CRect& size, CFrame* frame, IDataBrowser* source, int32_t style = 0,
                 double scrollbarWidth = 16, CBitmap* background = nullptr);
    ~CDataBrowser() override;

    virtual void recalculateLayout(bool rememberSelection = false);
    virtual void invalidateRow(int32_t row);
    virtual void invalidateColumn(int32_t column);
    virtual void makeRowVisible(int32_t row);
    // In the scroll container's coordinates.
    virtual CRect getCellBounds(int32_t row, int32_t column);
    virtual int32_t getSelectedRow() const { return selectedRow_; }
    // Beyond the last row selects the last one; without rows, none.
    virtual void setSelectedRow(int32_t row, bool makeVisible = false);
    virtual void beginTextEditing(int32_t row, int32_t column, const char* startText);
    virtual void setDataBrowser(IDataBrowser* source);
    // The point is in the scroll container's coordinates; false below the last row.
    virtual bool getCell(const CPoint& where, int32_t& row, int32_t& column);

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    // Swallowed while a cell is edited.
    bool onWheelAxis(const CPoint& where, int32_t axis, float distance, const CButtonState& buttons) override;
    bool hitTest(const CPoint& where, const CButtonState& buttons) override { return CView::hitTest(where, buttons); }
    // The layout runs once the scroll view has sized its bars and container, not halfway.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void onSizeChanged() override;
    bool attached(CView* parent) override;
    // Ends a running edit as Escape does: the text is discarded.
    void looseFocus() override;
    CView* newCopy() const override { return new CScrollView(*this); }
    // The horizontal bar also moves the header.
    void valueChanged(CControl* control) override;

    IDataBrowser* getDataSource() const { return source_; }
    CDataBrowserView* getRowView() const { return rowView_; }
    CDataBrowserHeader* getHeader() const { return header_; }
    CViewContainer* getHeaderContainer() const { return headerContainer_; }
    Merra_TextEdit* getTextEditControl() const { return textEdit_; }
    bool isEditing() const { return editing_; }
    IOSTextEdit* getPlatformTextEdit() const { return platformEdit_; }
    const CPoint& getLastMousePoint() const { return lastMouse_; }
    // As the last layout or row-view drawing asked it of the source.
    double getLineWidth() const { return lineWidth_; }
    const CColor& getLineColor() const { return lineColour_; }
    void lock() { Core::Threads::lock(lock_); }
    void unlock() { Core::Threads::unlock(lock_); }

    // Row and column geometry, from the stored row heights and the source's column widths:
    // the units before the row or column, and its own unit (height or width plus the line
    // width with the line styles).
    double rowTop(int32_t row) const;
    double rowUnit(int32_t row) const;
    double columnLeft(int32_t column);
    double columnUnit(int32_t column);
    // The row and column of a point relative to the row view; false below the last row.
    bool hitCell(double x, double y, int32_t& row, int32_t& column);
    // Asks the source for the line width and colour when a line style is set.
    void updateLineStyle();

    // The four-character view attributes the edit control carries.
    static constexpr uint32_t kRowAttribute = 0x726F7720;     // 'row '
    static constexpr uint32_t kColumnAttribute = 0x636F6C20;  // 'col '
    static constexpr int32_t kTextEditTag = 0x54455854;       // 'TEXT'

private:
    friend class CDataBrowserView;

    // The row heights from the source; the array grows when the rows outgrow it.
    void loadRowHeights();
    void takeSource(IDataBrowser* source);
    void releaseSource();

    // The platform edit's queries.
    CColor getEditBackColor() const override;
    CColor getEditFontColor() const override;
    double getEditFontSize() const override;
    int32_t getEditAlignment() const override;
    const char* getEditText() const override;
    CRect getEditRect() const override;
    CRect getEditVisibleRect() const override;
    CPoint getEditInset() const override { return CPoint(0, 0); }
    void endEditing(int32_t reason) override;
    bool forwardKeyDown(CKeyCode& key) override;
    void toWindowRect(CRect& rect) override;
    CFrame* getEditFrame() const override { return getFrame(); }
    void editTextChanged(const char* /*text*/) override {}
    bool isPasswordEdit() const override;

    IDataBrowser* source_ = nullptr;
    CBaseObject* sourceReference_ = nullptr;  // the reference held on a counted source
    CDataBrowserView* rowView_ = nullptr;
    CDataBrowserHeader* header_ = nullptr;
    CViewContainer* headerContainer_ = nullptr;
    int32_t selectedRow_ = -1;
    CPoint lastMouse_;
    Merra_TextEdit* textEdit_ = nullptr;
    IOSTextEdit* platformEdit_ = nullptr;
    bool editing_ = false;
    bool resizing_ = false;
    float* rowHeights_ = nullptr;
    int32_t rowCapacity_ = 0;
    int32_t rows_ = 0;  // rows the array holds heights for
    double lineWidth_ = 0;
    CColor lineColour_{255, 255, 255, 255};
    Core::Threads::Lock lock_;
};

}  // namespace Merra
