#pragma once

#include <atomic>
#include <string>

#include "CORE/Lock.h"
#include "CORE/CTaskThread.h"
#include "source/online/CSimpleHTTPDownloader.h"
#include "source/online/IUpdateCheckListener.h"

// The setting that holds the host of the maker's update server; empty: no check can run.
constexpr const char* kUpdateServerHostSetting = "UpdateServerHost";
// Kept for composing a check's URL; nothing composes one yet.
constexpr const char* kUpdatePlatform = "WIN_64";
constexpr const char* kUpdateQueryFormat = "update_available.php?WEB_ID=%s&VERSION=%s&INTERFACE=%s&PLATFORM=%s";

// Downloads one file from the update server with the simple HTTP downloader, tells a listener
// how it goes, and records under the product's registry key when the last download finished.
class UpdateCheckRequest {
public:
    explicit UpdateCheckRequest(int mode);
    ~UpdateCheckRequest();
    UpdateCheckRequest(const UpdateCheckRequest&) = delete;
    UpdateCheckRequest& operator=(const UpdateCheckRequest&) = delete;

    // Registers the update server's host setting (empty by default) with the global settings.
    static void registerSettings();
    // Requests alive now.
    static int getInstanceCount();

    // Blocks until the download has ended; the outcome reaches the listener only.
    void downloadToFile(const char* targetFile);
    // Into the desktop folder, named after the URL's file.
    void downloadToDesktop();
    // The downloader's callback; returns 1, which also lets the body be read.
    int onDownloadEvent(int kind, float value);

    // The product name of the registry key; cut at 127 characters.
    void setName(const char* name);
    // With or without a leading "http://".
    void setURL(const std::string& url) { url_ = url; }
    // Waits for the listener lock, so no event reaches the old listener afterwards.
    void setListener(IUpdateCheckListener* listener);
    // A task that runs this request's download; the destructor waits for it and deletes it.
    void setBackgroundTask(Core::Threads::CTaskThread* task) { task_ = task; }
    // A thread that the destructor waits for (the caller keeps closing it).
    void setThreadHandle(Core::Threads::ThreadHandle thread) { thread_ = thread; }

    int getInstanceNumber() const { return instanceNumber_; }
    int getMode() const { return mode_; }
    Core::Threads::Lock& getLock() { return lock_; }
    Tolva::CSimpleHTTPDownloader& getDownloader() { return downloader_; }

private:
    static int downloadEventThunk(void* user, int kind, float value);
    void reportOutcome(int result);
    void writeLastCheck();

    std::atomic<bool> closing_{false};
    int instanceNumber_ = 0;
    char name_[128] = {};
    std::string url_;
    int mode_ = 0;
    Core::Threads::CTaskThread* task_ = nullptr;
    Core::Threads::ThreadHandle thread_ = nullptr;
    Tolva::CSimpleHTTPDownloader downloader_;
    IUpdateCheckListener* listener_ = nullptr;
    Core::Threads::Lock lock_;
};
