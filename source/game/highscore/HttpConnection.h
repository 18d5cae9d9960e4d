#pragma once

// One plain HTTP/1.1 GET to the high-score server over a raw TCP socket: the status, the
// content length and one receive of the body. No TLS, redirects or chunked bodies. The whole
// exchange, from open to the last read, has one deadline, so that a silent or dripping server
// cannot hold the request's worker for long.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/OsSocket.h"

namespace Zapfield {

class HttpConnection {
public:
    static constexpr int kDeadlineMs = 10000;
    // The request, its header lines and each reply header line must fit these.
    static constexpr size_t kRequestCapacity = 1024;
    static constexpr size_t kLineCapacity = 1024;
    static constexpr size_t kMostHeaderLines = 64;

    explicit HttpConnection(int deadlineMs = kDeadlineMs);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Sends "GET /" + the URL's text after its host part, with spaces as %20, to the host
    // (a leading "http://" skipped) and reads the reply's header. True for a 2xx status; any
    // failure leaves status 0 and no body to read.
    bool open(const char* url, unsigned short port);
    // -1 without a "Content-Length:" header.
    int getContentLength() const;
    // One receive of at most size bytes: the count, 0 when the server closed or nothing may be
    // read, -1 on an error or when the deadline has passed.
    int read(char* buffer, int size);
    // 2 for "text/html", 1 for "application/octet-stream", any case; else 0.
    static int contentTypeCode(const char* type);

    std::vector<std::string> headerLines;
    std::string hostName;
    std::string path;
    os::SocketAddressV4 address;
    int socket;
    unsigned short port;
    bool connected;
    int status;
    std::string fileName;
    int64_t contentLength;
    int contentType;
    int failed;

private:
    void splitUrl(const char* url);
    // False when it would not fit the request buffer.
    bool buildRequest(std::string& request) const;
    bool connectAndSend(const std::string& request);
    // False when the connection ended, failed or ran out of time before the blank line, or
    // the header had too many lines.
    bool readHeaderLines();
    void parseHeaders();
    // The remaining time set on the socket for the next receive; false once it is spent.
    bool armReceive();
    int remainingMs() const;
    void closeSocket();
    void failRequest();

    int deadlineMs_;
    std::chrono::steady_clock::time_point deadline_;
};

// The game host's name for the reader.
using ZapfieldHttpReader = HttpConnection;

}  // namespace Zapfield
