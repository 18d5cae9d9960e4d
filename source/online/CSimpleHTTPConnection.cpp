#include "source/online/CSimpleHTTPConnection.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "source/online/SimpleHTTPText.h"

namespace Tolva {
namespace {

// Checks of the permission to read the body while the header is done; a permission or an
// abort wakes the wait at once.
constexpr auto kPermissionCheck = std::chrono::milliseconds(1000);
// Credentials formatted as "user:password" whose Base64 form fits the authorization field.
constexpr int kLongestCredentials = 189;

bool copyText(char* target, size_t capacity, const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    if (length >= capacity)
        return false;
    std::memcpy(target, text ? text : "", length);
    target[length] = 0;
    return true;
}

}  // namespace

CSimpleHTTPConnection::CSimpleHTTPConnection() = default;

CSimpleHTTPConnection::~CSimpleHTTPConnection() { close(); }

// ---- Driven by the job thread ---------------------------------------------------------------

int CSimpleHTTPConnection::poll(const char* host, uint16_t port, uint8_t** replyOut, int* lengthOut,
                                uint8_t continueFlag, const char* path)
{
    const int32_t state = state_.load();
    switch (state) {
    case kConnectionIdle: {
        if (!prepareRequest(host, port, path, continueFlag)) {
            closeSocket();
            setState(kConnectionFailed);
            return kConnectionFailed;
        }
        std::lock_guard<std::mutex> guard(lock_);
        workerRunning_ = true;
        worker_ = Core::Threads::create_thread(&CSimpleHTTPConnection::workerMain, this,
                                               Core::Threads::kThreadPriorityLowest);
        if (!worker_) {
            workerRunning_ = false;
            os::socketClose(socket_);
            socket_ = os::kInvalidSocket;
            state_.store(kConnectionFailed);
            return kConnectionFailed;
        }
        return kConnectionStarted;
    }
    case kConnectionHeaderDone:
        continueFlag_.store(continueFlag);
        signalChange();
        return kConnectionHeaderDone;
    case kConnectionDone:
        if (replyOut)
            *replyOut = reply_;
        else
            std::free(reply_);
        if (lengthOut)
            *lengthOut = received_.load();
        reply_ = nullptr;
        return kConnectionDone;
    case kConnectionFailed:
        close();
        received_.store(0);
        return kConnectionFailed;
    default:
        return state;
    }
}

bool CSimpleHTTPConnection::prepareRequest(const char* host, uint16_t port, const char* path, uint8_t continueFlag)
{
    freeReply();
    received_.store(0);
    expected_.store(1);
    sizedBody_ = false;
    fileName_[0] = 0;
    if (!copyText(host_, sizeof host_, host) || !copyText(path_, sizeof path_, path))
        return false;
    port_ = port;
    continueFlag_.store(continueFlag);
    const int created = os::socketCreateTcp();
    if (created == os::kInvalidSocket)
        return false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        socket_ = created;
    }
    workerState_ = kConnectionStarted;
    setState(kConnectionStarted);
    return true;
}

void CSimpleHTTPConnection::waitForChange(int32_t seenState, int32_t seenReceived, uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                      [&] { return state_.load() != seenState || received_.load() != seenReceived; });
}

// ---- Ending and aborting --------------------------------------------------------------------

void CSimpleHTTPConnection::reset()
{
    close();
    setState(kConnectionIdle);
}

void CSimpleHTTPConnection::close()
{
    abortWorker();
    Core::Threads::ThreadHandle worker = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        worker = worker_;
        worker_ = nullptr;
    }
    if (worker) {
        Core::Threads::wait_forever(worker);
        Core::Threads::close_handle(worker);
    }
    waitUntilWorkerEnded();
    closeSocket();
    freeReply();
}

void CSimpleHTTPConnection::waitForWorker()
{
    abortWorker();
    waitUntilWorkerEnded();
}

void CSimpleHTTPConnection::abortWorker()
{
    state_.store(kConnectionFailed);
    shutdownSocket();
    signalChange();
}

void CSimpleHTTPConnection::waitUntilWorkerEnded()
{
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] { return !workerRunning_; });
}

// ---- Credentials ----------------------------------------------------------------------------

