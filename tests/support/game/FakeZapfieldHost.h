#pragma once

// A game host for tests: pictures by path with the pixels a test sets (other paths give null),
// fonts and sounds as distinct handles, every call written down, and HTTP requests kept until
// the test answers them, or, in worker mode, run as the editor's host runs them.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "source/game/engine/IZapfieldHost.h"
#include "support/game/GameColorPrinter.h"

namespace gametest {

// A picture of the given size, transparent black except where a test sets a pixel; pixels
// outside it read as transparent black too.
class FakeBitmap : public Zapfield::CBitmap {
public:
    FakeBitmap(int width, int height);
    FakeBitmap(const FakeBitmap&) = default;
    virtual ~FakeBitmap() = default;

    int getWidth() override { return width_; }
    int getHeight() override { return height_; }
    Zapfield::CColor getPixel(int x, int y) override;
    void setPixel(int x, int y, Zapfield::CColor color);

    // getPixel calls, in order, as "x,y".
    std::vector<std::string> reads;

private:
    int width_;
    int height_;
    std::vector<Zapfield::CColor> pixels_;
};

struct HttpRequestRecord {
    std::string server;
    int port;
    std::string path;  // "(null)" for a null path
    ZapfieldHttpCallback callback;
    void* user;
};

class FakeZapfieldHost : public Zapfield::IZapfieldHost {
public:
    FakeZapfieldHost() = default;
    FakeZapfieldHost(const FakeZapfieldHost&) = delete;
    FakeZapfieldHost& operator=(const FakeZapfieldHost&) = delete;
    virtual ~FakeZapfieldHost();

    // loadBitmap of this path then hands out a copy of the returned picture.
    FakeBitmap& addBitmap(const std::string& path, int width, int height);
    // loadFont and loadSound of this path then give a handle; other paths give null.
    void addFont(const std::string& path);
    void addSound(const std::string& path);

    Zapfield::CBitmap* loadBitmap(const char* path) override;
    void freeBitmap(Zapfield::CBitmap* bitmap) override;
    Zapfield::FontHandle loadFont(const char* path) override;
    void freeFont(Zapfield::FontHandle font) override;
    Zapfield::SoundHandle loadSound(const char* path) override;
    void freeSound(Zapfield::SoundHandle sound) override;
    // Voices in turn, 0 to 31.
    int playSound(Zapfield::SoundHandle sound, float volume) override;
    void stopVoice(int voice) override;
    void playMusic(Zapfield::SoundHandle sound, float volume) override;
    // False for a null server; otherwise kept in requests, and in worker mode also run.
    bool httpRequest(const char* server, int port, const char* path, ZapfieldHttpCallback callback,
                     void* user) override;
    void openTextEntry(void* user, const Zapfield::CRect* rect, const char* text, int fontSize,
                       ZapfieldTextCallback callback) override;
    void exitGame() override;

    // Calls the request's callback (when it has one) with this reply, on the calling thread.
    void answer(size_t request, int status, const std::string& body);
    // From now on each request runs on a thread of its own: an HttpConnection opens the URL
    // built from server and path, one read takes the body, and the callback gets the reply
    // there. Tests map the server's name onto their own server.
    void runRequestsOnWorkers() { workerMode_ = true; }
    // Waits for the requests started so far.
    void joinWorkers();

    // The path of a handle that this host gave out, or "" for any other.
    std::string pathOf(Zapfield::FontHandle font) const;
    std::string pathOf(Zapfield::SoundHandle sound) const;
    std::string pathOf(Zapfield::CBitmap* bitmap) const;

    // Every call but the HTTP and picture reads, in order: "loadBitmap images/a.png",
    // "freeBitmap images/a.png", "playSound audio/x.wav 0.5", "stopVoice 3", "exitGame", ...
    std::vector<std::string> log;
    std::vector<HttpRequestRecord> requests;
    int exitGameCalls = 0;
    // Pictures handed out and not yet freed.
    int liveBitmaps() const { return int(liveBitmaps_.size()); }

private:
    struct Handle {
        std::string path;
    };

    std::string nameOf(const void* handle) const;

    std::map<std::string, std::unique_ptr<FakeBitmap>> bitmaps_;
    std::map<std::string, std::unique_ptr<Handle>> fonts_;
    std::map<std::string, std::unique_ptr<Handle>> sounds_;
    std::map<Zapfield::CBitmap*, std::unique_ptr<FakeBitmap>> liveBitmaps_;
    std::map<const Zapfield::CBitmap*, std::string> bitmapPaths_;
    int nextVoice_ = 0;
    bool workerMode_ = false;
    std::mutex workersLock_;
    std::vector<std::thread> workers_;
};

}  // namespace gametest
