#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CORE/Lock.h"
#include "lib/Merra_CDataBrowser.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_DrawingHelpers.h"

namespace Merra {

class IScrollViewScrollbarDrawer;

// The framework's ready-made single-column list: a data browser that is its own source. It
// keeps text items with a selected flag and an owner's key, draws each row from a frame style
// and a text style (one pair for selected rows), and turns a press on a row into the owner's
// click callback or, without one, a toggle of that row. The item lock guards the items while
// they are added, removed or drawn; it is taken before the browser's lock.
class Merra_ListView : public CDataBrowser, public IDataBrowser {
public:
    struct item_info_t {
        std::string text;
        bool selected = false;
        int64_t key = 0;  // only compared for equality
    };
    using ClickCallback =
        std::function<void(Merra_ListView* list, int32_t row, CRect cell, CPoint point, long buttons)>;
    using ItemPredicate = std::function<bool(const item_info_t& item)>;

    // Laid out at once, as its own source.
    Merra_ListView(const CRect& size, CFrame* frame, int32_t style, int32_t scrollbarWidth);
    ~Merra_ListView() override;

    // Draws at half the context's alpha while disabled.
    void drawRect(CDrawContext* context, const CRect& updateRect) override;

    // The returned pointer, through which callers set the key, lives until the next addition or
    // removal. The browser is not laid out again: callers do that after a batch.
    virtual item_info_t* addItem(std::string text);
    virtual void removeAllItems(bool relayout);
    // Null outside the list.
    virtual item_info_t* getItem(int32_t index);
    virtual int32_t getItemCount();
    // Indexes outside the list are ignored.
    virtual void setItemSelected(int32_t index, bool selected);
    virtual bool isItemSelected(int32_t index);
    // Clears every flag and selects the first item the predicate accepts; the predicate sees
    // every item. An empty predicate changes nothing.
    virtual void selectFirstMatching(ItemPredicate predicate);
    // An index outside the list clears every flag.
    virtual void selectOnly(int32_t index);
    virtual int32_t getFirstSelected();
    // The first item with the key, or -1.
    virtual int32_t findByKey(int64_t key);
    virtual void drawItem(CDrawContext* context, const CRect& cell, int32_t row);
    virtual void onItemClicked(int32_t row, const CRect& cell, const CPoint& where, CButtonState buttons);
    virtual void onItemMouseMoved(int32_t /*row*/, const CRect& /*cell*/, const CPoint& /*where*/) {}
    virtual void onItemMouseDragged(int32_t /*row*/, const CRect& /*cell*/, const CPoint& /*where*/,
                                    CButtonState /*buttons*/)
    {
    }
    virtual void onItemMouseUp(int32_t /*row*/, const CRect& /*cell*/, const CPoint& /*where*/,
                               CButtonState /*buttons*/)
    {
    }

    // To the vertical bar, when there is one.
    void setScrollbarDrawer(IScrollViewScrollbarDrawer* drawer);

    // The list as its own source.
    int32_t dbGetNumRows(CDataBrowser* browser) override;
    int32_t dbGetNumColumns(CDataBrowser* /*browser*/) override { return 1; }
    double dbGetCurrentColumnWidth(int32_t column, CDataBrowser* browser) override;
    double dbGetDefaultRowHeight(CDataBrowser* browser) override;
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

    // Owners and subclasses set these after construction.
    int32_t rowHeight = 12;
    int32_t columnWidth;
    CSkinFile::frame_style_t rowStyle;
    CSkinFile::frame_style_t selectedRowStyle;
    text_style_t textStyle;
    text_style_t selectedTextStyle;
    ClickCallback clickCallback;

private:
    std::vector<item_info_t> items_;
    Core::Threads::Lock itemLock_;
};

}  // namespace Merra
