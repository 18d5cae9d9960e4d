#pragma once

// An X11 selection while the window system's loop runs: the CLIPBOARD one, installed as the os
// clipboard, or the PRIMARY one that text fields offer their selections on. A set takes the
// selection's ownership, which the loop's pump serves (UTF8_STRING, STRING and TARGETS); a read
// asks the owner and waits a bounded time for its answer. Calls on the GUI thread only reach
// the server; elsewhere a set is posted to the loop and a read sees only this process's own
// text.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/os/OsClipboard.h"

union _XEvent;

namespace gui {

class X11WindowSystem;

class X11Clipboard : public os::ClipboardBackend {
public:
    // How long a read waits for the owner, in milliseconds.
    static constexpr int kReadLimitMs = 500;

    enum class Selection { kClipboard, kPrimary };

    // The CLIPBOARD one installs itself as the os clipboard's backend.
    explicit X11Clipboard(X11WindowSystem& system, Selection selection = Selection::kClipboard);
    ~X11Clipboard() override;
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    bool setText(const std::string& text) override;
    bool text(std::optional<std::string>& out) override;

    bool owns() const;

private:
    bool onEvent(union _XEvent& event);
    void claim(const std::string& text);
    std::optional<std::string> read();
    // Waits for an event of the type on our window until the deadline.
    bool waitFor(int type, union _XEvent& event, std::chrono::steady_clock::time_point deadline);

    X11WindowSystem& system_;
    Selection selection_;
    unsigned long window_ = 0;
    unsigned long clipboard_ = 0, utf8_ = 0, targets_ = 0, incr_ = 0, property_ = 0;
    mutable std::mutex mutex_;
    std::string owned_;
    bool owning_ = false;
};

}  // namespace gui
