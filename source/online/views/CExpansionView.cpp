#include "source/online/views/CExpansionView.h"

#include <cstdio>
#include <cstring>

#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "CORE/Shell.h"
#include "CORE/ThreadFunctions.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "source/content/CExpansionManager.h"
#include "source/editor/IconGlyph.h"
#include "source/online/ContentManager.h"
#include "source/online/account_data_t.h"
#include "source/online/views/CMGRBase.h"
#include "source/online/views/ContentManagerBitmaps.h"
#include "source/online/views/ContentManagerMessages.h"

namespace Merra {

namespace {

using BManager::account_expansion_t;

constexpr int32_t kViewBlendMode = 2000;
constexpr double kScrollbarWidth = 14;
constexpr double kButtonHalf = 15;
constexpr uint32_t kStoreGlyph = 0xE73D;
constexpr int32_t kUnpackPauseMs = 1000;
constexpr float kNoRate = -1.0f;
constexpr double kBytesPerMiB = 1048576.0;
constexpr int32_t kRegularFace = 0;
constexpr int32_t kBoldFace = 1;

const CColor kHoverVeil(255, 255, 255, 30);
const CColor kHeaderGrey(127, 127, 127, 255);
const CColor kWhite(255, 255, 255, 255);
const CColor kStripRed(255, 0, 0, 255);
const CColor kScrollerGrey(168, 168, 168, 255);

const char* const kStateWords[] = {"", "DOWNLOADING", "DECOMRPESSING", "IMPORTING"};

// Only web addresses go to the desktop's opener: a reply could name a local file or a script.
bool isWebAddress(const std::string& url)
{
    return url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0;
}

// The row's icon in the square at its left end, and its name centred.
void drawIconAndName(const account_expansion_t& entry, CDrawContext* context, const CRect& row)
{
    if (entry.iconBitmap != nullptr)
        entry.iconBitmap->drawAlphaBlend(context, CRect(row.left, row.top, row.left + row.getHeight(), row.bottom),
                                         CPoint(0, 0), 255);
    context->setFont(nullptr, 18, kBoldFace);
    context->setFontColor(kWhite);
    context->drawString(entry.name.c_str(), row, true, kCenterText);
}

}  // namespace

CExpansionView::CExpansionView(const CRect& size, CFrame* frame, CMGRBase* window)
    : CDataBrowser(size, frame, nullptr, kVerticalScrollbar, kScrollbarWidth, nullptr),
      account_(window ? window->getAccount() : nullptr),
      window_(window)
{
    setBlendMode(kViewBlendMode);
    buttonPicture_ = loadContentManagerBitmap("cloud_dl.png");
    setDataBrowser(this);
    if (CScrollViewScrollbar* bar = getVerticalScrollbar())
        bar->setDrawer(this);
    setHandler(kNotifyAccountDataUpdated,
               [this](CBaseObject* sender, const char* message) { return onAccountDataUpdated(sender, message); });
}

CExpansionView::~CExpansionView()
{
    if (CScrollViewScrollbar* bar = getVerticalScrollbar())
        bar->setDrawer(nullptr);
    if (buttonPicture_ != nullptr)
        buttonPicture_->forget();
}

CMessageResult CExpansionView::onAccountDataUpdated(CBaseObject*, const char*)
{
    recalculateLayout(true);
    return kMessageUnknown;
}

int32_t CExpansionView::dbGetNumRows(CDataBrowser*)
{
    return account_ ? int32_t(account_->getExpansions().size()) : 0;
}

double CExpansionView::dbGetCurrentColumnWidth(int32_t, CDataBrowser*) { return getViewSize().getWidth(); }

account_expansion_t* CExpansionView::entryAt(int32_t row, int32_t column) const
{
    if (account_ == nullptr || row < 0 || column < 0)
        return nullptr;
    std::vector<account_expansion_t>& rows = account_->getExpansions();
    const size_t index = size_t(row) + size_t(column);
    return index < rows.size() ? &rows[index] : nullptr;
}

account_expansion_t* CExpansionView::findRow(uint64_t uid) const
{
    if (account_ == nullptr)
        return nullptr;
    for (account_expansion_t& row : account_->getExpansions())
        if (row.uid == uid)
            return &row;
    return nullptr;
}

bool CExpansionView::isFetchable(const account_expansion_t& entry)
{
    return entry.url.size() >= 2 && entry.thirdParty < account_expansion_t::kThirdPartyNoDownload &&
           entry.state == kStateIdle;
}

float CExpansionView::measuredRate(const BManager::www::statistic_info_t& statistics, float currentRate)
{
    if (statistics.milliseconds == 0)
        return currentRate;
    return 1000.0f / float(statistics.milliseconds) * float(statistics.bytes) / float(kBytesPerMiB);
}

std::string CExpansionView::stateText(const account_expansion_t& entry)
{
    if (entry.state < kStateDownloading || entry.state > kStateImporting)
        return "";
    const char* word = kStateWords[entry.state];
    if (!(entry.rate > 0.0f))
        return word;
    char text[64];
    std::snprintf(text, sizeof text, "%s - %.2f%%", word, double(entry.progress) * 100.0);
    return text;
}

CRect CExpansionView::getDownloadButtonRect(const CRect& row) const
{
    if (buttonPicture_ == nullptr)
        return CRect(0, 0, 0, 0);
    const double centreX = row.right - row.getHeight() / 2;
    const double centreY = row.top + row.getHeight() / 2;
    return CRect(centreX - kButtonHalf, centreY - kButtonHalf, centreX + kButtonHalf, centreY + kButtonHalf);
}

void CExpansionView::dbDrawCell(CDrawContext* context, const CRect& rect, int32_t row, int32_t column, int32_t,
                                CDataBrowser*)
{
    const account_expansion_t* entry = entryAt(row, column);
    if (entry == nullptr)
        return;
    if (row == hoverRow_) {
        context->setFillColor(kHoverVeil);
        context->drawRect(rect, kDrawFilled);
    }
    switch (entry->kind) {
    case account_expansion_t::kAccountExpansion: drawExpansionRow(*entry, context, rect); break;
    case account_expansion_t::kMoreHeading: drawHeaderRow(*entry, context, rect); break;
    case account_expansion_t::kOrderExpansion: drawStoreRow(*entry, context, rect); break;
    default: break;
    }
}

void CExpansionView::drawHeaderRow(const account_expansion_t& entry, CDrawContext* context, const CRect& row)
{
    context->setFillColor(kHeaderGrey);
    context->drawRect(row, kDrawFilled);
    context->setFont(nullptr, 16, kBoldFace);
    context->drawString(entry.name.c_str(), row, true, kCenterText);
}

void CExpansionView::drawStoreRow(const account_expansion_t& entry, CDrawContext* context, const CRect& row)
{
    drawIconAndName(entry, context, row);
    if (isFetchable(entry)) {
        const CRect box = getDownloadButtonRect(row);
        drawIconGlyph(context, box, float(box.getHeight()), kStoreGlyph, false);
    }
}

void CExpansionView::drawExpansionRow(const account_expansion_t& entry, CDrawContext* context, const CRect& row)
{
    drawIconAndName(entry, context, row);
    if (entry.installed)
        return;
    if (buttonPicture_ != nullptr && isFetchable(entry))
        buttonPicture_->drawAlphaBlend(context, getDownloadButtonRect(row), CPoint(0, 0), 255);
    if (entry.state < kStateDownloading || entry.state > kStateImporting)
        return;
    context->setFillColor(kStripRed);
    context->drawRect(CRect(row.left, row.bottom - 5, row.left + double(entry.progress) * row.getWidth(), row.bottom),
                      kDrawFilled);
    context->setFont(nullptr, 12, kRegularFace);
    context->setFontColor(kWhite);
    // Its sides are the view's own placement, not the row's.
    const CRect& own = getViewSize();
    const CRect textBox(own.left, row.bottom - 17, own.right, row.bottom - 5);
    context->drawString(stateText(entry).c_str(), textBox, true, kCenterText);
}

void CExpansionView::drawScroller(CDrawContext* context, const CRect& scroller, int32_t, CScrollViewScrollbar*)
{
    context->setFillColor(kScrollerGrey);
    context->drawRect(scroller, kDrawFilled);
}

CMouseEventResult CExpansionView::dbOnMouseDown(const CPoint& where, const CButtonState&, int32_t row,
                                                int32_t column, CDataBrowser*)
{
    const account_expansion_t* entry = entryAt(row, column);
    if (entry == nullptr || entry->kind == account_expansion_t::kMoreHeading)
        return kMouseEventHandled;
    CPoint origin;
    getCellBounds(0, 0).getTopLeft(origin);
    const CPoint point(where.x + origin.x, where.y + origin.y);
    if (!getDownloadButtonRect(getCellBounds(row, column)).pointInside(point))
        return kMouseEventHandled;
    // A box that shows no button or glyph does nothing.
    if (entry->kind == account_expansion_t::kOrderExpansion) {
        if (isFetchable(*entry) && isWebAddress(entry->url))
            Core::shell_open(entry->url.c_str());
    } else if (!entry->installed && isFetchable(*entry)) {
        trigger_download(entry);
    }
    return kMouseEventHandled;
}

CMouseEventResult CExpansionView::dbOnMouseMoved(const CPoint&, const CButtonState&, int32_t row, int32_t,
                                                 CDataBrowser*)
{
    hoverRow_ = row;
    setDirty(true);
    return kMouseEventHandled;
}

void CExpansionView::postProgress(uint64_t uid, int32_t state, float progress, float rate, bool keepRate)
{
    window_->handOver().post([this, uid, state, progress, rate, keepRate] {
        if (account_expansion_t* row = findRow(uid)) {
            account_->setExpansionProgress(row, state, progress, keepRate ? row->rate : rate);
            if (rowChanged)
                rowChanged(*row);
        }
        setDirty(true);
    });
}

void CExpansionView::trigger_download(const account_expansion_t* entry)
{
    if (window_ == nullptr || entry == nullptr)
        return;
    std::string folder = CMGRBase::getContentLocation();
    // Without a location the download would land below the working folder.
    if (folder.empty())
        return;
    Core::add_trailing_slash(folder);
    folder += "expansions/";
    // The download manager's own final path, decoded as it decodes the name it writes.
    const std::string localPath = BManager::www::CDownloadManager::final_file_path(folder, entry->url, "");
    account_->setExpansionLocalPath(const_cast<account_expansion_t*>(entry), localPath);
    const uint64_t uid = entry->uid;
    window_->getDownloadManager()->append_download(
        uid, entry->url, folder,
        [this, uid](float fraction, const BManager::www::statistic_info_t* statistics) {
            reportDownloadProgress(uid, fraction, statistics);
        },
        [this, uid, localPath] {
            // The row goes straight to its next phase: back at 0 it would offer its button again
            // while the work goes on.
            const bool archive = Core::has_extension(localPath.c_str(), "zip");
            postProgress(uid, archive ? kStateUnpacking : kStateImporting, 0.0f, kNoRate);
            if (archive)
                trigger_unzip(uid, localPath);
            else
                trigger_import(uid, localPath);
        });
}

void CExpansionView::reportDownloadProgress(uint64_t uid, float fraction,
                                            const BManager::www::statistic_info_t* statistics)
{
    if (statistics != nullptr && statistics->milliseconds > 0)
        postProgress(uid, kStateDownloading, fraction, measuredRate(*statistics, 0.0f));
    else
        postProgress(uid, kStateDownloading, fraction, 0.0f, true);
}

void CExpansionView::trigger_unzip(uint64_t uid, const std::string& archivePath)
{
    BManager::ContentManager* content = window_->get_content_manager();
    content->unzip_expansions(
        archivePath.c_str(), [this, uid](float fraction) { postProgress(uid, kStateUnpacking, fraction, kNoRate); },
        [this, uid, archivePath](const std::string& packagePath) {
            Core::Threads::sleep_ms(kUnpackPauseMs);
            postProgress(uid, kStateImporting, 0.0f, kNoRate);
            Core::remove_file(archivePath.c_str());
            trigger_import(uid, packagePath);
        });
}

void CExpansionView::trigger_import(uint64_t uid, const std::string& packagePath)
{
    BManager::ContentManager* content = window_->get_content_manager();
    const bool imported = content->import_expansion(
        packagePath.c_str(), [this, uid](float fraction) { postProgress(uid, kStateImporting, fraction, kNoRate); },
        [packagePath] { Core::remove_file(packagePath.c_str()); });
    if (!imported) {
        postProgress(uid, kStateIdle, 0.0f, kNoRate);
        return;
    }
    // The editor's lists take in the new expansion, as after an import from the editor; the
    // rescan runs here on the worker and tells every instance when it is done.
    CExpansionManager::getInstance().rescan();
    // Idle and installed in one step: between two posts the row would offer its button again.
    window_->handOver().post([this, uid] {
        if (account_expansion_t* row = findRow(uid)) {
            account_->setExpansionProgress(row, kStateIdle, 0.0f, kNoRate);
            account_->markInstalled(row);
            if (rowChanged)
                rowChanged(*row);
        }
        setDirty(true);
        notifyFrame(nullptr, kRefreshPluginContent);
    });
}

}  // namespace Merra
