#include "source/online/views/CMGRBase.h"

#include <tinyxml.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "CORE/FileSystem.h"
#include "CORE/XmlText.h"
#include "Controls/Merra_ActionButton.h"
#include "lib/Merra_CBitmap.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/online/CAccountClient.h"
#include "source/online/CDownloadManager.h"
#include "source/online/ContentManager.h"
#include "source/online/StoredCredentials.h"
#include "source/online/account_data_t.h"
#include "source/online/views/CMGRLogon.h"
#include "source/online/views/CMGRMain.h"
#include "source/online/views/CMessageContainer.h"
#include "source/online/views/ContentManagerBitmaps.h"
#include "source/online/views/ContentManagerMessages.h"

namespace Merra {

namespace {

constexpr int32_t kWindowBlendMode = 2000;
constexpr const char* kConfigFile = "Brennix/KDR Quorvel/config.xml";

}  // namespace

CMGRBase::CMGRBase(const CRect& size, CViewContainer* parent)
    : CViewContainer(size, parent ? parent->getFrame() : nullptr), parent(parent)
{
    Core::Threads::create_lock(lock);
    setBlendMode(kWindowBlendMode);
    setBackgroundColor(kContentManagerPanelColor);

    accountClient = new BManager::CAccountClient(this);
    account = new BManager::account_data_t(this);
    downloadManager = new BManager::www::CDownloadManager();
    contentManager = new BManager::ContentManager();
    contentManager->set_content_path(getContentLocation().c_str());
    contentManager->scan_installed_expansions();
    BManager::LoadStoredCredentials(*account);

    setHandler(kNotifyLoginSucessfull, [this](CBaseObject*, const char*) {
        showAccountPage();
        return kMessageUnknown;
    });
    setHandler(kNotifyLogOut, [this](CBaseObject*, const char*) {
        logout();
        return kMessageUnknown;
    });
    setHandler(kTriggerStartup, [this](CBaseObject*, const char*) {
        startup();
        return kMessageUnknown;
    });

    CFrame* frame = getFrame();
    logonPage = createLogonPage(frame, this);
    addPage(logonPage, kLoginPageTag);
    addPage(new CMGRMain(CRect(0, 0, 600, 900), frame, this), kAccountPageTag);
    showPage(kLoginPageTag);
    addCloseButton();

    messagePanel = new CMessageContainer(CRect(0, 0, size.getWidth(), size.getHeight()), frame);
    addView(messagePanel);
}

void CMGRBase::addPage(CView* page, int32_t tag)
{
    addView(page);
    page->setTag(tag);
    pages.push_back(page);
}

void CMGRBase::addCloseButton()
{
    CBitmap* picture = loadContentManagerBitmap("close_button.png");
    auto* button = new Merra_ActionButton(CRect(566, 2, 566 + 32, 2 + 32), getFrame(), nullptr, 0, picture, 32, false,
                                          1.0f);
    button->setMode(Merra_ActionButton::kMomentary);
    button->clickCallback = [this](int32_t) {
        if (parent)
            parent->setVisible(false);
        notifyFrame(nullptr, kCloseBman);
    };
    addView(button);
    if (picture)
        picture->forget();
}

CMGRBase::~CMGRBase()
{
    closing = true;
    handOver_.revoke();
    endLogin(startupThread, startupRunning);
    logonPage->endLogin();
    delete downloadManager;
    delete contentManager;
    account->clearExpansions();
    delete accountClient;
    delete account;
    Core::Threads::destroy_lock(lock);
}

void CMGRBase::endLogin(std::thread*& worker, const std::atomic<bool>& running)
{
    if (worker == nullptr)
        return;
    // A cancel before the request has started misses it: ask again until the worker is done.
    while (running.load()) {
        accountClient->cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker->join();
    delete worker;
    worker = nullptr;
}

void CMGRBase::onGuiThread(std::function<void()> work)
{
    const gui::WindowSystem* windows = gui::existingWindowSystem();
    if (windows && windows->hasGuiThread() && !windows->onGuiThread())
        handOver_.post(std::move(work));
    else
        work();
}

void CMGRBase::set_installer_url(const std::string& url)
{
    onGuiThread([this, url] { installerUrl = url; });
}

void CMGRBase::set_manual_url(const std::string& url)
{
    onGuiThread([this, url] { manualUrl = url; });
}

void CMGRBase::set_installer_version(const char* version)
{
    onGuiThread([this, text = std::string(version ? version : "")] { installerVersion = text; });
}

void CMGRBase::setVisible(bool visible)
{
    setVisibleRecursive(visible, false);
}

void CMGRBase::startup()
{
    // One login at a time: a running one uses the record and the client.
    if (!account->hasCredentials() || startupRunning.load() || logonPage->isLoggingIn())
        return;
    showMessage(CMessageContainer::kWait, "Try to log in, please wait!");
    endLogin(startupThread, startupRunning);  // the last one has ended
    startupRunning = true;
    startupThread = new std::thread([this] { startupLogin(); });
}

void CMGRBase::startupLogin()
{
    {
        Core::Threads::ScopedLock guard(&lock);
        const Core::CResult result = BManager::LoginAndRemember(*account, *accountClient);
        const bool failed = result.equals(Core::CResult::error_result);
        handOver_.post([this, failed] {
            showMessage(CMessageContainer::kHide, "");
            if (failed)
                showPage(kLoginPageTag);
            else if (!closing.load())
                showAccountPage();
        });
    }
    startupRunning = false;
}

void CMGRBase::showPage(int32_t tag)
{
    for (CView* page : pages)
        page->setVisible(page->getTag() == tag);
}

void CMGRBase::showAccountPage()
{
    notifyFrame(this, kNotifyAccountDataUpdated);
    showPage(kAccountPageTag);
}

void CMGRBase::showMessage(uint32_t kind, const std::string& text)
{
    if (messagePanel == nullptr)
        return;
    bringToFront(messagePanel);
    messagePanel->showMessage(kind, text);
}

void CMGRBase::logout()
{
    showPage(kLoginPageTag);
    account->clearExpansions();
    BManager::ForgetStoredPassword(*account);
}

int32_t CMGRBase::packVersion(const char* text)
{
    int major = 1, minor = 0, patch = 0;
    if (text != nullptr && std::strchr(text, '.') != nullptr)
        std::sscanf(text, "%i.%i.%i", &major, &minor, &patch);
    // Fields of 256 and more run into the next one, as the packed value always has.
    return int32_t(uint32_t(patch) | (uint32_t(minor) << 8) | (uint32_t(major) << 16));
}

bool CMGRBase::is_installer_update_available() const
{
    const int32_t ours = packVersion(version);
    if (installerVersion.find('.') == std::string::npos)
        return ours < packVersion(nullptr);
    return ours < packVersion(installerVersion.c_str());
}

std::string CMGRBase::getContentLocation()
{
    char path[2048];
    Core::get_special_folder(path, Core::kFolderCommonAppData, kConfigFile, sizeof path);
    if (path[0] == 0)
        return "";
    TiXmlDocument document;
    if (!Core::load_xml_file(document, path))
        return "";
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr || std::strcmp(root->Value(), "Quorvel") != 0)
        return "";
    const TiXmlElement* location = root->FirstChildElement("ContentLocation");
    const char* value = location ? location->Attribute("value") : nullptr;
    return value ? value : "";
}

}  // namespace Merra