void CSimpleHTTPConnection::setBasicAuth(const char* user, const char* password)
{
    authorization_[0] = 0;
    if (!user || !password)
        return;
    char credentials[kTextCapacity];
    const int length = std::snprintf(credentials, sizeof credentials, "%s:%s", user, password);
    if (length < 0 || length > kLongestCredentials)
        return;
    const size_t written = encodeBase64Lines(authorization_, credentials, size_t(length), 10000);
    authorization_[written] = 0;
}

// ---- The worker -----------------------------------------------------------------------------

uint32_t CSimpleHTTPConnection::workerMain(void* connection)
{
    auto* self = static_cast<CSimpleHTTPConnection*>(connection);
    self->runRequest();
    {
        std::lock_guard<std::mutex> guard(self->lock_);
        self->workerRunning_ = false;
    }
    self->changed_.notify_all();
    return 0;
}

void CSimpleHTTPConnection::runRequest()
{
    if (!connectToServer() || !sendRequest())
        return finish(kConnectionFailed);
    const int32_t afterHeader = readHeader();
    if (afterHeader != kConnectionReadingBody)
        return finish(afterHeader);
    finish(readBody() ? kConnectionDone : kConnectionFailed);
}

bool CSimpleHTTPConnection::connectToServer()
{
    os::SocketAddressV4 address;
    if (!os::socketResolveIPv4(host_, port_, address))
        return false;
    std::memset(headerLine_, 0, sizeof headerLine_);
    serverAddress_ = address;
    // Basic credentials travel in the clear: they never leave this machine.
    if (authorization_[0] && !os::socketIsLoopback(address))
        return false;
    if (!advance(kConnectionConnecting))
        return false;
    return os::socketConnect(socket_, serverAddress_) == 0 && state_.load() == kConnectionConnecting;
}

bool CSimpleHTTPConnection::sendRequest()
{
    if (!advance(kConnectionSending))
        return false;
    std::string request = "GET /";
    for (const char* at = path_; *at; ++at)
        if (*at == ' ')
            request += "%20";
        else
            request += *at;
    request += " HTTP/1.1\r\nHost: ";
    request += host_;
    request += "\r\n";
    if (authorization_[0]) {
        request += "Authorization: Basic ";
        request += authorization_;
        request += "\r\n";
    }
    request += "\r\n";
    if (request.size() >= kRequestCapacity)
        return false;
    return os::socketSend(socket_, request.data(), request.size()) == long(request.size());
}

int32_t CSimpleHTTPConnection::readHeader()
{
    if (!advance(kConnectionReadingHeader))
        return kConnectionFailed;
    lineLength_ = 0;
    for (;;) {
        char byte = 0;
        const long got = os::socketReceive(socket_, &byte, 1, false);
        if (state_.load() != kConnectionReadingHeader || got <= 0)
            return kConnectionFailed;
        headerLine_[lineLength_++] = byte;
        if (byte == '\n') {
            if (lineLength_ == 2)
                return waitForBodyPermission() ? kConnectionReadingBody : kConnectionFailed;
            if (lineLength_ > 1) {
                headerLine_[lineLength_ - 2] = 0;
                const LineResult result = handleHeaderLine(headerLine_);
                if (result == LineResult::kFail)
                    return kConnectionFailed;
                if (result == LineResult::kNoContent)
                    return kConnectionNoContent;
            }
            lineLength_ = 0;
            continue;
        }
        if (lineLength_ >= int(kHeaderLineCapacity))
            return continueFlag_.load() && advance(kConnectionReadingBody) ? kConnectionReadingBody : kConnectionFailed;
    }
}

bool CSimpleHTTPConnection::waitForBodyPermission()
{
    if (continueFlag_.load())
        return advance(kConnectionReadingBody);
    if (!advance(kConnectionHeaderDone))
        return false;
    {
        std::unique_lock<std::mutex> guard(lock_);
        while (state_.load() == kConnectionHeaderDone && !continueFlag_.load())
            changed_.wait_for(guard, kPermissionCheck);
    }
    return advance(kConnectionReadingBody);
}

