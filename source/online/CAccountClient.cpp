#include "source/online/CAccountClient.h"

#include <httplib.h>
#include <tinyxml.h>

#include <cstring>
#include <memory>

#include "CORE/HttpClient.h"
#include "CORE/HttpCodecs.h"
#include "CORE/StringUtils.h"
#include "CORE/XmlText.h"
#include "lib/Merra_CBitmap.h"
#include "source/online/CachedIcon.h"
#include "source/online/ContentManager.h"
#include "source/online/IAccountOwner.h"
#include "source/online/WwwClient.h"
#include "source/online/account_data_t.h"
#include "source/presets/CConfigStore.h"

namespace BManager {

namespace {

constexpr const char* kFormType = "application/x-www-form-urlencoded";

Core::CResult failure(const char* text) { return Core::CResult(1, 0, "%s", text); }

// The value of the element's first child, or null when it has none.
const char* firstChildText(const TiXmlElement& element)
{
    const TiXmlNode* child = element.FirstChild();
    return child != nullptr ? child->Value() : nullptr;
}

bool hasText(const char* text) { return text != nullptr && *text != '\0'; }

// The server's wire format: Base64 values as they are, no percent-encoding.
std::string loginForm(const std::string& email, const std::string& password)
{
    return "email=" + Core::http::base64_encode(email) + "&pass=" + Core::http::base64_encode(password);
}

}  // namespace

int ParseThirdParty(const char* value)
{
    if (value == nullptr)
        return account_expansion_t::kThirdPartyNone;
    if (std::strcmp(value, "download") == 0)
        return account_expansion_t::kThirdPartyDownload;
    if (std::strcmp(value, "no_download") == 0)
        return account_expansion_t::kThirdPartyNoDownload;
    return account_expansion_t::kThirdPartyNone;
}

CAccountClient::CAccountClient(IAccountOwner* owner) : owner(owner), iconLoader(&load_cached_icon)
{
    registerSettings();
    baseUrl = CConfigStore::getValue(kAccountServerUrlSetting);
    loginPath = CConfigStore::getValue(kAccountLoginPathSetting);
}

CAccountClient::~CAccountClient() = default;

void CAccountClient::registerSettings()
{
    CConfigStore::registerSetting(kAccountServerUrlSetting, "", "Account Server URL", 0, nullptr);
    CConfigStore::registerSetting(kAccountLoginPathSetting, "", "Account Login Path", 0, nullptr);
}

bool CAccountClient::serverIsSet() const
{
    return !loginPath.empty() && Core::http::is_secure_url(baseUrl) && baseUrl.size() > std::strlen("https://");
}

Core::CResult CAccountClient::AccountLogin(account_data_t* record)
{
    account = record;
    if (record == nullptr)
        return Core::CResult::error_result;
    // Credentials go to a TLS server only.
    if (!serverIsSet())
        return failure(kNoAccountServerText);
    std::unique_ptr<httplib::ClientImpl> client = www::create_client(baseUrl.c_str());
    if (!client)
        return failure(kNoAccountServerText);
    {
        std::lock_guard<std::mutex> guard(activeLock);
        cancelled = false;
        activeClient = client.get();
    }
    Core::CResult result = postLogin(*client, loginForm(record->getEmail(), record->getPassword()));
    bool wasCancelled = false;
    {
        std::lock_guard<std::mutex> guard(activeLock);
        activeClient = nullptr;
        wasCancelled = cancelled.exchange(false);
    }
    return wasCancelled ? failure(kLoginCancelledText) : result;
}

Core::CResult CAccountClient::postLogin(httplib::ClientImpl& client, const std::string& form)
{
    httplib::Request request;
    request.method = "POST";
    request.path = loginPath;
    request.set_header("Content-Type", kFormType);
    // The body goes out through a provider so that a cancel before it is sent stops the request.
    request.content_length_ = form.size();
    request.content_provider_ = [this, &form](size_t offset, size_t length, httplib::DataSink& sink) {
        return !cancelled.load() && sink.write(form.data() + offset, length);
    };
    std::string body;
    bool tooLarge = false;
    request.content_receiver = [&](const char* data, size_t size, uint64_t, uint64_t) {
        if (body.size() + size > kMaxAccountReplyBytes) {
            tooLarge = true;
            return false;
        }
        body.append(data, size);
        return true;
    };
    httplib::Response response;
    httplib::Error error = httplib::Error::Success;
    const bool answered = client.send(request, response, error);
    if (tooLarge)
        return failure(kInvalidReplyText);
    if (!answered)
        return failure(kConnectionFailedText);
    if (response.status != 200)
        return failure(body.c_str());
    return ParseAccountReply(body.data(), body.size());
}

void CAccountClient::cancel()
{
    std::lock_guard<std::mutex> guard(activeLock);
    if (activeClient == nullptr)
        return;
    cancelled = true;
    activeClient->stop();
}

std::string CAccountClient::MakeAbsoluteUrl(const std::string& link) const
{
    if (link.compare(0, 4, "http") == 0)
        return link;
    return baseUrl + (link.empty() || link[0] != '/' ? "/" : "") + link;
}

Core::CResult CAccountClient::ParseAccountReply(const char* body, size_t length)
{
    if (account != nullptr)
        account->setUserName("");
    if (body == nullptr || length > kMaxAccountReplyBytes)
        return failure(kInvalidReplyText);
    // A NUL inside the body ends the text there.
    TiXmlDocument document;
    const bool parsed = Core::parse_xml_text(document, std::string_view(body, length));
    const TiXmlElement* root = parsed ? document.FirstChildElement("account") : nullptr;
    if (root == nullptr)
        return failure(kInvalidReplyText);
    const TiXmlElement* userName = root->FirstChildElement("username");
    const TiXmlElement* expansionList = root->FirstChildElement("expansionlist");
    const TiXmlElement* orderList = root->FirstChildElement("orderlist");
    const TiXmlElement* installer = root->FirstChildElement("installer_win");
    const TiXmlElement* manual = root->FirstChildElement("manual_en");
    const TiXmlElement* installerVersion = root->FirstChildElement("installer_version");
    if (!userName || !expansionList || !installer || !manual || !installerVersion)
        return failure(kInvalidReplyText);

    if (account != nullptr && hasText(firstChildText(*userName)))
        account->setUserName(firstChildText(*userName));
    if (owner != nullptr) {
        if (hasText(firstChildText(*installer)))
            owner->set_installer_url(MakeAbsoluteUrl(firstChildText(*installer)));
        if (hasText(firstChildText(*manual)))
            owner->set_manual_url(MakeAbsoluteUrl(firstChildText(*manual)));
        if (hasText(firstChildText(*installerVersion)))
            owner->set_installer_version(firstChildText(*installerVersion));
    }
    readExpansionList(*expansionList, account_expansion_t::kAccountExpansion);
    if (orderList != nullptr && orderList->FirstChild() != nullptr) {
        if (account != nullptr) {
            account_expansion_t heading;
            heading.uid = kMoreExpansionsUid;
            heading.name = kMoreExpansionsHeading;
            heading.kind = account_expansion_t::kMoreHeading;
            account->addExpansion(heading);
        }
        readExpansionList(*orderList, account_expansion_t::kOrderExpansion);
    }
    return Core::CResult::ok_result;
}

void CAccountClient::readExpansionList(const TiXmlElement& list, int32_t kind)
{
    for (const TiXmlElement* child = list.FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
        if (child->ValueStr() == "expansion")
            addRow(*child, kind);
}

void CAccountClient::addRow(const TiXmlElement& expansion, int32_t kind)
{
    if (account == nullptr)
        return;
    account_expansion_t row;
    const char* uid = expansion.Attribute("uid");
    row.uid = uid != nullptr ? static_cast<uint64_t>(Core::parse_uint_prefix(uid)) : 0;
    const char* name = expansion.Attribute("name");
    row.name = name != nullptr ? name : "";
    const char* url = expansion.Attribute("url");
    row.url = url != nullptr ? url : "";
    const char* icon = expansion.Attribute("icon");
    row.icon = MakeAbsoluteUrl(icon != nullptr ? icon : "");
    ContentManager* content = owner != nullptr ? owner->get_content_manager() : nullptr;
    row.installed = content != nullptr && content->is_expansion_installed(row.uid);
    row.kind = kind;
    row.thirdParty = ParseThirdParty(expansion.Attribute("third_party"));
    if (icon != nullptr && iconLoader)
        row.iconBitmap = iconLoader(row.icon.c_str());
    if (!account->addExpansion(row) && row.iconBitmap != nullptr)
        row.iconBitmap->forget();
}

}  // namespace BManager
