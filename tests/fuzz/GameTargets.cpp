// Fuzz targets of the mini game: its data file through every load of the asset table, the
// high-score table reply's parser on its own, and the HTTP reader with the parser over a reply
// from a peer on one end of a socket pair.
#include <map>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "fuzz/FuzzTargets.h"
#include "fuzz/ReplyPeer.h"
#include "source/game/highscore/HighscoreCodec.h"
#include "source/game/highscore/HttpConnection.h"
#include "source/game/host/GameSound.h"
#include "source/game/host/ZapfieldAssets.h"
#include "tools/quorvel-zfdat/ZapfieldAssetNames.h"

namespace {

// Also the buffer size for replies that announce no usable length.
constexpr int kBodyCapacity = 65535;

// A 16-bit mono WAV file of four frames with a loop past its end.
std::vector<uint8_t> loopedWav()
{
    std::vector<uint8_t> out;
    // Writes the low byte first, as WAV wants: -9000 becomes 56536 and goes out as the bytes 216
    // and 220.
    const auto put = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(value >> (8 * i)));
    };
    const auto tag = [&out](const char* text) { out.insert(out.end(), text, text + 4); };
    tag("RIFF");
    // The RIFF size counts all that follows it: 4 for "WAVE", then each chunk with its 8-byte
    // head, 24 for fmt, 16 for data and 68 for smpl. That is 112, and the file is 120 bytes.
    put(4 + 24 + 16 + 68, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    // PCM, one channel, 22050 frames a second; at 2 bytes a frame that makes 44100 bytes a second.
    put(1, 2), put(1, 2), put(22050, 4), put(44100, 4), put(2, 2), put(16, 2);
    tag("data");
    put(8, 4);
    put(0, 2), put(9000, 2), put(0, 2), put(uint16_t(-9000), 2);
    tag("smpl");
    put(60, 4);
    for (int i = 0; i < 7; ++i)
        put(0, 4);
    // One loop, from frame 1 to frame 400, though the data ends after four frames. With the seven
    // zeros above, the chunk's 60 bytes are nine header fields and six loop fields.
    put(1, 4), put(0, 4), put(0, 4), put(0, 4), put(1, 4), put(400, 4), put(0, 4), put(0, 4);
    return out;
}

}  // namespace

QV_FUZZ_TARGET(gameDataTarget, "game-data")
{
    ZapfieldAssets assets;
    assets.loadData(data, uint32_t(size));
    // Each asset is freed before the next name is loaded, so only one is held at a time.
    for (const std::string& name : zfdat::pictureNames())
        ZapfieldAssets::freeBitmap(assets.loadBitmap(name.c_str()));
    ZapfieldAssets::freeFont(assets.loadFont(zfdat::fontName()));
    for (const auto* group : {&zfdat::musicNames(), &zfdat::effectNames(), &zfdat::speechNames()})
        for (const std::string& name : *group)
            ZapfieldAssets::freeSound(assets.loadSound(name.c_str()));
}

QV_FUZZ_TARGET(highscoreReplyTarget, "highscore-reply")
{
    // The copy has no closing zero, so the length is the parser's only sign of the end.
    const std::vector<uint8_t> body = fuzz::copyOf(data, size);
    Zapfield::HighscoreCodec().parseScores(reinterpret_cast<const char*>(body.data()), int(body.size()));
}

QV_FUZZ_TARGET(highscoreHttpReplyTarget, "highscore-http-reply")
{
    // The peer's name is the host in the URL below, and the peer must outlive the connection that
    // talks to it.
    const fuzz::ReplyPeer peer("fuzz-scores", data, size);
    if (!peer.ready())
        return;
    Zapfield::HttpConnection connection(2000);
    if (!connection.open("http://fuzz-scores///getScore.php", 80))
        return;
    const int announced = connection.getContentLength();
    // An announced length of 9 gives a buffer of 9 bytes; zero, a negative value or anything from
    // 65535 up gives the full capacity, so a reply cannot demand a huge allocation.
    std::vector<char> body(size_t(announced > 0 && announced < kBodyCapacity ? announced : kBodyCapacity));
    const int got = connection.read(body.data(), int(body.size()));
    Zapfield::HighscoreCodec().parseScores(body.data(), got);
}

namespace fuzz {

void addGameSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds)
{
    // Data files in their compressed, scrambled form and plain: a sound, a damaged picture.
    for (const bool packed : {true, false}) {
        Core::CDataStore store;
        store.set_compress(packed);
        store.set_scramble(packed);
        const std::vector<uint8_t> wav = loopedWav();
        store.set_data("/audio/music/intro.wav", wav.data(), uint32_t(wav.size()));
        // The picture is its 8-byte signature and the font its first 4 bytes, so both loaders meet
        // a file that stops early. Explicit lengths are needed because the font bytes include
        // zeros.
        store.set_data("/images/colormap.png", "\x89PNG\r\n\x1a\n", 8);
        store.set_data("/fonts/8-bit_pusab.ttf", "\0\1\0\0", 4);
        void* form = nullptr;
        uint32_t length = 0;
        store.save_to_memory(&form, &length);
        const auto* bytes = static_cast<const uint8_t*>(form);
        seeds["game-data"].emplace_back(bytes, bytes + length);
    }
    const std::string body =
        "{\"alltime\":[{\"name\":\"BOB\",\"country\":\"USA\",\"score\":\"1200\",\"extra_val\":\"7\"}],"
        "\"weekly\":[{\"name\":\"EVE\",\"country\":\"FRANCE\",\"score\":\"900\",\"extra_val\":\"3\"}]}";
    // An empty first table followed by a filled one.
    const std::string emptyFirst =
        "{\"alltime\":[],\"weekly\":[{\"name\":\"EVE\",\"country\":\"FRANCE\",\"score\":\"900\",\"extra_val\":\"3\"}]}";
    seeds["highscore-reply"] = {std::vector<uint8_t>(body.begin(), body.end()),
                                std::vector<uint8_t>(emptyFirst.begin(), emptyFirst.end())};
    // The first reply gives its length, the second has none and bare line feeds, so the target
    // falls back to the full buffer, and the third is an error status with a body that is not
    // JSON.
    const std::string replies[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
        "HTTP/1.1 200 OK\nContent-Type: text/html\n\n" + emptyFirst,
        "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found",
    };
    for (const std::string& reply : replies)
        seeds["highscore-http-reply"].emplace_back(reply.begin(), reply.end());
}

}  // namespace fuzz