CSimpleHTTPConnection::LineResult CSimpleHTTPConnection::handleHeaderLine(char* line)
{
    char first[80] = {};
    char second[80] = {};
    char fileName[kTextCapacity] = {};
    const int tokens = std::sscanf(line, "%79s %79s filename=%255s", first, second, fileName);
    if (tokens < 1)
        return LineResult::kGoOn;
    if (tokens == 3)
        std::memcpy(fileName_, fileName, sizeof fileName_);
    const long value = std::strtol(second, nullptr, 10);
    if (std::strncmp(first, "HTTP", 4) == 0) {
        status_.store(value < 0 || value > 999 ? -1 : int32_t(value));
        if (value < 200 || value > 299)
            return LineResult::kFail;
        return value == 204 ? LineResult::kNoContent : LineResult::kGoOn;
    }
    if (std::strcmp(first, "Content-Length:") == 0)
        return allocateSizedBody(value) ? LineResult::kGoOn : LineResult::kFail;
    // Chunk-size lines would be stored as body bytes: such a reply is not read at all.
    if (strcasecmp(first, "Transfer-Encoding:") == 0 && strcasestr(line + std::strlen(first), "chunked"))
        return LineResult::kFail;
    return LineResult::kGoOn;
}

bool CSimpleHTTPConnection::allocateSizedBody(long length)
{
    if (length < 0 || length > kLargestBody)
        return false;
    freeReply();
    reply_ = static_cast<uint8_t*>(std::malloc(size_t(length) + 1));
    if (!reply_)
        return false;
    reply_[length] = 0;
    expected_.store(int32_t(length));
    sizedBody_ = true;
    return true;
}

bool CSimpleHTTPConnection::readBody()
{
    if (!sizedBody_) {
        reply_ = static_cast<uint8_t*>(std::calloc(kUnsizedBodyCapacity, 1));
        if (!reply_)
            return false;
        expected_.store(kUnsizedBodyCapacity);
    }
    for (;;) {
        const int32_t received = received_.load();
        const int32_t room = expected_.load() - received;
        if (room <= 0)
            break;
        long got = os::socketReceive(socket_, reply_ + received, size_t(room), true);
        if (state_.load() != kConnectionReadingBody || got < 0)
            return false;
        if (got == 0)
            break;
        got = os::socketReceive(socket_, reply_ + received, size_t(room), false);
        if (state_.load() != kConnectionReadingBody || got < 0)
            return false;
        if (got == 0)
            break;
        received_.store(received + int32_t(got));
        signalChange();
    }
    // A body cut short of its announced length is no download.
    if (sizedBody_)
        return received_.load() == expected_.load();
    if (received_.load() < expected_.load())
        return true;
    // Without a length only the server's close ends the body; one that goes on past the buffer
    // would be kept cut.
    char next = 0;
    const long more = os::socketReceive(socket_, &next, 1, true);
    return state_.load() == kConnectionReadingBody && more == 0;
}

void CSimpleHTTPConnection::finish(int32_t finalState)
{
    closeSocket();
    if (finalState != kConnectionFailed && advance(finalState))
        return;
    freeReply();
    setState(kConnectionFailed);
}

// ---- Shared state ---------------------------------------------------------------------------

bool CSimpleHTTPConnection::advance(int32_t next)
{
    int32_t from = workerState_;
    workerState_ = next;
    const bool moved = state_.compare_exchange_strong(from, next);
    signalChange();
    return moved;
}

void CSimpleHTTPConnection::setState(int32_t state)
{
    state_.store(state);
    signalChange();
}

void CSimpleHTTPConnection::signalChange()
{
    { std::lock_guard<std::mutex> guard(lock_); }
    changed_.notify_all();
}

void CSimpleHTTPConnection::closeSocket()
{
    std::lock_guard<std::mutex> guard(lock_);
    os::socketClose(socket_);
    socket_ = os::kInvalidSocket;
}

void CSimpleHTTPConnection::shutdownSocket()
{
    std::lock_guard<std::mutex> guard(lock_);
    os::socketShutdown(socket_);
}

void CSimpleHTTPConnection::freeReply()
{
    std::free(reply_);
    reply_ = nullptr;
}

}  // namespace Tolva
