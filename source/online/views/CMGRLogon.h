#pragma once

#include <atomic>
#include <thread>

#include "lib/Merra_CViewContainer.h"

namespace Merra {

class CBitmap;
class CMGRBase;
class CMGRSingleActionButton;
class Merra_Label;
class Merra_TextEdit;

// The content manager's login page: the account's e-mail address and password, a log-in button
// and an error line. A click checks both texts and logs in on a worker thread; success tells the
// window, which shows its account page, and a failure shows the server's text.
class CMGRLogon : public CViewContainer {
public:
    CMGRLogon(const CRect& size, CFrame* frame, CMGRBase* window);
    // Ends and joins a login still running.
    ~CMGRLogon() override;

    // The page's own visibility only, as the window's: the error line keeps its own.
    void setVisible(bool visible) override;

    // GUI thread. Ignored while a login of the page or the window's start-up login runs: the
    // worker uses the account record and the window's client.
    void onLoginClicked(long buttons);
    // The password field empties; the e-mail stays.
    CMessageResult onLogOut(CBaseObject* sender, const char* message);
    // Cancels a running login and waits for its worker; the window calls it before it lets go
    // of its account client.
    void endLogin();

    bool isLoggingIn() const { return loggingIn_.load(); }
    Merra_TextEdit* getEmailField() const { return emailField_; }
    Merra_TextEdit* getPasswordField() const { return passwordField_; }
    Merra_Label* getErrorLine() const { return errorLine_; }
    CMGRSingleActionButton* getLoginButton() const { return loginButton_; }

private:
    void loginThread();
    void showError(const char* text);

    CMGRBase* window_;  // the owner
    CBitmap* background_ = nullptr;  // held by the container
    std::thread* loginThread_ = nullptr;
    std::atomic<bool> loggingIn_{false};
    Merra_TextEdit* emailField_ = nullptr;     // children, held by the container
    Merra_TextEdit* passwordField_ = nullptr;
    Merra_Label* errorLine_ = nullptr;
    CMGRSingleActionButton* loginButton_ = nullptr;
};

// The window's login page over (0, 0) to (600, 900).
CMGRLogon* createLogonPage(CFrame* frame, CMGRBase* window);

}  // namespace Merra
