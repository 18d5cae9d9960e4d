#pragma once

// A peer for the raw-socket clients' fuzz targets: it has sent the reply bytes and closed its
// side of a socket pair, and the next connection to the host takes the other end.

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "platform/os/OsSocket.h"

namespace fuzz {

class ReplyPeer {
public:
    // Larger replies would fill the pair's buffer before the request is read.
    static constexpr size_t kLargestReply = 100000;

    ReplyPeer(const char* host, const uint8_t* data, size_t size)
    {
        int ends[2] = {-1, -1};
        if (!os::socketPair(ends))
            return;
        server_ = ends[0];
        const size_t length = size < kLargestReply ? size : kLargestReply;
        if (length)
            os::socketSend(server_, data, length);
        ::shutdown(server_, SHUT_WR);
        os::socketMapHostToReadySocket(host, ends[1]);
    }
    ~ReplyPeer()
    {
        os::socketClearHostMap();
        if (server_ >= 0)
            ::close(server_);
    }
    ReplyPeer(const ReplyPeer&) = delete;
    ReplyPeer& operator=(const ReplyPeer&) = delete;

    bool ready() const { return server_ >= 0; }

private:
    int server_ = -1;
};

}  // namespace fuzz
