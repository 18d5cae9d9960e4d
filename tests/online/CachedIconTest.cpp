#include "source/online/CachedIcon.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/Merra_CBitmap.h"
#include "CORE/MD5.h"
#include "support/PngEncoder.h"
#include "support/TestSupport.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace {

// An icon server on 127.0.0.1 that answers every path with one status and body and counts the
// requests per path.
class IconServer {
public:
    IconServer(int status, std::string body) : status_(status), body_(std::move(body))
    {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard<std::mutex> guard(lock_);
                ++requests_[request.target];
            }
            response.status = status_;
            response.set_content(body_, "image/png");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        listener_ = std::thread([this] { server_.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~IconServer()
    {
        server_.stop();
        listener_.join();
    }
    IconServer(const IconServer&) = delete;
    IconServer& operator=(const IconServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int requests(const std::string& target)
    {
        std::lock_guard<std::mutex> guard(lock_);
        return requests_[target];
    }

private:
    httplib::Server server_;
    std::thread listener_;
    int port_ = 0;
    int status_;
    std::string body_;
    std::mutex lock_;
    std::map<std::string, int> requests_;
};

std::string onePixelPng(uint16_t red, uint16_t green, uint16_t blue)
{
    testsupport::PngLayout layout;
    layout.samples = {red, green, blue, 255};
    return testsupport::encodePng(layout);
}

std::string expectedCacheFile(const std::string& url, const char* extension)
{
    char digest[33];
    MD5HexDigest(url.c_str(), digest);
    return std::string(BManager::cached_icon_folder()) + "/" + digest + extension;
}

struct Picture {
    bool loaded = false;
    double width = 0;
    uint32_t firstPixel = 0;
};

Picture loadIcon(const std::string& url)
{
    Merra::CBitmap* bitmap = BManager::load_cached_icon(url.c_str());
    EXPECT_NE(bitmap, nullptr);
    Picture picture;
    if (bitmap == nullptr)
        return picture;
    picture.loaded = bitmap->isLoaded();
    picture.width = bitmap->getWidth();
    if (picture.loaded)
        std::memcpy(&picture.firstPixel, bitmap->getPixelBuffer(), 4);
    bitmap->forget();
    return picture;
}

TEST(CachedIcon, PictureIsFetchedOnceAndKeptUnderTheDigestOfItsUrl)
{
    const std::string png = onePixelPng(255, 0, 0);
    IconServer server(200, png);
    const std::string url = server.url("/once/i.png");
    const Picture first = loadIcon(url);
    const Picture second = loadIcon(url);
    EXPECT_TRUE(first.loaded);
    EXPECT_EQ(first.width, 1.0);
    EXPECT_EQ(second.firstPixel, first.firstPixel);
    EXPECT_EQ(server.requests("/once/i.png"), 1);
    EXPECT_EQ(testsupport::readFileBytes(expectedCacheFile(url, ".png")), std::vector<uint8_t>(png.begin(), png.end()));
    EXPECT_TRUE(std::string(BManager::cached_icon_folder()).find("Brennix/KDR Quorvel/bman/cache") != std::string::npos);
}

// A JPEG of 16 x 8 pixels: red on the left half, blue on the right, at the best quality.
std::string redBlueJpeg()
{
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool left = x < 8;
            rgb.insert(rgb.end(), {uint8_t(left ? 255 : 0), 0, uint8_t(left ? 0 : 255)});
        }
    std::string bytes;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
        &bytes, 16, 8, 3, rgb.data(), 100);
    return bytes;
}

TEST(CachedIcon, JpegIconsLoadWithTheirPixels)
{
    const std::string jpeg = redBlueJpeg();
    ASSERT_GT(jpeg.size(), 100u);
    struct Row {
        const char* name;
        std::string body;
        bool loaded;
    } const rows[] = {
        {"whole picture", jpeg, true},
        {"cut inside its header", jpeg.substr(0, 12), false},
        {"start marker then text", std::string("\xFF\xD8\xFFnot a picture at all"), false},
    };
    int number = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IconServer server(200, row.body);
        const std::string url = server.url("/jpeg/icon" + std::to_string(number++) + ".jpg");
        Merra::CBitmap* bitmap = BManager::load_cached_icon(url.c_str());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_TRUE(std::filesystem::exists(expectedCacheFile(url, ".jpg")));
        EXPECT_EQ(bitmap->isLoaded(), row.loaded);
        if (row.loaded) {
            EXPECT_EQ(bitmap->getWidth(), 16.0);
            EXPECT_EQ(bitmap->getHeight(), 8.0);
            const Merra::CColor red = bitmap->getPixel(2, 4);
            const Merra::CColor blue = bitmap->getPixel(13, 4);
            EXPECT_GT(red.red, 220);
            EXPECT_LT(red.blue, 40);
            EXPECT_GT(blue.blue, 220);
            EXPECT_LT(blue.red, 40);
            EXPECT_EQ(red.alpha, 255);
        } else {
            EXPECT_EQ(bitmap->getWidth(), 0.0);
        }
        bitmap->forget();
    }
}

