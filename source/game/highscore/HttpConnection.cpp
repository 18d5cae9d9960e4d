/*
 * Runs a single GET over a socket in fixed steps: resolve the host, build the text, connect and
 * send, collect the header lines, then interpret them. A step that fails after the socket exists
 * ends in failRequest, which closes the socket and wipes the reply's fields. After a successful
 * open the body is still unread on the socket, and read takes it piece by piece. The waits for
 * connect, send and receive are each cut to what remains of the one deadline set at the start of
 * open.
 */
#include "source/game/highscore/HttpConnection.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Zapfield {

namespace {

constexpr const char* kScheme = "http://";
constexpr size_t kSchemeLength = 7;

}  // namespace

// The deadline starts out as already reached; open sets the real one.
HttpConnection::HttpConnection(int deadlineMs)
    : socket(os::kInvalidSocket), port(0), connected(false), status(0), contentLength(-1), contentType(0), failed(0),
      deadlineMs_(deadlineMs), deadline_(std::chrono::steady_clock::now())
{
}

HttpConnection::~HttpConnection()
{
    closeSocket();
    connected = false;
}

int HttpConnection::contentTypeCode(const char* type)
{
    // Zero stands for a missing or different type, while open and failRequest store -1 in
    // contentType, so -1 there means that no type header was read.
    if (!type)
        return 0;
    if (strcasecmp(type, "text/html") == 0)
        return 2;
    if (strcasecmp(type, "application/octet-stream") == 0)
        return 1;
    return 0;
}

int HttpConnection::getContentLength() const
{
    // The header's value is kept in 64 bits and clamped here: a length of 3000000000 is reported
    // as 2147483647 instead of wrapping to a negative number.
    if (contentLength > INT_MAX)
        return INT_MAX;
    return contentLength < INT_MIN ? INT_MIN : int(contentLength);
}

bool HttpConnection::open(const char* url, unsigned short newPort)
{
    // Set before name resolution, so the time that takes is also charged to the connect, the send
    // and the reads. With 10000 ms and 4000 used up by the end of open, the first read waits at
    // most 6000.
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs_);
    // An object can be opened again: the earlier socket is closed and the earlier reply's fields
    // are reset before anything new is stored.
    closeSocket();
    connected = false;
    status = 0;
    contentType = -1;
    fileName.clear();
    contentLength = -1;
    headerLines.clear();
    socket = os::socketCreateTcp();
    if (socket == os::kInvalidSocket)
        return false;
    splitUrl(url);
    if (!os::socketResolveIPv4(hostName.c_str(), newPort, address)) {
        port = 0;
        hostName.clear();
        path.clear();
        failRequest();
        return false;
    }
    port = newPort;
    std::string request;
    // A request too long for the buffer is not sent at all.
    if (!buildRequest(request) || !connectAndSend(request) || !readHeaderLines()) {
        failRequest();
        return false;
    }
    parseHeaders();
    // The header arrived whole, but a status outside 200 to 299 still counts as failure;
    // failRequest then resets the status too, so a 404 is seen by the caller as 0.
    connected = failed == 0;
    if (!connected)
        failRequest();
    return connected;
}

void HttpConnection::splitUrl(const char* url)
{
    if (!url)
        return;
    const char* rest = strncasecmp(url, kScheme, kSchemeLength) == 0 ? url + kSchemeLength : url;
    const char* slash = std::strchr(rest, '/');
    if (!slash)
        return;
    hostName.assign(rest, size_t(slash - rest));
    path = slash + 1;
}

// The server reads lines ended by a bare line feed, and the request's end as LF CR LF.
bool HttpConnection::buildRequest(std::string& request) const
{
    request = "GET /";
    for (char character : path) {
        if (character == ' ')
            request += "%20";
        else
            request += character;
    }
    request += " HTTP/1.1\nHost: " + hostName + "\n\r\n";
    return request.size() <= kRequestCapacity;
}

