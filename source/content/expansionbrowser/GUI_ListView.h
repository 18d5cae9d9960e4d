#pragma once

#include <cstdint>
#include <vector>

#include "CORE/CBaseObject.h"
#include "CORE/Lock.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CDataBrowser.h"

namespace Merra {

class CFontDesc;
class GUI_ListView;
class IScrollViewScrollbarDrawer;

// The list's answer to its data browser: counts and heights from the list's rows, the hover and
// selection highlights, and every row event handed to the list's hooks.
class GUI_ListViewDB : public IDataBrowser, public CBaseObject {
public:
    explicit GUI_ListViewDB(GUI_ListView* list) : list_(list) {}

    int32_t dbGetNumRows(CDataBrowser* browser) override;
    int32_t dbGetNumColumns(CDataBrowser*) override { return 1; }
    bool dbGetColumnDescription(int32_t, double&, double&, CDataBrowser*) override { return false; }
    double dbGetCurrentColumnWidth(int32_t column, CDataBrowser* browser) override;
    void dbSetCurrentColumnWidth(int32_t, const double&, CDataBrowser*) override {}
    double dbGetRowHeight(CDataBrowser* browser, int32_t row) override;
    double dbGetDefaultRowHeight(CDataBrowser*) override { return 0; }
    bool dbGetLineWidthAndColor(double&, CColor&, CDataBrowser*) override { return false; }
    void dbDrawHeader(CDrawContext*, const CRect&, int32_t, int32_t, CDataBrowser*) override {}
    void dbDrawCell(CDrawContext* context, const CRect& rect, int32_t row, int32_t column, int32_t flags,
                    CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseDown(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t column,
                                    CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseMoved(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t column,
                                     CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseUp(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t column,
                                  CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseExited(const CPoint& where, const CButtonState& buttons, CDataBrowser* browser) override;
    void dbSelectionChanged(CDataBrowser* browser) override;
    CMouseEventResult dbOnHeaderMouseDown(const CPoint&, const CButtonState&, int32_t, CDataBrowser*) override
    {
        return kMouseEventHandled;
    }
    CMouseEventResult dbOnHeaderMouseMoved(const CPoint&, const CButtonState&, int32_t, CDataBrowser*) override
    {
        return kMouseEventHandled;
    }
    CMouseEventResult dbOnHeaderMouseUp(const CPoint&, const CButtonState&, int32_t, CDataBrowser*) override
    {
        return kMouseEventHandled;
    }

    bool animating = false;
    int32_t hoverRow = -1;

private:
    GUI_ListView* list_;  // the owner
};

// A single-column list of its own rows with a fading hover and selection highlight per row, the
// arrow keys moving the selection, and hooks through which a subclass draws a row's content and
// takes its mouse events. Rows change only under the list lock, which is taken before the data
// browser's own. GUI thread.
class GUI_ListView : public CDataBrowser {
public:
    struct Row {
        int32_t selectionFade = 0;  // 0..255
        int32_t hoverFade = 0;
        char text[129] = {};
        int32_t rowHeight = 0;
        void* item = nullptr;  // the subclass's, not owned
        CFontDesc* font = nullptr;
        CColor textColour{255, 255, 255, 255};
        bool bold = false;
        int32_t fontSize = 12;
    };

    static constexpr int32_t kStyle = 0xC14;
    static constexpr double kScrollbarWidth = 8.0;
    static constexpr int32_t kFadeStep = 25;

    // The drawer, when given, draws the vertical bar; the list does not own it. The new list
    // takes the frame's keyboard focus.
    GUI_ListView(const CRect& size, CFrame* frame, IScrollViewScrollbarDrawer* drawer);
    // A plain list with the rectangle, settings and a copy of every row, and a source and lock
    // of its own.
    GUI_ListView(const GUI_ListView& other);
    ~GUI_ListView() override;

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(CKeyCode& key) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new GUI_ListView(*this); }
    const char* getClassName() const override { return "GUI_ListView"; }

    virtual void onRowSelected(int32_t /*row*/) {}
    // Changed only under the list lock, followed by recalculateLayout(true).
    virtual std::vector<Row>& getRows() { return rows_; }
    // The default draws the row's text, left-aligned, in its font, size, face and colour.
    virtual void drawRowContent(CDrawContext* context, const CRect& rect, int32_t row, int32_t flags);
    virtual CMouseEventResult onRowMouseDown(const CPoint& where, const CButtonState& buttons, int32_t row,
                                             int32_t column, CDataBrowser* browser);
    virtual CMouseEventResult onRowMouseMoved(const CPoint& where, const CButtonState& buttons, int32_t row,
                                              int32_t column, CDataBrowser* browser);
    virtual CMouseEventResult onRowMouseUp(const CPoint& where, const CButtonState& buttons, int32_t row,
                                           int32_t column, CDataBrowser* browser);

    // Relative to row 0's top-left, the origin of the points the row hooks receive.
    CRect getRowRectRelative(int32_t row);
    void lockRows() { Core::Threads::lock(listLock_); }
    void unlockRows() { Core::Threads::unlock(listLock_); }
    GUI_ListViewDB* getListSource() const { return source_; }
    // The row's text, cut to 128 characters.
    static void setRowText(Row& row, const char* text);

private:
    GUI_ListViewDB* source_;
    std::vector<Row> rows_;
    Core::Threads::Lock listLock_;
};

}  // namespace Merra
