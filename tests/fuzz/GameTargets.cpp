// Fuzz targets of the mini game's high-score client: the table reply's parser on its own, and
// the HTTP reader with the parser over a reply from a peer on one end of a socket pair.
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "fuzz/ReplyPeer.h"
#include "source/game/highscore/HighscoreCodec.h"
#include "source/game/highscore/HttpConnection.h"

namespace {

constexpr int kBodyCapacity = 65535;

}  // namespace

QV_FUZZ_TARGET(highscoreReplyTarget, "highscore-reply")
{
    const std::vector<uint8_t> body = fuzz::copyOf(data, size);
    Zapfield::HighscoreCodec().parseScores(reinterpret_cast<const char*>(body.data()), int(body.size()));
}

QV_FUZZ_TARGET(highscoreHttpReplyTarget, "highscore-http-reply")
{
    const fuzz::ReplyPeer peer("fuzz-scores", data, size);
    if (!peer.ready())
        return;
    Zapfield::HttpConnection connection(2000);
    if (!connection.open("http://fuzz-scores///getScore.php", 80))
        return;
    const int announced = connection.getContentLength();
    std::vector<char> body(size_t(announced > 0 && announced < kBodyCapacity ? announced : kBodyCapacity));
    const int got = connection.read(body.data(), int(body.size()));
    Zapfield::HighscoreCodec().parseScores(body.data(), got);
}

namespace fuzz {

void addGameSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds)
{
    const std::string body =
        "{\"alltime\":[{\"name\":\"BOB\",\"country\":\"USA\",\"score\":\"1200\",\"extra_val\":\"7\"}],"
        "\"weekly\":[{\"name\":\"EVE\",\"country\":\"FRANCE\",\"score\":\"900\",\"extra_val\":\"3\"}]}";
    const std::string emptyFirst =
        "{\"alltime\":[],\"weekly\":[{\"name\":\"EVE\",\"country\":\"FRANCE\",\"score\":\"900\",\"extra_val\":\"3\"}]}";
    seeds["highscore-reply"] = {std::vector<uint8_t>(body.begin(), body.end()),
                                std::vector<uint8_t>(emptyFirst.begin(), emptyFirst.end())};
    const std::string replies[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
        "HTTP/1.1 200 OK\nContent-Type: text/html\n\n" + emptyFirst,
        "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found",
    };
    for (const std::string& reply : replies)
        seeds["highscore-http-reply"].emplace_back(reply.begin(), reply.end());
}

}  // namespace fuzz