bool HttpConnection::connectAndSend(const std::string& request)
{
    const int left = remainingMs();
    if (left <= 0 || os::socketConnectWithin(socket, address, uint32_t(left)) != 0)
        return false;
    // The connect may have used up the time, so the timeout is held at 1 ms or more.
    if (!os::socketSetSendTimeout(socket, uint32_t(std::max(1, remainingMs()))))
        return false;
    // A send that takes only part of the request counts as a failure; the rest is not retried.
    return os::socketSend(socket, request.data(), request.size()) == long(request.size());
}

// One byte per receive, so that nothing of the body is taken with the header.
bool HttpConnection::readHeaderLines()
{
    char line[kLineCapacity] = {};
    size_t length = 0;
    for (;;) {
        // Renewed for each byte, because a timeout set once would start afresh with every receive
        // and let a slow server stretch the header far past the deadline.
        if (!armReceive())
            return false;
        char byte = 0;
        if (os::socketReceive(socket, &byte, 1, false) <= 0)
            return false;
        line[length++] = byte;
        if (byte == '\n') {
            // The blank line, CR LF or a lone LF, ends the header.
            if (length <= 2 && (length == 1 || line[0] == '\r'))
                return true;
            // A lone line feed has already returned, so length is at least 2 here. "AB\r\n" has
            // length 4 and stores 2 characters; "AB\n" has length 3 and stores 2 as well.
            const size_t end = line[length - 2] == '\r' ? length - 2 : length - 1;
            if (headerLines.size() == kMostHeaderLines)
                return false;
            headerLines.emplace_back(line, end);
            length = 0;
            continue;
        }
        // A line that fills the buffer ends the header; the rest stays for read.
        if (length == kLineCapacity)
            return true;
    }
}

void HttpConnection::parseHeaders()
{
    failed = 0;
    contentLength = -1;
    for (const std::string& line : headerLines) {
        char first[80] = {};
        char second[80] = {};
        char name[512] = {};
        // The widths leave room for the terminating zero in each buffer. "Content-Disposition:
        // attachment; filename=a.png" fills all three; a line without "filename=" as its third
        // part leaves name empty, so an earlier file name stays.
        std::sscanf(line.c_str(), "%79s %79s filename=%511s", first, second, name);
        if (strncasecmp(first, "HTTP", 4) == 0)
            status = int(std::strtol(second, nullptr, 10));
        else if (strcasecmp(first, "Content-Length:") == 0)
            contentLength = std::strtoll(second, nullptr, 10);
        else if (strcasecmp(first, "Content-Type:") == 0)
            contentType = contentTypeCode(second);
        if (name[0])
            fileName = name;
    }
    if (status < 200 || status > 299)
        failed = 1;
}

int HttpConnection::read(char* buffer, int size)
{
    if (!connected || !buffer || size <= 0)
        return 0;
    if (!armReceive())
        return -1;
    return int(os::socketReceive(socket, buffer, size_t(size), false));
}

bool HttpConnection::armReceive()
{
    const int left = remainingMs();
    return left > 0 && os::socketSetReceiveTimeout(socket, uint32_t(left));
}

int HttpConnection::remainingMs() const
{
    using std::chrono::milliseconds;
    // Goes negative once the deadline has passed; the clamp turns that into 0, which armReceive
    // and connectAndSend treat as out of time.
    const auto left = std::chrono::duration_cast<milliseconds>(deadline_ - std::chrono::steady_clock::now());
    return int(std::max<int64_t>(0, left.count()));
}

void HttpConnection::closeSocket()
{
    if (socket >= 0)
        os::socketClose(socket);
    // Forgetting the handle lets failRequest, open and the destructor all call this without
    // closing the same socket number twice.
    socket = os::kInvalidSocket;
}

void HttpConnection::failRequest()
{
    closeSocket();
    contentType = -1;
    status = 0;
    fileName.clear();
    contentLength = -1;
    connected = false;
    failed = 1;
}

}  // namespace Zapfield
