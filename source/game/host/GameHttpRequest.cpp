/*
 * Joins host and path into a URL on the thread the game calls from, then fetches it in the worker
 * job, which reads without holding the game lock.
 */
#include "source/game/host/GameHttpRequest.h"

#include <strings.h>

#include "source/game/highscore/HttpConnection.h"

namespace Merra {

std::string gameRequestUrl(const char* host, const char* path)
{
    std::string url;
    if (strncasecmp(host, "http://", 7) != 0 && strncasecmp(host, "https://", 8) != 0)
        url = "http://";
    url += host;
    const std::string tail = path ? path : "";
    if (tail.empty() || tail[0] != '/')
        url += '/';
    url += tail;
    if (url.size() >= kGameUrlCapacity)
        url.resize(kGameUrlCapacity - 1);
    return url;
}

GameHttpReply fetchGameReply(const std::string& url, int port)
{
    GameHttpReply reply;
    Zapfield::ZapfieldHttpReader reader;
    reader.open(url.c_str(), static_cast<unsigned short>(port));
    reply.status = reader.status;
    const int announced = reader.getContentLength();
    // A negative length means none was announced and goes on to the fixed-size buffer; this early
    // return still carries the status.
    if (announced == 0 || announced > kLargestGameBody)
        return reply;
    reply.body.resize(static_cast<size_t>(announced < 0 ? kUnsizedBodyCapacity : announced));
    // One receive gives what one packet brought: read on until the body is whole or the peer
    // has closed.
    size_t filled = 0;
    while (filled < reply.body.size()) {
        const int got = reader.read(reply.body.data() + filled, int(reply.body.size() - filled));
        if (got <= 0)
            break;
        filled += size_t(got);
    }
    // With 500 bytes announced and 300 received before the close, the body shrinks to 300.
    reply.body.resize(filled);
    return reply;
}

}  // namespace Merra
