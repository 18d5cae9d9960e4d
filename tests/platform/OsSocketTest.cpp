#include "platform/os/OsSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

std::string dotted(const os::SocketAddressV4& address)
{
    return std::to_string(address.address[0]) + "." + std::to_string(address.address[1]) + "." +
           std::to_string(address.address[2]) + "." + std::to_string(address.address[3]);
}

uint16_t hostPort(const os::SocketAddressV4& address)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&address.portNetworkOrder);
    return uint16_t(bytes[0] << 8 | bytes[1]);
}

}  // namespace

TEST(OsSocket, ResolvesNumbersAndMappedHosts)
{
    os::socketMapHost("update.test", "127.0.0.9", 8080);
    os::socketMapHost("same-port.test", "127.0.0.2", 0);
    os::socketMapHost("nowhere.test", "not numbers", 0);
    struct Row {
        const char* host;
        uint16_t port;
        bool resolves;
        const char* address;
        uint16_t resolvedPort;
        bool loopback;
    } rows[] = {
        {"127.0.0.1", 80, true, "127.0.0.1", 80, true},
        {"127.1.2.3", 1, true, "127.1.2.3", 1, true},
        {"0.0.0.0", 80, true, "0.0.0.0", 80, false},
        {"update.test", 80, true, "127.0.0.9", 8080, true},
        {"same-port.test", 81, true, "127.0.0.2", 81, true},
        {"nowhere.test", 80, false, "", 0, false},
        {"", 80, false, "", 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.host);
        os::SocketAddressV4 address;
        ASSERT_EQ(os::socketResolveIPv4(row.host, row.port, address), row.resolves);
        if (!row.resolves)
            continue;
        EXPECT_EQ(dotted(address), row.address);
        EXPECT_EQ(hostPort(address), row.resolvedPort);
        EXPECT_EQ(os::socketIsLoopback(address), row.loopback);
        EXPECT_EQ(std::memcmp(address.zero, "\0\0\0\0\0\0\0\0", 8), 0);
    }
    os::socketMapHost("update.test", "", 0);
    os::SocketAddressV4 address;
    EXPECT_TRUE(os::socketResolveIPv4("same-port.test", 1, address)) << "removing one entry kept the others";
    os::socketClearHostMap();
}

TEST(OsSocket, ShutdownWakesABlockedReceive)
{
    int ends[2] = {-1, -1};
    ASSERT_TRUE(os::socketPair(ends));
    std::atomic<long> got{-2};
    std::thread reader([&] {
        char byte = 0;
        got.store(os::socketReceive(ends[0], &byte, 1, false));
    });
    // The reader may not have blocked yet; a shutdown ends a receive begun later just as well.
    os::socketShutdown(ends[0]);
    reader.join();
    EXPECT_EQ(got.load(), 0);
    os::socketClose(ends[0]);
    os::socketClose(ends[1]);
}

TEST(OsSocket, SendsEverythingAndPeeksWithoutTaking)
{
    int ends[2] = {-1, -1};
    ASSERT_TRUE(os::socketPair(ends));
    const std::string bytes(100000, 'z');  // more than one send of a pair takes at once
    std::thread sender([&] { EXPECT_EQ(os::socketSend(ends[0], bytes.data(), bytes.size()), long(bytes.size())); });
    std::string received;
    char buffer[4096];
    char peeked = 0;
    ASSERT_EQ(os::socketReceive(ends[1], &peeked, 1, true), 1);
    EXPECT_EQ(peeked, 'z');
    while (received.size() < bytes.size()) {
        const long got = os::socketReceive(ends[1], buffer, sizeof buffer, false);
        ASSERT_GT(got, 0);
        received.append(buffer, size_t(got));
    }
    sender.join();
    EXPECT_EQ(received, bytes);
    os::socketClose(ends[0]);
    // The peer has gone: a send fails instead of raising SIGPIPE.
    EXPECT_EQ(os::socketSend(ends[1], "x", 1), -1);
    os::socketClose(ends[1]);
}

TEST(OsSocket, AReceiveTimeOutEndsAWaitForNothing)
{
    int ends[2] = {-1, -1};
    ASSERT_TRUE(os::socketPair(ends));
    ASSERT_TRUE(os::socketSetReceiveTimeout(ends[0], 5));
    char byte = 0;
    EXPECT_EQ(os::socketReceive(ends[0], &byte, 1, false), -1);
    ASSERT_EQ(os::socketSend(ends[1], "k", 1), 1);
    EXPECT_EQ(os::socketReceive(ends[0], &byte, 1, false), 1);
    EXPECT_EQ(byte, 'k');
    os::socketClose(ends[0]);
    os::socketClose(ends[1]);
}
