#pragma once

// A scripted TCP server on 127.0.0.1 for clients that speak raw sockets: it records what each
// connection sends up to the end of a request header (LF CR LF, so CR LF lines or bare LF
// lines), then plays its script (byte segments,
// pauses, an early close, or silence until it is stopped or the client goes).

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class RawTcpServer {
public:
    struct Step {
        enum Kind { kSend, kPause, kClose, kSilence } kind = kSend;
        std::string bytes;
        int milliseconds = 0;
    };
    static Step send(std::string bytes) { return {Step::kSend, std::move(bytes), 0}; }
    static Step pause(int milliseconds) { return {Step::kPause, {}, milliseconds}; }
    // Closes at once (the rest of the script is not played).
    static Step close() { return {Step::kClose, {}, 0}; }
    // Holds the connection open, sending nothing, until the server stops or the client closes.
    static Step silence() { return {Step::kSilence, {}, 0}; }

    // Every connection gets the same script; after its end the connection is closed.
    explicit RawTcpServer(std::vector<Step> script);
    ~RawTcpServer();
    RawTcpServer(const RawTcpServer&) = delete;
    RawTcpServer& operator=(const RawTcpServer&) = delete;

    uint16_t port() const { return port_; }
    int connections() const;
    // What connection `index` sent: its request header, and what came after it until the close.
    std::string received(int index = 0) const;
    // True once `count` connections have sent a whole request header; false after the limit.
    bool waitForRequests(int count, int limitMs = 5000) const;
    // True once connection `index` has been closed by either side.
    bool waitForClosed(int index, int limitMs = 5000) const;

private:
    void serve();
    void serveConnection(int client, size_t index);
    // False when the server is stopping or the client has gone.
    bool readRequest(int client, size_t index);
    bool sendAll(int client, const std::string& bytes);
    bool waitStopped(int milliseconds);
    void drain(int client, size_t index);

    std::vector<Step> script_;
    int listener_ = -1;
    int wake_ = -1;  // eventfd: readable once the server stops
    uint16_t port_ = 0;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<std::string> received_;
    std::vector<bool> requestDone_;
    std::vector<bool> closed_;
    std::thread thread_;
};

}  // namespace testsupport
