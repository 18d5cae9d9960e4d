#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "CORE/ThreadEvent.h"
#include "CORE/ThreadFunctions.h"
#include "platform/os/OsSocket.h"

namespace Tolva {

// The states of one request; poll returns them and the job thread acts on them.
enum ConnectionState : int32_t {
    kConnectionFailed = 0,
    kConnectionIdle = 1,
    kConnectionStarted = 2,
    kConnectionConnecting = 3,
    kConnectionSending = 4,
    kConnectionReadingHeader = 5,
    kConnectionNoContent = 6,
    kConnectionHeaderDone = 7,
    kConnectionReadingBody = 8,
    kConnectionDone = 9,
};

// Event kinds of a download's callback.
enum DownloadEventKind : int32_t {
    kDownloadProgress = 1,
    kDownloadComplete = 2,
    kDownloadHeaderDone = 3,  // answer 1 to let the body be read
    kDownloadFailed = 4,
};

using DownloadCallback = int (*)(void* user, int kind, float value);

class CSimpleHTTPConnection;

// What download hands its job thread; lives on the caller's stack for the length of the call.
struct DownloadJob {
    const char* host = nullptr;
    int port = 0;
    const char* path = nullptr;
    Core::Threads::ThreadEvent* event = nullptr;
    CSimpleHTTPConnection* connection = nullptr;
    DownloadCallback callback = nullptr;
    void* user = nullptr;
    uint8_t* reply = nullptr;
    int replyLength = 0;
    int failed = 1;
    std::atomic<bool> released{false};  // set once the job thread no longer touches the job
};

// One plain HTTP GET over a raw TCP socket, run by a worker thread that advances the state;
// the job thread watches the state through poll. Nothing times out: only an abort (state 0
// forced from outside, the socket shut down) ends a request that the server stalls.
class CSimpleHTTPConnection {
public:
    // The body of a reply without Content-Length goes into a buffer of this size.
    static constexpr int32_t kUnsizedBodyCapacity = 65000;
    // A larger announced body is refused before anything is allocated.
    static constexpr int64_t kLargestBody = 256ll * 1024 * 1024;
    static constexpr size_t kTextCapacity = 256;
    static constexpr size_t kRequestCapacity = 1024;
    static constexpr size_t kHeaderLineCapacity = 512;

    CSimpleHTTPConnection();
    ~CSimpleHTTPConnection();
    CSimpleHTTPConnection(const CSimpleHTTPConnection&) = delete;
    CSimpleHTTPConnection& operator=(const CSimpleHTTPConnection&) = delete;

    // Called by the job thread: starts a request in the idle state, passes continueFlag while
    // the header is done, hands over the body once done (the caller frees it with free), and
    // cleans up after a failure. Returns the state.
    int poll(const char* host, uint16_t port, uint8_t** replyOut, int* lengthOut, uint8_t continueFlag,
             const char* path);
    void reset();
    // Aborts the worker (state 0, socket shut down), waits for it, closes the socket and
    // drops a body that nobody took.
    void close();
    void waitForWorker();
    void setBasicAuth(const char* user, const char* password);
    // The worker's steps on the calling thread, after prepareRequest.
    void runRequest();
    // The start of a request without its worker: false when host or path is too long.
    bool prepareRequest(const char* host, uint16_t port, const char* path, uint8_t continueFlag);

    // Returns when the state or the received count differ from the ones seen, or after the
    // time-out; the job thread sleeps here instead of polling without pause.
    void waitForChange(int32_t seenState, int32_t seenReceived, uint32_t timeoutMs);

    int32_t getState() const { return state_.load(); }
    int32_t getReceived() const { return received_.load(); }
    int32_t getExpected() const { return expected_.load(); }
    int32_t getStatus() const { return status_.load(); }
    // The file name of the last header line that carried " filename="; read after the request.
    const char* getFileName() const { return fileName_; }
    const char* getAuthorization() const { return authorization_; }

private:
    enum class LineResult { kGoOn, kFail, kNoContent };

    static uint32_t workerMain(void* connection);
    bool connectToServer();
    bool sendRequest();
    // State 8 when the body may be read, 6 after a 204, else 0.
    int32_t readHeader();
    bool waitForBodyPermission();
    LineResult handleHeaderLine(char* line);
    bool allocateSizedBody(long length);
    bool readBody();
    void finish(int32_t finalState);
    // The worker's next state; false when an abort overtook it.
    bool advance(int32_t next);
    void setState(int32_t state);
    void abortWorker();
    void waitUntilWorkerEnded();
    void signalChange();
    void closeSocket();
    void shutdownSocket();
    void freeReply();

    Core::Threads::ThreadHandle worker_ = nullptr;
    os::SocketAddressV4 serverAddress_;
    std::atomic<int32_t> status_{0};
    std::atomic<uint8_t> continueFlag_{0};
    int socket_ = os::kInvalidSocket;
    std::atomic<int32_t> state_{kConnectionIdle};
    uint8_t* reply_ = nullptr;
    std::atomic<int32_t> received_{0};
    std::atomic<int32_t> expected_{1};
    char authorization_[kTextCapacity] = {};
    char path_[kTextCapacity] = {};
    char host_[kTextCapacity] = {};
    uint16_t port_ = 0;
    char headerLine_[kHeaderLineCapacity] = {};
    char fileName_[kTextCapacity] = {};
    int lineLength_ = 0;
    bool sizedBody_ = false;
    int32_t workerState_ = kConnectionIdle;  // the last state the worker itself set
    bool workerRunning_ = false;

    // Guards the socket number and the worker handle against the aborting thread, and carries
    // the change signal.
    std::mutex lock_;
    std::condition_variable changed_;
};

}  // namespace Tolva
