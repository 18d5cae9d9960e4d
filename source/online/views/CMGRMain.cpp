#include "source/online/views/CMGRMain.h"

#include "CORE/HttpCodecs.h"
#include "CORE/PathUtils.h"
#include "CORE/Shell.h"
#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_CFileSelector.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CTextLabel.h"
#include "source/editor/CondensedFont.h"
#include "source/editor/widgets/CTextLabel2.h"
#include "source/online/CDownloadManager.h"
#include "source/online/account_data_t.h"
#include "source/online/views/CAccountMenu.h"
#include "source/online/views/CBlinkTextLabel.h"
#include "source/online/views/CExpansionView.h"
#include "source/online/views/CMGRBase.h"
#include "source/online/views/CProgressBar.h"
#include "source/online/views/ContentManagerBitmaps.h"
#include "source/online/views/ContentManagerMessages.h"

namespace Merra {

namespace {

constexpr int32_t kPageBlendMode = 2000;
constexpr int32_t kLabelFace = 1;
constexpr int32_t kLeftAligned = 0;
constexpr int32_t kFolderBrowser = 2;
constexpr int32_t kSaveDialog = 0;
constexpr int32_t kHandCursor = 9;
constexpr int32_t kArrowCursor = 0;
constexpr double kGradientLength = 120;

const CColor kWhite(255, 255, 255, 255);
const CColor kCyan(0, 255, 255, 255);
const CColor kNoticeRed(255, 0, 0, 255);

CRect at(double x, double y, double width, double height) { return CRect(x, y, x + width, y + height); }

template <class Label>
Label* makeLabel(const CRect& rect, const std::string& text, int32_t size)
{
    auto* label = new Label(rect, text.c_str(), nullptr, 0);
    label->setTransparency(true);
    label->setFont(&standardFont, size);
    label->setTextFace(kLabelFace);
    label->setHoriAlign(kLeftAligned);
    label->setFontColor(kWhite);
    return label;
}

// The text after the last '/' of the decoded address.
std::string downloadName(const std::string& url)
{
    return Core::get_last_path_component(Core::http::url_decode(url).c_str());
}

}  // namespace

CMGRMain::CMGRMain(const CRect& size, CFrame* frame, CMGRBase* window) : CViewContainer(size, frame), window_(window)
{
    setBlendMode(kPageBlendMode);

    accountMenu_ = new CAccountMenu(at(10, 10, 64, 64), frame);
    addView(accountMenu_);
    userNameLabel_ = makeLabel<Merra_Label>(at(10, 83, 580, 18), "", 18);
    addView(userNameLabel_);
    versionLabel_ = makeLabel<Merra_Label>(at(22, 170, 350, 16), std::string("Version     : ") + window_->version, 12);
    addView(versionLabel_);
    init_content_path_controls();
    init_download_installer();
    init_download_manual();
    expansionView_ = new CExpansionView(at(10, 286, 577, 566), frame, window_);
    addView(expansionView_);

    if (CBitmap* background = loadContentManagerBitmap("main_internal.png")) {
        setBackground(background);
        background->forget();
    }
    const auto handler = [this](CBaseObject* sender, const char* message) { return onAccountData(sender, message); };
    setHandler(kNotifyLoginSucessfull, handler);
    setHandler(kNotifyAccountDataUpdated, handler);
}

void CMGRMain::setVisible(bool visible)
{
    setVisibleRecursive(visible, false);
}

CMessageResult CMGRMain::onAccountData(CBaseObject*, const char*)
{
    userNameLabel_->setText(window_->getAccount()->getUserName().c_str());
    return kMessageUnknown;
}

void CMGRMain::init_content_path_controls()
{
    contentLabel_ =
        makeLabel<CTextLabel2>(at(22, 248, 400, 16), "Content     : " + CMGRBase::getContentLocation(), 12);
    contentLabel_->mouseDownCallback = [this](CPoint&, const CButtonState&) {
        const std::string location = CMGRBase::getContentLocation();
        if (!location.empty())
            Core::run_process(location.c_str());
        contentLabel_->setFontColor(kWhite);
        return kMouseEventHandled;
    };
    contentLabel_->mouseEnteredCallback = [this](CPoint&, const CButtonState&) {
        contentLabel_->setFontColor(kCyan);
        contentLabel_->setDirty(true);
        if (CFrame* frame = getFrame())
            frame->setCursor(kHandCursor);
        return kMouseEventHandled;
    };
    contentLabel_->mouseMovedCallback = contentLabel_->mouseEnteredCallback;
    contentLabel_->mouseExitedCallback = [this](CPoint&, const CButtonState&) {
        contentLabel_->setFontColor(kWhite);
        contentLabel_->setDirty(true);
        if (CFrame* frame = getFrame())
            frame->setCursor(kArrowCursor);
        return kMouseEventHandled;
    };
    addView(contentLabel_);

    updateNotice_ = new CBlinkTextLabel(at(468, 166, 120, 20), "UPDATE AVAILABLE!");
    updateNotice_->setTransparency(true);
    updateNotice_->setFont(&condensedFont, 11);
    updateNotice_->setTextFace(kLabelFace);
    updateNotice_->setHoriAlign(kLeftAligned);
    updateNotice_->setFontColor(kNoticeRed);
    updateNotice_->setVisible(false);
    updateNotice_->setHandler(kNotifyAccountDataUpdated, [this](CBaseObject*, const char*) {
        updateNotice_->setVisible(window_->is_installer_update_available());
        return kMessageUnknown;
    });
    addView(updateNotice_);
}

Merra_ActionButton* CMGRMain::makeDownloadButton(const CRect& rect, const char* picture)
{
    CBitmap* bitmap = loadContentManagerBitmap(picture);
    const int32_t heightOfOneState = bitmap ? int32_t(bitmap->getHeight() / 2) : 0;
    auto* button = new Merra_ActionButton(rect, getFrame(), static_cast<CControlListener*>(nullptr), 0, bitmap,
                                          heightOfOneState, false, 1.0f);
    button->setMode(Merra_ActionButton::kMomentary);
    button->setAlpha(1.0f);
    if (bitmap)
        bitmap->forget();
    return button;
}

CProgressBar* CMGRMain::makeProgressBar(const CRect& rect)
{
    auto* bar = new CProgressBar(rect, CProgressBar::kDrawBar | CProgressBar::kDrawText);
    bar->setBackColor(CColor(0, 0, 0, 180));
    bar->setBarFrameColor(CColor(0, 0, 0, 255));
    bar->setBarFillColor(CColor(0, 0, 255, 255));
    bar->setBarDrawMode(kDrawFilledAndStroked);
    bar->setLineWidth(1.0f);
    bar->setGradient(CColor(255, 0, 0, 255), CColor(0, 255, 0, 255),
                     CRect(rect.left, rect.top, rect.left + kGradientLength, rect.top));
    bar->setFont(&standardFont, 12);
    bar->setText("");
    bar->setVisible(false);
    return bar;
}

void CMGRMain::init_download_installer()
{
    const CRect rect = at(468, 186, 120, 30);
    installerButton_ = makeDownloadButton(rect, "installer_button.png");
    installerButton_->releaseCallback = [this](int32_t) { onInstallerReleased(); };
    addView(installerButton_);
    installerBar_ = makeProgressBar(rect);
    addView(installerBar_);
}

void CMGRMain::init_download_manual()
{
    const CRect rect = at(468, 231, 120, 30);
    manualButton_ = makeDownloadButton(rect, "manual_button.png");
    manualButton_->releaseCallback = [this](int32_t) { onManualReleased(); };
    addView(manualButton_);
    manualBar_ = makeProgressBar(rect);
    addView(manualBar_);
}

void CMGRMain::onInstallerReleased()
{
    if (installerBar_->isVisible())
        return;
    const std::string url = window_->getInstallerUrl();
    std::vector<std::string> paths;
    {
        CFileSelector selector(getFrame());
        selector.setDefaultFileName(downloadName(url).c_str());
        selector.setTitle("Select download destination...");
        if (!selector.run(kFolderBrowser))
            return;
        selector.getSelectedPaths(paths);
    }
    if (paths.empty())
        return;
    installerFolder_ = paths.front();
    Core::add_trailing_slash(installerFolder_);
    installerBar_->setProgress(0.0f);
    GuiHandOver& handOver = window_->handOver();
    const bool started = window_->getDownloadManager()->append_download(
        kInstallerDownloadId, url, installerFolder_,
        [this, &handOver](float fraction, const BManager::www::statistic_info_t*) {
            handOver.post([this, fraction] { installerBar_->setProgress(fraction); });
        },
        [this, &handOver] {
            handOver.post([this] {
                installerBar_->setVisible(false);
                // An installer is shown in its folder, never started.
                if (!installerFolder_.empty())
                    Core::shell_open(installerFolder_.c_str());
            });
        });
    // A refused download never reports: the button stays usable.
    if (!started)
        installerBar_->setVisible(false);
}

void CMGRMain::onManualReleased()
{
    if (manualBar_->isVisible())
        return;
    const std::string url = window_->getManualUrl();
    const std::string name = downloadName(url);
    std::string extension = Core::get_file_extension_str(name.c_str());  // with its '.'
    const std::string bareExtension = extension.empty() ? std::string() : extension.substr(1);
    std::vector<std::string> paths;
    {
        CFileSelector selector(getFrame());
        selector.setDefaultFileName(name.c_str());
        selector.addFileType(CFileSelector::file_type_t::fromExtension("Quorvel Manual", bareExtension.c_str(),
                                                                        bareExtension.c_str()));
        if (!selector.run(kSaveDialog))
            return;
        selector.getSelectedPaths(paths);
    }
    if (paths.empty())
        return;
    std::string chosen = paths.front();
    if (!Core::has_extension(chosen.c_str(), bareExtension.c_str()))
        chosen += extension;
    const std::string folder = Core::get_file_directory_str(chosen.c_str());
    const std::string fileName = Core::get_last_path_component(chosen.c_str());
    // Where the download manager writes it, which decodes the name it is given.
    manualPath_ = BManager::www::CDownloadManager::final_file_path(folder, url, fileName);
    manualBar_->setProgress(0.0f);
    GuiHandOver& handOver = window_->handOver();
    const bool started = window_->getDownloadManager()->append_download_with_new_name(
        kManualDownloadId, url, folder, fileName,
        [this, &handOver](float fraction, const BManager::www::statistic_info_t*) {
            handOver.post([this, fraction] { manualBar_->setProgress(fraction); });
        },
        [this, &handOver] {
            handOver.post([this] {
                manualBar_->setVisible(false);
                if (manualPath_.empty())
                    return;
                // Only a PDF is opened; anything else could be a program, so it is shown in its
                // folder.
                if (Core::has_extension(manualPath_.c_str(), "pdf"))
                    Core::shell_open(manualPath_.c_str());
                else
                    Core::shell_open(Core::get_file_directory_str(manualPath_.c_str()).c_str());
            });
        });
    if (!started)
        manualBar_->setVisible(false);
}

}  // namespace Merra
