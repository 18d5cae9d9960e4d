#include "support/game/FakeZapfieldHost.h"

#include <algorithm>
#include <cstdio>

#include "source/game/highscore/HttpConnection.h"

namespace gametest {

using Zapfield::CColor;

FakeBitmap::FakeBitmap(int width, int height)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), CColor{0, 0, 0, 0})
{
}

CColor FakeBitmap::getPixel(int x, int y)
{
    reads.push_back(std::to_string(x) + "," + std::to_string(y));
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return CColor{0, 0, 0, 0};
    return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

void FakeBitmap::setPixel(int x, int y, CColor color)
{
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
        pixels_[size_t(y) * size_t(width_) + size_t(x)] = color;
}

FakeZapfieldHost::~FakeZapfieldHost() { joinWorkers(); }

void FakeZapfieldHost::joinWorkers()
{
    std::vector<std::thread> started;
    {
        std::lock_guard<std::mutex> guard(workersLock_);
        started.swap(workers_);
    }
    for (std::thread& worker : started)
        worker.join();
}

FakeBitmap& FakeZapfieldHost::addBitmap(const std::string& path, int width, int height)
{
    auto& slot = bitmaps_[path];
    slot = std::make_unique<FakeBitmap>(width, height);
    return *slot;
}

void FakeZapfieldHost::addFont(const std::string& path) { fonts_[path] = std::make_unique<Handle>(Handle{path}); }

void FakeZapfieldHost::addSound(const std::string& path) { sounds_[path] = std::make_unique<Handle>(Handle{path}); }

Zapfield::CBitmap* FakeZapfieldHost::loadBitmap(const char* path)
{
    const std::string name = path ? path : "(null)";
    log.push_back("loadBitmap " + name);
    const auto found = bitmaps_.find(name);
    if (found == bitmaps_.end())
        return nullptr;
    auto copy = std::make_unique<FakeBitmap>(*found->second);
    Zapfield::CBitmap* handed = copy.get();
    bitmapPaths_[handed] = name;
    liveBitmaps_[handed] = std::move(copy);
    return handed;
}

void FakeZapfieldHost::freeBitmap(Zapfield::CBitmap* bitmap)
{
    log.push_back("freeBitmap " + (bitmap ? pathOf(bitmap) : std::string("(null)")));
    liveBitmaps_.erase(bitmap);
}

Zapfield::FontHandle FakeZapfieldHost::loadFont(const char* path)
{
    const std::string name = path ? path : "(null)";
    log.push_back("loadFont " + name);
    const auto found = fonts_.find(name);
    return found == fonts_.end() ? nullptr : reinterpret_cast<Zapfield::FontHandle>(found->second.get());
}

void FakeZapfieldHost::freeFont(Zapfield::FontHandle font) { log.push_back("freeFont " + pathOf(font)); }

Zapfield::SoundHandle FakeZapfieldHost::loadSound(const char* path)
{
    const std::string name = path ? path : "(null)";
    log.push_back("loadSound " + name);
    const auto found = sounds_.find(name);
    return found == sounds_.end() ? nullptr : reinterpret_cast<Zapfield::SoundHandle>(found->second.get());
}

void FakeZapfieldHost::freeSound(Zapfield::SoundHandle sound) { log.push_back("freeSound " + pathOf(sound)); }

namespace {

std::string volumeText(float volume)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", double(volume));
    return text;
}

constexpr int kVoices = 32;

}  // namespace

int FakeZapfieldHost::playSound(Zapfield::SoundHandle sound, float volume)
{
    log.push_back("playSound " + pathOf(sound) + " " + volumeText(volume));
    const int voice = nextVoice_;
    nextVoice_ = (nextVoice_ + 1) % kVoices;
    return voice;
}

void FakeZapfieldHost::stopVoice(int voice) { log.push_back("stopVoice " + std::to_string(voice)); }

void FakeZapfieldHost::playMusic(Zapfield::SoundHandle sound, float volume)
{
    log.push_back("playMusic " + (sound ? pathOf(sound) : std::string("(null)")) + " " + volumeText(volume));
}

namespace {

// The editor host's URL: a scheme unless the server names one, then a slash unless the path
// starts with one.
std::string requestUrl(const std::string& server, const char* path)
{
    const std::string tail = path ? path : "";
    const bool schemed = server.rfind("http://", 0) == 0 || server.rfind("https://", 0) == 0;
    return (schemed ? "" : "http://") + server + (tail.rfind("/", 0) == 0 ? "" : "/") + tail;
}

// Enough for any reply of the tests; the editor's host caps its own.
constexpr int kLargestBody = 1 << 20;
constexpr int kUnsizedBody = 65535;

void runRequest(const std::string& url, int port, ZapfieldHttpCallback callback, void* user)
{
    Zapfield::HttpConnection connection;
    connection.open(url.c_str(), static_cast<unsigned short>(port));
    const int announced = connection.getContentLength();
    if (!callback)
        return;
    if (announced == 0) {
        callback(user, connection.status, nullptr, 0);
        return;
    }
    std::vector<char> body(size_t(announced < 0 ? kUnsizedBody : std::min(announced, kLargestBody)));
    const int got = connection.read(body.data(), int(body.size()));
    callback(user, connection.status, body.data(), got);
}

}  // namespace

bool FakeZapfieldHost::httpRequest(const char* server, int port, const char* path, ZapfieldHttpCallback callback,
                                   void* user)
{
    if (!server)
        return false;
    requests.push_back({server, port, path ? path : "(null)", callback, user});
    if (workerMode_) {
        const std::string url = requestUrl(server, path);
        std::lock_guard<std::mutex> guard(workersLock_);
        workers_.emplace_back(runRequest, url, port, callback, user);
    }
    return true;
}

void FakeZapfieldHost::openTextEntry(void*, const Zapfield::CRect*, const char* text, int fontSize,
                                     ZapfieldTextCallback)
{
    log.push_back("openTextEntry " + std::string(text ? text : "(null)") + " " + std::to_string(fontSize));
}

void FakeZapfieldHost::exitGame()
{
    log.push_back("exitGame");
    ++exitGameCalls;
}

void FakeZapfieldHost::answer(size_t request, int status, const std::string& body)
{
    const HttpRequestRecord& record = requests.at(request);
    if (record.callback)
        record.callback(record.user, status, body.empty() ? nullptr : body.data(), int(body.size()));
}

std::string FakeZapfieldHost::nameOf(const void* handle) const
{
    for (const auto& [path, font] : fonts_)
        if (font.get() == handle)
            return path;
    for (const auto& [path, sound] : sounds_)
        if (sound.get() == handle)
            return path;
    return "";
}

std::string FakeZapfieldHost::pathOf(Zapfield::FontHandle font) const { return nameOf(font); }

std::string FakeZapfieldHost::pathOf(Zapfield::SoundHandle sound) const { return nameOf(sound); }

std::string FakeZapfieldHost::pathOf(Zapfield::CBitmap* bitmap) const
{
    const auto found = bitmapPaths_.find(bitmap);
    return found == bitmapPaths_.end() ? "" : found->second;
}

}  // namespace gametest
