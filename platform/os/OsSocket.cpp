#include "platform/os/OsSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace os {
namespace {

struct HostMapping {
    std::string address;
    uint16_t port = 0;
    int readySocket = kInvalidSocket;
};

std::mutex g_mapLock;
std::map<std::string, HostMapping> g_hostMap;
// Ready sockets handed out by resolution, taken by the next connect to port 0 on loopback,
// a destination no real connection can have.
std::deque<int> g_pendingReadySockets;

bool fillAddress(const char* numeric, uint16_t port, SocketAddressV4& out)
{
    in_addr parsed{};
    if (inet_pton(AF_INET, numeric, &parsed) != 1)
        return false;
    out = SocketAddressV4{};
    out.family = AF_INET;
    out.portNetworkOrder = htons(port);
    std::memcpy(out.address, &parsed.s_addr, 4);
    return true;
}

sockaddr_in toSystem(const SocketAddressV4& address)
{
    sockaddr_in system{};
    system.sin_family = AF_INET;
    system.sin_port = address.portNetworkOrder;
    std::memcpy(&system.sin_addr.s_addr, address.address, 4);
    return system;
}

int takePendingReadySocket()
{
    std::lock_guard<std::mutex> guard(g_mapLock);
    if (g_pendingReadySockets.empty())
        return kInvalidSocket;
    const int ready = g_pendingReadySockets.front();
    g_pendingReadySockets.pop_front();
    return ready;
}

// True when the seam answered for the host (out then holds its address).
bool resolveMapped(const char* host, uint16_t port, SocketAddressV4& out, bool& resolved)
{
    std::lock_guard<std::mutex> guard(g_mapLock);
    auto found = g_hostMap.find(host);
    if (found == g_hostMap.end())
        return false;
    if (found->second.readySocket != kInvalidSocket) {
        g_pendingReadySockets.push_back(found->second.readySocket);
        g_hostMap.erase(found);
        resolved = fillAddress("127.0.0.1", 0, out);
        return true;
    }
    resolved = fillAddress(found->second.address.c_str(), found->second.port ? found->second.port : port, out);
    return true;
}

bool setTimeout(int socket, int option, uint32_t milliseconds)
{
    timeval limit{};
    limit.tv_sec = milliseconds / 1000;
    limit.tv_usec = (milliseconds % 1000) * 1000;
    return ::setsockopt(socket, SOL_SOCKET, option, &limit, sizeof limit) == 0;
}

}  // namespace

int socketCreateTcp()
{
    const int created = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return created >= 0 ? created : kInvalidSocket;
}

bool socketResolveIPv4(const char* host, uint16_t port, SocketAddressV4& out)
{
    if (!host || !*host)
        return false;
    bool resolved = false;
    if (resolveMapped(host, port, out, resolved))
        return resolved;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &results) != 0 || !results)
        return false;
    const auto* first = reinterpret_cast<const sockaddr_in*>(results->ai_addr);
    out = SocketAddressV4{};
    out.family = AF_INET;
    out.portNetworkOrder = htons(port);
    std::memcpy(out.address, &first->sin_addr.s_addr, 4);
    freeaddrinfo(results);
    return true;
}

bool socketIsLoopback(const SocketAddressV4& address) { return address.family == AF_INET && address.address[0] == 127; }

int socketConnect(int socket, const SocketAddressV4& address)
{
    if (socket < 0)
        return -1;
    if (socketIsLoopback(address) && address.portNetworkOrder == 0) {
        const int ready = takePendingReadySocket();
        if (ready == kInvalidSocket)
            return -1;
        const int placed = ::dup3(ready, socket, O_CLOEXEC);
        ::close(ready);
        return placed == socket ? 0 : -1;
    }
    const sockaddr_in system = toSystem(address);
    int result = 0;
    do
        result = ::connect(socket, reinterpret_cast<const sockaddr*>(&system), sizeof system);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : -1;
}

int socketConnectWithin(int socket, const SocketAddressV4& address, uint32_t milliseconds)
{
    if (socket < 0)
        return -1;
    if (socketIsLoopback(address) && address.portNetworkOrder == 0)
        return socketConnect(socket, address);
    const int flags = ::fcntl(socket, F_GETFL);
    if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0)
        return -1;
    const sockaddr_in system = toSystem(address);
    int result = ::connect(socket, reinterpret_cast<const sockaddr*>(&system), sizeof system);
    if (result != 0 && (errno == EINPROGRESS || errno == EINTR)) {
        pollfd watched = {socket, POLLOUT, 0};
        int ready = 0;
        do
            ready = ::poll(&watched, 1, int(milliseconds));
        while (ready < 0 && errno == EINTR);
        int error = 0;
        socklen_t length = sizeof error;
        const bool connected = ready == 1 && ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0;
        result = connected && error == 0 ? 0 : -1;
    }
    if (::fcntl(socket, F_SETFL, flags) != 0)
        return -1;
    return result == 0 ? 0 : -1;
}

long socketSend(int socket, const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t sent = 0;
    while (sent < length) {
        const ssize_t now = ::send(socket, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (now < 0 && errno == EINTR)
            continue;
        if (now <= 0)
            return -1;
        sent += size_t(now);
    }
    return long(sent);
}

long socketReceive(int socket, void* buffer, size_t length, bool peek)
{
    ssize_t got = 0;
    do
        got = ::recv(socket, buffer, length, peek ? MSG_PEEK : 0);
    while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : long(got);
}

bool socketSetReceiveTimeout(int socket, uint32_t milliseconds)
{
    return setTimeout(socket, SO_RCVTIMEO, milliseconds);
}

bool socketSetSendTimeout(int socket, uint32_t milliseconds) { return setTimeout(socket, SO_SNDTIMEO, milliseconds); }

void socketShutdown(int socket)
{
    if (socket >= 0)
        ::shutdown(socket, SHUT_RDWR);
}

void socketClose(int socket)
{
    if (socket >= 0)
        ::close(socket);
}

bool socketPair(int ends[2]) { return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0; }

void socketMapHost(const std::string& host, const std::string& targetAddress, uint16_t targetPort)
{
    std::lock_guard<std::mutex> guard(g_mapLock);
    if (targetAddress.empty())
        g_hostMap.erase(host);
    else
        g_hostMap[host] = HostMapping{targetAddress, targetPort, kInvalidSocket};
}

void socketMapHostToReadySocket(const std::string& host, int readySocket)
{
    std::lock_guard<std::mutex> guard(g_mapLock);
    g_hostMap[host] = HostMapping{"", 0, readySocket};
}

void socketClearHostMap()
{
    std::lock_guard<std::mutex> guard(g_mapLock);
    for (auto& [host, mapping] : g_hostMap)
        if (mapping.readySocket != kInvalidSocket)
            ::close(mapping.readySocket);
    for (int ready : g_pendingReadySockets)
        ::close(ready);
    g_hostMap.clear();
    g_pendingReadySockets.clear();
}

}  // namespace os
