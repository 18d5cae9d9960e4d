#pragma once

#include <string>

#include "lib/Merra_CViewContainer.h"

namespace Merra {

class CAccountMenu;
class CBlinkTextLabel;
class CExpansionView;
class CMGRBase;
class CProgressBar;
class CTextLabel2;
class Merra_ActionButton;
class Merra_Label;

// The content manager's account page, shown once the user is logged in: the user name and the
// plug-in's version, the content location (a click opens it), a blinking notice when a newer
// installer is offered, the installer and manual downloads with a progress bar each, and the
// list of the account's expansions.
class CMGRMain : public CViewContainer {
public:
    static constexpr uint64_t kInstallerDownloadId = 0x696E7374;  // 'inst'
    static constexpr uint64_t kManualDownloadId = 0x6D616E6C;     // 'manl'

    CMGRMain(const CRect& size, CFrame* frame, CMGRBase* window);

    // The page's own visibility only; the children keep theirs.
    void setVisible(bool visible) override;

    // The buttons' release: ask where to, then download with the bar showing. GUI thread;
    // nothing while that download runs or when the selector is cancelled.
    void onInstallerReleased();
    void onManualReleased();

    CMGRBase* getWindow() const { return window_; }
    CAccountMenu* getAccountMenu() const { return accountMenu_; }
    Merra_Label* getUserNameLabel() const { return userNameLabel_; }
    Merra_Label* getVersionLabel() const { return versionLabel_; }
    CTextLabel2* getContentLabel() const { return contentLabel_; }
    CBlinkTextLabel* getUpdateNotice() const { return updateNotice_; }
    Merra_ActionButton* getInstallerButton() const { return installerButton_; }
    CProgressBar* getInstallerBar() const { return installerBar_; }
    Merra_ActionButton* getManualButton() const { return manualButton_; }
    CProgressBar* getManualBar() const { return manualBar_; }
    CExpansionView* getExpansionView() const { return expansionView_; }
    const std::string& getManualPath() const { return manualPath_; }
    const std::string& getInstallerFolder() const { return installerFolder_; }

private:
    void init_content_path_controls();
    void init_download_installer();
    void init_download_manual();
    Merra_ActionButton* makeDownloadButton(const CRect& rect, const char* picture);
    CProgressBar* makeProgressBar(const CRect& rect);
    CMessageResult onAccountData(CBaseObject* sender, const char* message);

    Merra_Label* userNameLabel_ = nullptr;  // children, held by the container
    CMGRBase* window_;                      // the owner
    std::string manualPath_;
    std::string installerFolder_;

    CAccountMenu* accountMenu_ = nullptr;
    Merra_Label* versionLabel_ = nullptr;
    CTextLabel2* contentLabel_ = nullptr;
    CBlinkTextLabel* updateNotice_ = nullptr;
    Merra_ActionButton* installerButton_ = nullptr;
    CProgressBar* installerBar_ = nullptr;
    Merra_ActionButton* manualButton_ = nullptr;
    CProgressBar* manualBar_ = nullptr;
    CExpansionView* expansionView_ = nullptr;
};

}  // namespace Merra