TEST(CachedIcon, SameFileNameOnTwoServersGivesTwoPictures)
{
    IconServer red(200, onePixelPng(255, 0, 0));
    IconServer blue(200, onePixelPng(0, 0, 255));
    const Picture fromRed = loadIcon(red.url("/shared/logo.PNG"));
    const Picture fromBlue = loadIcon(blue.url("/shared/logo.PNG"));
    ASSERT_TRUE(fromRed.loaded);
    ASSERT_TRUE(fromBlue.loaded);
    EXPECT_NE(fromRed.firstPixel, fromBlue.firstPixel);
    EXPECT_EQ(red.requests("/shared/logo.PNG"), 1);
    EXPECT_EQ(blue.requests("/shared/logo.PNG"), 1);
    EXPECT_TRUE(std::filesystem::exists(expectedCacheFile(red.url("/shared/logo.PNG"), ".png")));
    EXPECT_TRUE(std::filesystem::exists(expectedCacheFile(blue.url("/shared/logo.PNG"), ".png")));
}

TEST(CachedIcon, FailedFetchCachesNothingAndIsTriedAgain)
{
    struct Case {
        const char* label;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {"not found", 404, onePixelPng(0, 255, 0)},
        {"over the size limit", 200, onePixelPng(0, 255, 0) + std::string(5u << 20, '\0')},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        IconServer server(row.status, row.body);
        const std::string path = std::string("/failing/") + (row.status == 404 ? "a" : "b") + ".jpg";
        const std::string url = server.url(path);
        EXPECT_FALSE(loadIcon(url).loaded);
        EXPECT_FALSE(loadIcon(url).loaded);
        EXPECT_EQ(server.requests(path), 2);
        EXPECT_FALSE(std::filesystem::exists(expectedCacheFile(url, ".jpg")));
    }
    // Nothing half written stays behind either.
    for (const auto& item : std::filesystem::directory_iterator(BManager::cached_icon_folder()))
        EXPECT_EQ(item.path().extension().string().find("part"), std::string::npos) << item.path();
}

TEST(CachedIcon, UrlTextNeverPicksThePath)
{
    IconServer server(200, onePixelPng(10, 20, 30));
    const std::string path = "/climb/..%2F..%2Fx.png";
    const std::string url = server.url(path);
    EXPECT_TRUE(loadIcon(url).loaded);
    EXPECT_TRUE(std::filesystem::exists(expectedCacheFile(url, ".png")));
    const std::filesystem::path folder = BManager::cached_icon_folder();
    for (const std::filesystem::path& above : {folder.parent_path(), folder.parent_path().parent_path()})
        EXPECT_FALSE(std::filesystem::exists(above / "x.png")) << above;
    // A URL without a picture extension is kept under its digest alone.
    const std::string bare = server.url("/climb/icon");
    EXPECT_TRUE(loadIcon(bare).loaded);
    EXPECT_TRUE(std::filesystem::exists(expectedCacheFile(bare, "")));
}

}  // namespace
