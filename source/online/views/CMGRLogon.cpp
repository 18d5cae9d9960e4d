#include "source/online/views/CMGRLogon.h"

#include <string>

#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CTextLabel.h"
#include "source/online/CAccountClient.h"
#include "source/online/StoredCredentials.h"
#include "source/online/account_data_t.h"
#include "source/online/views/CMGRBase.h"
#include "source/online/views/CMGRSingleActionButton.h"
#include "source/online/views/CMessageContainer.h"
#include "source/online/views/ContentManagerBitmaps.h"
#include "source/online/views/ContentManagerMessages.h"

namespace Merra {

namespace {

constexpr int32_t kPageBlendMode = 2000;
constexpr int32_t kFieldFontSize = 18;
constexpr int32_t kErrorFontSize = 16;
constexpr int32_t kCentred = 1;

Merra_TextEdit* makeField(const CRect& rect, CFrame* frame, const char* text)
{
    auto* field = new Merra_TextEdit(rect, frame, 0, text, nullptr, 0, nullptr);
    field->editOptions = Merra_TextEdit::kEditOnSingleClick | Merra_TextEdit::kCommitOnFocusLoss;
    field->setTransparency(true);
    field->setBackColor(CColor(103, 103, 103, 255));
    field->setHoriAlign(kCentred);
    field->setFont(&standardFont, kFieldFontSize);
    field->setEditFontSize(kFieldFontSize);
    return field;
}

}  // namespace

CMGRLogon::CMGRLogon(const CRect& size, CFrame* frame, CMGRBase* window) : CViewContainer(size, frame), window_(window)
{
    setBackgroundColor(kContentManagerPanelColor);
    setBlendMode(kPageBlendMode);
    background_ = loadContentManagerBitmap("login.png");
    if (background_) {
        setBackground(background_);
        background_->forget();
    }

    emailField_ = makeField(CRect(101, 232, 499, 280), frame, "email");
    addView(emailField_);
    passwordField_ = makeField(CRect(101, 392, 499, 440), frame, "password");
    passwordField_->setPassword(true);
    addView(passwordField_);

    errorLine_ = new Merra_Label(CRect(0, 880, 600, 900), "", nullptr, 0);
    errorLine_->setFontColor(CColor(255, 0, 0, 255));
    errorLine_->setBackColor(CColor(80, 0, 0, 255));
    errorLine_->setTransparency(false);
    errorLine_->setFont(&standardFont, kErrorFontSize);
    errorLine_->setVisible(false);
    addView(errorLine_);

    loginButton_ = new CMGRSingleActionButton(CRect(101, 677, 499, 760), frame, 0);
    loginButton_->setMode(Merra_ActionButton::kMomentary);
    loginButton_->clickCallback = [this](int32_t buttons) { onLoginClicked(buttons); };
    addView(loginButton_);

    const BManager::account_data_t& record = *window_->getAccount();
    if (!record.getEmail().empty()) {
        emailField_->setText(record.getEmail().c_str());
        passwordField_->setText(record.getPassword().c_str());
    }
    setHandler(kNotifyLogOut, [this](CBaseObject* sender, const char* message) { return onLogOut(sender, message); });
}

CMGRLogon::~CMGRLogon()
{
    // The window ends its page's login before it lets go of its client; this is for a page
    // that goes on its own.
    if (loginThread_ != nullptr)
        endLogin();
}

void CMGRLogon::setVisible(bool visible)
{
    setVisibleRecursive(visible, false);
}

void CMGRLogon::showError(const char* text)
{
    errorLine_->setText(text);
    errorLine_->setVisible(true);
}

void CMGRLogon::onLoginClicked(long)
{
    // One login at a time: the running one uses the record and the window's client.
    if (loggingIn_.load() || window_->isStartupLoginRunning())
        return;
    BManager::account_data_t& record = *window_->getAccount();
    record.setEmail(emailField_->getText());
    record.setPassword(passwordField_->getText());
    if (!record.isEmailValid()) {
        showError("Please enter a valid email address!");
        return;
    }
    if (record.getPassword().empty()) {
        showError("Please enter a password!");
        return;
    }
    if (!record.hasCredentials())
        return;
    window_->showMessage(CMessageContainer::kWait, "Logging in, please wait!");
    // The last worker has ended (loggingIn_ is clear); let go of it before the next.
    endLogin();
    loggingIn_ = true;
    loginThread_ = new std::thread([this] { loginThread(); });
}

void CMGRLogon::loginThread()
{
    const Core::CResult result = BManager::LoginAndRemember(*window_->getAccount(), *window_->getAccountClient());
    const bool failed = result.equals(Core::CResult::error_result);
    const std::string message = result.message;
    window_->handOver().post([this, failed, message] {
        window_->showMessage(CMessageContainer::kHide, "");
        if (failed)
            showError(message.c_str());
        else
            notifyFrame(this, kNotifyLoginSucessfull);
    });
    loggingIn_ = false;
}

void CMGRLogon::endLogin()
{
    window_->endLogin(loginThread_, loggingIn_);
}

CMessageResult CMGRLogon::onLogOut(CBaseObject*, const char*)
{
    passwordField_->setText("");
    return kMessageUnknown;
}

CMGRLogon* createLogonPage(CFrame* frame, CMGRBase* window)
{
    return new CMGRLogon(CRect(0, 0, 600, 900), frame, window);
}

}  // namespace Merra
