#pragma once

// What the raw-socket HTTP tests share: host names mapped onto the test server, and a recorder
// of download events.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/OsSocket.h"
#include "source/online/CSimpleHTTPConnection.h"

namespace httptest {

// Maps host names onto 127.0.0.1 for one test.
class MappedHosts {
public:
    MappedHosts() = default;
    ~MappedHosts() { os::socketClearHostMap(); }
    MappedHosts(const MappedHosts&) = delete;
    MappedHosts& operator=(const MappedHosts&) = delete;
    void map(const std::string& host, uint16_t port, const std::string& address = "127.0.0.1")
    {
        os::socketMapHost(host, address, port);
    }
};

struct DownloadEvent {
    int kind;
    float value;
};

// Records every event; answers headerDoneAnswer to the header-done query.
class EventRecorder {
public:
    explicit EventRecorder(int headerDoneAnswer = 1) : answer_(headerDoneAnswer) {}

    static int callback(void* user, int kind, float value)
    {
        return static_cast<EventRecorder*>(user)->record(kind, value);
    }

    std::vector<DownloadEvent> events() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return events_;
    }
    int count(int kind) const
    {
        int found = 0;
        for (const DownloadEvent& event : events())
            found += event.kind == kind ? 1 : 0;
        return found;
    }
    // True once `count` events of the kind have arrived; false after the limit.
    bool waitFor(int kind, int count, int limitMs = 5000) const
    {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, std::chrono::milliseconds(limitMs), [&] {
            int found = 0;
            for (const DownloadEvent& event : events_)
                found += event.kind == kind ? 1 : 0;
            return found >= count;
        });
    }

protected:
    virtual int record(int kind, float value)
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            events_.push_back({kind, value});
        }
        changed_.notify_all();
        return kind == Tolva::kDownloadHeaderDone ? answer_ : 0;
    }

private:
    int answer_;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<DownloadEvent> events_;
};

inline std::string okReply(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace httptest
