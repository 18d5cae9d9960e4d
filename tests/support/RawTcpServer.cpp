#include "support/RawTcpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace testsupport {

RawTcpServer::RawTcpServer(std::vector<Step> script) : script_(std::move(script))
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { serve(); });
}

RawTcpServer::~RawTcpServer()
{
    if (wake_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
    }
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
    if (wake_ >= 0)
        ::close(wake_);
}

int RawTcpServer::connections() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return int(received_.size());
}

std::string RawTcpServer::received(int index) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return index >= 0 && size_t(index) < received_.size() ? received_[size_t(index)] : std::string();
}

bool RawTcpServer::waitForRequests(int count, int limitMs) const
{
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(limitMs), [&] {
        int done = 0;
        for (bool request : requestDone_)
            done += request ? 1 : 0;
        return done >= count;
    });
}

bool RawTcpServer::waitForClosed(int index, int limitMs) const
{
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(limitMs),
                             [&] { return size_t(index) < closed_.size() && closed_[size_t(index)]; });
}

void RawTcpServer::serve()
{
    for (;;) {
        pollfd watched[2] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno != EINTR)
            return;
        if (watched[1].revents)
            return;
        if (!(watched[0].revents & POLLIN))
            continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0)
            continue;
        size_t index = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            index = received_.size();
            received_.emplace_back();
            requestDone_.push_back(false);
            closed_.push_back(false);
        }
        changed_.notify_all();
        serveConnection(client, index);
        ::close(client);
        {
            std::lock_guard<std::mutex> guard(lock_);
            closed_[index] = true;
        }
        changed_.notify_all();
    }
}

void RawTcpServer::serveConnection(int client, size_t index)
{
    if (!readRequest(client, index))
        return;
    for (const Step& step : script_) {
        switch (step.kind) {
        case Step::kSend:
            if (!sendAll(client, step.bytes))
                return;
            break;
        case Step::kPause:
            if (waitStopped(step.milliseconds))
                return;
            break;
        case Step::kClose:
            return;
        case Step::kSilence: {
            pollfd watched[2] = {{client, POLLIN | POLLRDHUP, 0}, {wake_, POLLIN, 0}};
            while (::poll(watched, 2, -1) >= 0 && !watched[1].revents) {
                char ignored[256];
                const ssize_t got = ::recv(client, ignored, sizeof ignored, 0);
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
                    return;
            }
            return;
        }
        }
    }
    drain(client, index);
}

bool RawTcpServer::readRequest(int client, size_t index)
{
    std::string request;
    // LF CR LF ends both a standard header and the high-score server's bare-LF one.
    while (request.find("\n\r\n") == std::string::npos) {
        pollfd watched[2] = {{client, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno != EINTR)
            return false;
        if (watched[1].revents)
            return false;
        char byte = 0;
        // One byte at a time, so that nothing behind the header is taken as part of it.
        const ssize_t got = ::recv(client, &byte, 1, 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return false;
        if (got == 1) {
            request += byte;
            std::lock_guard<std::mutex> guard(lock_);
            received_[index] = request;
        }
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        requestDone_[index] = true;
    }
    changed_.notify_all();
    return true;
}

bool RawTcpServer::sendAll(int client, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t now = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (now > 0) {
            sent += size_t(now);
            continue;
        }
        if (now < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd watched[2] = {{client, POLLOUT, 0}, {wake_, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno != EINTR)
            return false;
        if (watched[1].revents || (watched[0].revents & (POLLERR | POLLHUP)))
            return false;
    }
    return true;
}

bool RawTcpServer::waitStopped(int milliseconds)
{
    pollfd watched = {wake_, POLLIN, 0};
    return ::poll(&watched, 1, milliseconds) > 0;
}

void RawTcpServer::drain(int client, size_t index)
{
    char bytes[512];
    ssize_t got = 0;
    while ((got = ::recv(client, bytes, sizeof bytes, 0)) > 0) {
        std::lock_guard<std::mutex> guard(lock_);
        received_[index].append(bytes, size_t(got));
    }
}

}  // namespace testsupport
