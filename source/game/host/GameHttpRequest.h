#pragma once

// The game's plain HTTP GET requests: the URL a request is sent to and the exchange its worker
// runs, which reads the whole body (up to a bound) before the game sees it.

#include <cstddef>
#include <string>
#include <vector>

namespace Merra {

// The URL buffer of a request does not grow: longer URLs are cut to one character less.
constexpr size_t kGameUrlCapacity = 4000;
// Read without a "Content-Length" header.
constexpr int kUnsizedBodyCapacity = 65535;
// A larger announced body is not read at all.
constexpr int kLargestGameBody = 1 << 20;

// "http://" (unless the host begins with "http://" or "https://"), the host, "/" (unless the
// path begins with one) and the path (a null path is empty).
std::string gameRequestUrl(const char* host, const char* path);

struct GameHttpReply {
    int status = 0;  // 0 when no status line was read
    std::vector<char> body;
};

// The GET for the URL on the port, then reads until the announced length (65,535 bytes without
// one) or until the peer closes; an announced length above 1 MiB reads nothing.
GameHttpReply fetchGameReply(const std::string& url, int port);

}  // namespace Merra
