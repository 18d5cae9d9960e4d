#include "support/RangeServer.h"

#include <chrono>
#include <mutex>

namespace testsupport {

namespace {

constexpr auto kWaitLimit = std::chrono::seconds(10);
constexpr const char* kBinaryType = "application/octet-stream";

// The library builds its request-line and Range patterns on first use, behind guards whose fast
// path the thread sanitizer cannot see in the uninstrumented library. One throw-away exchange
// builds them; its threads are joined before any real server starts, so every later thread
// sees them built.
void warmUpLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        httplib::Server warm;
        warm.Get("/", [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
        const int port = warm.bind_to_any_port("127.0.0.1");
        std::thread listener([&warm] { warm.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
        while (!warm.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        httplib::Client client("127.0.0.1", port);
        (void)client.Get("/", {{"Range", "bytes=0-1, 2-3"}});
        warm.stop();
        listener.join();
    });
}

}  // namespace

RangeServer::RangeServer() : server(std::make_unique<httplib::Server>()) { start(); }

RangeServer::RangeServer(const CertificateFiles& certificate)
    : server(std::make_unique<httplib::SSLServer>(certificate.certificate.c_str(), certificate.key.c_str())), secure(true)
{
    start();
}

RangeServer::~RangeServer()
{
    release();
    server->stop();
    if (listener.joinable())
        listener.join();
}

void RangeServer::start()
{
    warmUpLibrary();
    server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); });
    port_ = server->bind_to_any_port("127.0.0.1");
    listener = std::thread([this] { server->listen_after_bind(); });
    // Up within a few ms; polled in 1 ms steps.
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (!server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string RangeServer::url(const std::string& path) const
{
    return std::string(secure ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void RangeServer::serve(const std::string& path, std::string bytes)
{
    std::lock_guard<std::mutex> hold(mutex);
    files[path] = std::make_shared<const std::string>(std::move(bytes));
}

void RangeServer::redirect(const std::string& path, const std::string& location)
{
    std::lock_guard<std::mutex> hold(mutex);
    redirects[path] = location;
}

void RangeServer::answer_status(int status, size_t first_request, size_t count)
{
    std::lock_guard<std::mutex> hold(mutex);
    forcedStatus = status;
    forcedFirst = first_request;
    forcedEnd = first_request + count;
}

void RangeServer::claim_size_on_416(uint64_t size)
{
    std::lock_guard<std::mutex> hold(mutex);
    claimedSize = size;
    sizeClaimed = true;
}

void RangeServer::cut_request(size_t index)
{
    std::lock_guard<std::mutex> hold(mutex);
    cutRequests.insert(index);
}

void RangeServer::lengthen_request(size_t index)
{
    std::lock_guard<std::mutex> hold(mutex);
    longRequests.insert(index);
}

void RangeServer::empty_request(size_t index)
{
    std::lock_guard<std::mutex> hold(mutex);
    emptyRequests.insert(index);
}

void RangeServer::hold_request(size_t index)
{
    std::lock_guard<std::mutex> hold(mutex);
    heldRequests.insert(index);
}

bool RangeServer::wait_until_held()
{
    std::unique_lock<std::mutex> wait(mutex);
    return changed.wait_for(wait, kWaitLimit, [this] { return holding; });
}

void RangeServer::release()
{
    {
        std::lock_guard<std::mutex> hold(mutex);
        released = true;
    }
    changed.notify_all();
}

bool RangeServer::wait_for_requests(size_t count)
{
    std::unique_lock<std::mutex> wait(mutex);
    return changed.wait_for(wait, kWaitLimit, [this, count] { return rangeLog.size() >= count; });
}

std::vector<std::string> RangeServer::ranges() const
{
    std::lock_guard<std::mutex> hold(mutex);
    return rangeLog;
}

void RangeServer::handle(const httplib::Request& request, httplib::Response& response)
{
    std::unique_lock<std::mutex> hold(mutex);
    const size_t index = rangeLog.size();
    rangeLog.push_back(request.get_header_value("Range"));
    changed.notify_all();
    if (heldRequests.count(index)) {
        holding = true;
        changed.notify_all();
        changed.wait_for(hold, kWaitLimit, [this] { return released; });
    }

    if (const auto target = redirects.find(request.path); target != redirects.end()) {
        response.status = 301;
        response.set_header("Location", target->second);
        return;
    }
    if (index >= forcedFirst && index < forcedEnd) {
        response.status = forcedStatus;
        return;
    }
    const auto file = files.find(request.path);
    if (file == files.end() || request.ranges.size() != 1) {
        response.status = 404;
        return;
    }
    const std::shared_ptr<const std::string> data = file->second;
    const uint64_t size = data->size();
    const uint64_t first = static_cast<uint64_t>(request.ranges[0].first);
    if (request.ranges[0].first < 0 || first >= size) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(sizeClaimed ? claimedSize : size));
        return;
    }
    const uint64_t asked = request.ranges[0].second < 0 ? size - 1 : static_cast<uint64_t>(request.ranges[0].second);
    const uint64_t last = std::min(asked, size - 1);
    response.status = 206;
    const std::string contentRange =
        "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size);

    if (longRequests.count(index) || emptyRequests.count(index)) {
        // A chunked body is sent as it stands, past the range or empty.
        response.set_header("Content-Range", contentRange);
        const std::string body = emptyRequests.count(index)
                                     ? std::string()
                                     : data->substr(first, asked - first + 1) + std::string(asked - last + 1, 'X');
        response.set_chunked_content_provider(kBinaryType, [body](size_t, httplib::DataSink& sink) {
            sink.write(body.data(), body.size());
            sink.done();
            return true;
        });
        return;
    }
    if (cutRequests.count(index)) {
        // Half the piece, then the connection closes.
        const size_t half = static_cast<size_t>((last - first + 1) / 2);
        response.set_content_provider(size, kBinaryType, [data, half](size_t offset, size_t, httplib::DataSink& sink) {
            sink.write(data->data() + offset, half);
            return false;
        });
        return;
    }
    // The library cuts the asked range out of the whole body (clamped to its end) and names it
    // in "Content-Range".
    response.set_content(*data, kBinaryType);
}

}  // namespace testsupport
