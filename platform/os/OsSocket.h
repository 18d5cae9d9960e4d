#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace os {

// An IPv4 socket address as the system lays it out: family, port in network byte order, the
// four address bytes, then zeros.
struct SocketAddressV4 {
    uint16_t family = 0;
    uint16_t portNetworkOrder = 0;
    uint8_t address[4] = {0, 0, 0, 0};
    uint8_t zero[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

constexpr int kInvalidSocket = -1;

// A blocking TCP socket, or kInvalidSocket.
int socketCreateTcp();
// The host's first IPv4 address with the port; false when the name does not resolve. A host
// mapped by socketMapHost resolves to its mapped address and port instead.
bool socketResolveIPv4(const char* host, uint16_t port, SocketAddressV4& out);
bool socketIsLoopback(const SocketAddressV4& address);
// 0 when connected, -1 on failure.
int socketConnect(int socket, const SocketAddressV4& address);
// As socketConnect, failing once the milliseconds have passed without a connection; the socket
// blocks again afterwards.
int socketConnectWithin(int socket, const SocketAddressV4& address, uint32_t milliseconds);
// Sends all bytes, looping over short sends, never raising SIGPIPE; the count sent or -1.
long socketSend(int socket, const void* data, size_t length);
// One receive (or a look without taking the bytes): the count, 0 when the peer has closed,
// -1 on an error or an ended time-out.
long socketReceive(int socket, void* buffer, size_t length, bool peek);
// 0 waits without limit.
bool socketSetReceiveTimeout(int socket, uint32_t milliseconds);
bool socketSetSendTimeout(int socket, uint32_t milliseconds);
// Ends both directions: a call blocked on the socket in another thread returns.
void socketShutdown(int socket);
void socketClose(int socket);
// Two connected stream sockets of this process (a stand-in for a server in tests).
bool socketPair(int ends[2]);

// Redirects a host name (with the port asked for) to another address instead, given as
// dotted numbers; a target port of 0 keeps the port. An empty target removes the entry.
void socketMapHost(const std::string& host, const std::string& targetAddress, uint16_t targetPort);
// The next connection to the host is made onto this socket (one end of a pair),
// which then takes the place of the caller's socket. Used once.
void socketMapHostToReadySocket(const std::string& host, int readySocket);
void socketClearHostMap();

}  // namespace os
