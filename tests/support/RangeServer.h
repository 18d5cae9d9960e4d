#pragma once

// A download server for the online tests on 127.0.0.1 (plain or TLS, a port of its own): serves
// byte blobs by path in answer to Range requests (206 with "Content-Range"), logs the Range
// value of every request, and on request answers with redirects, chosen status codes, 416 with a
// chosen size, bodies cut short or one byte too long, and pieces held until released.

#include <httplib.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/TestCertificateAuthority.h"

namespace testsupport {

class RangeServer {
public:
    // Plain HTTP.
    RangeServer();
    // TLS with this certificate and key.
    explicit RangeServer(const CertificateFiles& certificate);
    // Releases held pieces, stops and joins.
    ~RangeServer();
    RangeServer(const RangeServer&) = delete;
    RangeServer& operator=(const RangeServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" or "https://..." followed by the path.
    std::string url(const std::string& path) const;

    void serve(const std::string& path, std::string bytes);
    // 301 with this "Location" for every request of the path.
    void redirect(const std::string& path, const std::string& location);
    // Requests first_request to first_request + count - 1 get this status and no body.
    void answer_status(int status, size_t first_request, size_t count);
    // A range past the end gets 416 with "bytes */<size>" naming this size instead of the true one.
    void claim_size_on_416(uint64_t size);
    // Request numbers count every request from 0.
    void cut_request(size_t index);        // half the body, then the connection closes
    void lengthen_request(size_t index);   // one byte more than the range asked
    void empty_request(size_t index);      // a 206 without a byte
    void hold_request(size_t index);       // waits before it answers until release()

    // True once a held request waits (gives up after 10 s).
    bool wait_until_held();
    void release();
    // True once this many requests have come (gives up after 10 s).
    bool wait_for_requests(size_t count);

    // The Range value of every request so far, in order ("" when it had none).
    std::vector<std::string> ranges() const;

private:
    void start();
    void handle(const httplib::Request& request, httplib::Response& response);

    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    int port_ = 0;
    bool secure = false;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, std::shared_ptr<const std::string>> files;
    std::map<std::string, std::string> redirects;
    int forcedStatus = 0;
    size_t forcedFirst = 0;
    size_t forcedEnd = 0;
    uint64_t claimedSize = 0;
    bool sizeClaimed = false;
    std::set<size_t> cutRequests;
    std::set<size_t> longRequests;
    std::set<size_t> emptyRequests;
    std::set<size_t> heldRequests;
    bool holding = false;
    bool released = false;
    std::vector<std::string> rangeLog;
};

}  // namespace testsupport
