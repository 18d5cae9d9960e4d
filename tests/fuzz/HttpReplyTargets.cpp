// Fuzz target of the raw-socket HTTP client: reply bytes from a peer, read by the request's
// worker steps on one end of a socket pair.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "fuzz/ReplyPeer.h"
#include "source/online/CSimpleHTTPConnection.h"

QV_FUZZ_TARGET(httpReplyTarget, "http-reply")
{
    const fuzz::ReplyPeer peer("fuzz-host", data, size);
    if (!peer.ready())
        return;
    Tolva::CSimpleHTTPConnection connection;
    if (connection.prepareRequest("fuzz-host", 80, "path", 1))
        connection.runRequest();
    uint8_t* reply = nullptr;
    int replyLength = 0;
    connection.poll("fuzz-host", 80, &reply, &replyLength, 1, "path");
    std::free(reply);
}

namespace fuzz {

void addHttpReplySeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds)
{
    const std::string replies[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
        "HTTP/1.0 200 OK\r\nContent-Disposition: attachment; filename=update.bin\r\n\r\nbody until the close",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
        "HTTP/1.1 204 No Content\r\n\r\n",
        "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found",
    };
    for (const std::string& reply : replies)
        seeds["http-reply"].emplace_back(reply.begin(), reply.end());
}

}  // namespace fuzz
