#pragma once

// The content manager's URL helpers: the same client and request-path rule as the core's.

#include <httplib.h>

#include <memory>
#include <string>

namespace BManager::www {

// A TLS client for "https://" (port 443), a plain one for "http://" (port 80), an explicit
// port winning; chain and host name checked. Null for any other scheme.
std::unique_ptr<httplib::ClientImpl> create_client(const char* url);

// From the first '/' after the host to the end, query included.
std::string get_url_path(const char* url);

// Starts OpenSSL once for the process and says so on standard error; true on the call that did.
bool start_openssl();

}  // namespace BManager::www
