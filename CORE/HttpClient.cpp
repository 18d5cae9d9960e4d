#include "CORE/HttpClient.h"

#include <openssl/x509.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Core::http {

namespace {

std::mutex trustedMutex;
std::string trustedFile;

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

}  // namespace

UrlParts split_url(const std::string& url)
{
    UrlParts parts;
    if (startsWithNoCase(url, "https://")) {
        parts.secure = true;
        parts.known_scheme = true;
        parts.port = 443;
    } else if (startsWithNoCase(url, "http://")) {
        parts.known_scheme = true;
        parts.port = 80;
    }
    const size_t slashes = url.find("//");
    const size_t hostStart = slashes == std::string::npos ? 0 : slashes + 2;
    const size_t hostEnd = url.find_first_of(":/", hostStart);
    parts.host = url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    parts.path_start = url.find('/', hostStart);
    if (hostEnd != std::string::npos && url[hostEnd] == ':' && hostEnd + 1 < url.size())
        parts.port = static_cast<int>(std::strtol(url.c_str() + hostEnd + 1, nullptr, 10));
    return parts;
}

namespace {

// The system's roots plus the trusted file, or null when no file is set.
X509_STORE* makeTrustStore()
{
    std::string file;
    {
        std::lock_guard<std::mutex> hold(trustedMutex);
        file = trustedFile;
    }
    if (file.empty())
        return nullptr;
    X509_STORE* store = X509_STORE_new();
    if (!store)
        return nullptr;
    X509_STORE_set_default_paths(store);
    X509_STORE_load_file(store, file.c_str());
    return store;
}

}  // namespace

std::unique_ptr<httplib::ClientImpl> create_client(const char* url)
{
    const UrlParts parts = split_url(url ? url : "");
    if (!parts.known_scheme || parts.host.empty())
        return nullptr;
    std::unique_ptr<httplib::ClientImpl> client;
    if (parts.secure) {
        auto secure = std::make_unique<httplib::SSLClient>(parts.host, parts.port);
        secure->enable_server_certificate_verification(true);
        if (X509_STORE* store = makeTrustStore())
            secure->set_ca_cert_store(store);  // the client's context takes it over
        client = std::move(secure);
    } else {
        client = std::make_unique<httplib::ClientImpl>(parts.host, parts.port);
    }
    client->set_connection_timeout(kClientTimeoutSeconds);
    client->set_read_timeout(kClientTimeoutSeconds);
    client->set_write_timeout(kClientTimeoutSeconds);
    return client;
}

std::string get_request_path(const char* url)
{
    const std::string text = url ? url : "";
    const UrlParts parts = split_url(text);
    return parts.path_start == std::string::npos ? std::string("/") : text.substr(parts.path_start);
}

bool is_secure_url(const std::string& url) { return startsWithNoCase(url, "https://"); }

void setTrustedCertificates(const std::string& ca_file)
{
    std::lock_guard<std::mutex> hold(trustedMutex);
    trustedFile = ca_file;
}

}  // namespace Core::http
