#pragma once

// The HTTP or HTTPS client for a URL, and the URL's request path. TLS clients always verify the
// server's chain and host name.

#include <httplib.h>

#include <memory>
#include <string>

namespace Core::http {

constexpr time_t kClientTimeoutSeconds = 300;

// What a URL says about its server. The host follows the first "//" (or starts the text) and
// ends before the next ':' or '/'; a ':' that ends the host and has text behind it gives the
// port (strtol, base 10); otherwise 443 for "https://", 80 for "http://".
struct UrlParts {
    std::string host;
    int port = 0;
    bool secure = false;
    bool known_scheme = false;          // "http://" or "https://", in any case
    size_t path_start = std::string::npos;  // the first '/' after the host
};
UrlParts split_url(const std::string& url);

// "https://" (any case) gives a TLS client on port 443, "http://" a plain one on port 80; a
// number after a ':' that ends the host names the port. Null for any other scheme.
std::unique_ptr<httplib::ClientImpl> create_client(const char* url);

// From the first '/' after the host to the end, query included; "/" when the URL has no path.
std::string get_request_path(const char* url);

// True for a URL that begins with "https://", in any case.
bool is_secure_url(const std::string& url);

// A CA file (PEM) trusted next to the system's roots by clients made from now on; empty trusts
// the system's roots alone. Only adds trust: no check is ever switched off.
void setTrustedCertificates(const std::string& ca_file);

}  // namespace Core::http
