#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "lib/Merra_CDataBrowser.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "source/online/CDownloadManager.h"

namespace BManager {
class account_data_t;
struct account_expansion_t;
}  // namespace BManager

namespace Merra {

class CBitmap;
class CMGRBase;

// The account's expansions on the content manager's main page, one row of 60 each, drawn from
// the window's account record. A click on a row's download button downloads the expansion into
// the content location, unpacks a ".zip" and imports the package; the row shows each step.
// The download, unpack and import run on worker threads: they never touch a row themselves but
// hand each change to the GUI thread by the row's uid, where a row no longer listed (a logout,
// a new login) is skipped.
class CExpansionView : public CDataBrowser, public IDataBrowser, public IScrollViewScrollbarDrawer {
public:
    static constexpr double kRowHeight = 60;
    static constexpr int32_t kStateIdle = 0;
    static constexpr int32_t kStateDownloading = 1;
    static constexpr int32_t kStateUnpacking = 2;
    static constexpr int32_t kStateImporting = 3;

    CExpansionView(const CRect& size, CFrame* frame, CMGRBase* window);
    ~CExpansionView() override;

    virtual void drawHeaderRow(const BManager::account_expansion_t& entry, CDrawContext* context, const CRect& row);
    virtual void drawStoreRow(const BManager::account_expansion_t& entry, CDrawContext* context, const CRect& row);
    virtual void drawExpansionRow(const BManager::account_expansion_t& entry, CDrawContext* context,
                                  const CRect& row);

    // GUI thread. Nothing starts while a download of the entry is listed.
    void trigger_download(const BManager::account_expansion_t* entry);
    // On the download's worker: unpacks the archive, then imports its package.
    void trigger_unzip(uint64_t uid, const std::string& archivePath);
    // On the worker that finished the download or the unpacking; returns when the import ends.
    void trigger_import(uint64_t uid, const std::string& packagePath);
    // The download's progress report, any thread.
    void reportDownloadProgress(uint64_t uid, float fraction, const BManager::www::statistic_info_t* statistics);

    // The 30 x 30 box at the row's right end; empty without the button picture.
    CRect getDownloadButtonRect(const CRect& row) const;
    CMessageResult onAccountDataUpdated(CBaseObject* sender, const char* message);

    // The download button is offered: a url of two characters or more, downloads allowed and idle.
    static bool isFetchable(const BManager::account_expansion_t& entry);
    // MiB per second over the report's interval; the current rate for an interval of 0.
    static float measuredRate(const BManager::www::statistic_info_t& statistics, float currentRate);
    // "Word - 12.34%" while the rate is above 0, else the word; empty for the idle state.
    static std::string stateText(const BManager::account_expansion_t& entry);

    // Told on the GUI thread after each change a worker handed over, with the changed row.
    std::function<void(const BManager::account_expansion_t& row)> rowChanged;

    int32_t getHoverRow() const { return hoverRow_; }
    CBitmap* getButtonPicture() const { return buttonPicture_; }

    // IDataBrowser
    int32_t dbGetNumRows(CDataBrowser* browser) override;
    int32_t dbGetNumColumns(CDataBrowser*) override { return 1; }
    double dbGetCurrentColumnWidth(int32_t column, CDataBrowser* browser) override;
    double dbGetDefaultRowHeight(CDataBrowser*) override { return kRowHeight; }
    void dbDrawHeader(CDrawContext*, const CRect&, int32_t, int32_t, CDataBrowser*) override {}
    void dbDrawCell(CDrawContext* context, const CRect& rect, int32_t row, int32_t column, int32_t flags,
                    CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseDown(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t column,
                                    CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseMoved(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t column,
                                     CDataBrowser* browser) override;

    // IScrollViewScrollbarDrawer: no track, a grey scroller.
    void drawBackground(CDrawContext*, const CRect&, int32_t, CScrollViewScrollbar*) override {}
    void drawScroller(CDrawContext* context, const CRect& scroller, int32_t direction,
                      CScrollViewScrollbar* bar) override;

private:
    // The entry of a cell, null outside the list.
    BManager::account_expansion_t* entryAt(int32_t row, int32_t column) const;
    // GUI thread: the listed row of that uid, or null.
    BManager::account_expansion_t* findRow(uint64_t uid) const;
    // Any thread: the row's new state, applied on the GUI thread. keepRate passes the row's
    // own rate again.
    void postProgress(uint64_t uid, int32_t state, float progress, float rate, bool keepRate = false);

    BManager::account_data_t* account_;
    CMGRBase* window_;
    CBitmap* buttonPicture_ = nullptr;
    int32_t hoverRow_ = -1;
};

}  // namespace Merra
