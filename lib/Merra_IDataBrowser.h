#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_CView.h"

namespace Merra {

class CDataBrowser;
class CDragContainer;
class CDrawContext;
class Merra_TextEdit;

// The data source of a data browser: it answers every count, size and text, draws every cell
// and header, and receives every mouse and drop event with the cell's row and column. Points
// are relative to the row view's (or the header's) top-left corner. GUI thread, except the
// counts and sizes, which a relayout from another thread asks too.
class IDataBrowser {
public:
    // Flags of dbDrawCell.
    static constexpr int32_t kRowSelected = 2;

    virtual int32_t dbGetNumRows(CDataBrowser* browser) = 0;
    virtual int32_t dbGetNumColumns(CDataBrowser* browser) = 0;
    // False: the column has no limits and cannot be resized from the header.
    virtual bool dbGetColumnDescription(int32_t /*column*/, double& /*minWidth*/, double& /*maxWidth*/,
                                        CDataBrowser* /*browser*/)
    {
        return false;
    }
    virtual double dbGetCurrentColumnWidth(int32_t column, CDataBrowser* browser) = 0;
    virtual void dbSetCurrentColumnWidth(int32_t /*column*/, const double& /*width*/, CDataBrowser* /*browser*/) {}
    virtual double dbGetRowHeight(CDataBrowser* browser, int32_t /*row*/) { return dbGetDefaultRowHeight(browser); }
    virtual double dbGetDefaultRowHeight(CDataBrowser* browser) = 0;
    virtual double dbGetHeaderHeight(CDataBrowser* browser) { return dbGetDefaultRowHeight(browser); }
    // False leaves both outputs untouched.
    virtual bool dbGetLineWidthAndColor(double& /*width*/, CColor& /*colour*/, CDataBrowser* /*browser*/)
    {
        return false;
    }
    virtual void dbWillDrawColumn(CDrawContext* /*context*/, CDataBrowser* /*browser*/) {}
    virtual void dbDrawHeader(CDrawContext* context, const CRect& rect, int32_t column, int32_t flags,
                              CDataBrowser* browser) = 0;
    virtual void dbDrawCell(CDrawContext* context, const CRect& rect, int32_t row, int32_t column, int32_t flags,
                            CDataBrowser* browser) = 0;
    virtual CMouseEventResult dbOnMouseDownOutside(const CPoint& /*where*/, const CButtonState& /*buttons*/,
                                                   CDataBrowser* /*browser*/)
    {
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    virtual CMouseEventResult dbOnMouseDown(const CPoint& /*where*/, const CButtonState& /*buttons*/, int32_t /*row*/,
                                            int32_t /*column*/, CDataBrowser* /*browser*/)
    {
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    virtual CMouseEventResult dbOnMouseMoved(const CPoint& /*where*/, const CButtonState& /*buttons*/, int32_t /*row*/,
                                             int32_t /*column*/, CDataBrowser* /*browser*/)
    {
        return kMouseEventNotHandled;
    }
    virtual CMouseEventResult dbOnMouseUp(const CPoint& /*where*/, const CButtonState& /*buttons*/, int32_t /*row*/,
                                          int32_t /*column*/, CDataBrowser* /*browser*/)
    {
        return kMouseEventNotHandled;
    }
    virtual CMouseEventResult dbOnMouseExited(const CPoint& /*where*/, const CButtonState& /*buttons*/,
                                              CDataBrowser* /*browser*/)
    {
        return kMouseEventNotHandled;
    }
    virtual bool dbOnDrop(CDragContainer* /*drag*/, const CPoint& /*where*/, int32_t /*row*/, int32_t /*column*/,
                          CDataBrowser* /*browser*/)
    {
        return false;
    }
    virtual void dbOnDragMove(CDragContainer* /*drag*/, const CPoint& /*where*/, int32_t /*row*/, int32_t /*column*/,
                              CDataBrowser* /*browser*/)
    {
    }
    // Nothing in the framework calls it.
    virtual void dbOnDragEnter(CDragContainer* /*drag*/, const CPoint& /*where*/, int32_t /*row*/,
                               int32_t /*column*/, CDataBrowser* /*browser*/)
    {
    }
    virtual void dbOnDragLeave(CDragContainer* /*drag*/, const CPoint& /*where*/, int32_t /*row*/,
                               int32_t /*column*/, CDataBrowser* /*browser*/)
    {
    }
    virtual void dbSelectionChanged(CDataBrowser* /*browser*/) {}
    virtual void dbCellTextChanged(int32_t /*row*/, int32_t /*column*/, const char* /*newText*/,
                                   CDataBrowser* /*browser*/)
    {
    }
    // Lets the source set the edit control's font, colours and options before the edit opens.
    virtual void dbCellSetupTextEdit(int32_t /*row*/, int32_t /*column*/, Merra_TextEdit* /*control*/,
                                     CDataBrowser* /*browser*/)
    {
    }
    virtual bool dbWantsHeaderMouseEvents(int32_t /*column*/) { return false; }
    virtual CMouseEventResult dbOnHeaderMouseDown(const CPoint& /*where*/, const CButtonState& /*buttons*/,
                                                  int32_t /*column*/, CDataBrowser* /*browser*/)
    {
        return kMouseEventNotHandled;
    }
    virtual CMouseEventResult dbOnHeaderMouseMoved(const CPoint& /*where*/, const CButtonState& /*buttons*/,
                                                   int32_t /*column*/, CDataBrowser* /*browser*/)
    {
        return kMouseEventNotHandled;
    }
    virtual CMouseEventResult dbOnHeaderMouseUp(const CPoint& /*where*/, const CButtonState& /*buttons*/,
                                                int32_t /*column*/, CDataBrowser* /*browser*/)
    {
        return kMouseEventNotHandled;
    }
    virtual ~IDataBrowser() = default;
};

}  // namespace Merra
