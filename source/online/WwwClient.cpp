#include "source/online/WwwClient.h"

#include <openssl/ssl.h>

#include <atomic>
#include <cstdio>

#include "CORE/HttpClient.h"

namespace BManager::www {

namespace {

std::atomic<bool> openSslStarted{false};

// At load, before any content download.
const bool kStartedAtLoad = start_openssl();

}  // namespace

std::unique_ptr<httplib::ClientImpl> create_client(const char* url) { return Core::http::create_client(url); }

std::string get_url_path(const char* url) { return Core::http::get_request_path(url); }

bool start_openssl()
{
    if (openSslStarted.exchange(true))
        return false;
    OPENSSL_init_ssl(0, nullptr);
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    std::fputs("Warning: thread locking is not implemented\n", stderr);
    return true;
}

}  // namespace BManager::www
