#include "platform/os/OsClipboard.h"

#include <mutex>

namespace os {

namespace {

struct Clipboard {
    std::mutex lock;
    std::optional<std::string> text;
    // Held while the backend runs, so that it is not removed under a call.
    std::recursive_mutex backendLock;
    ClipboardBackend* backend = nullptr;
};

Clipboard& clipboard()
{
    static Clipboard instance;
    return instance;
}

}  // namespace

void setClipboardText(const std::string& text)
{
    Clipboard& board = clipboard();
    {
        std::lock_guard<std::mutex> guard(board.lock);
        board.text = text;
    }
    std::lock_guard<std::recursive_mutex> guard(board.backendLock);
    if (board.backend)
        board.backend->setText(text);
}

std::optional<std::string> clipboardText()
{
    Clipboard& board = clipboard();
    {
        std::lock_guard<std::recursive_mutex> guard(board.backendLock);
        std::optional<std::string> shared;
        if (board.backend && board.backend->text(shared))
            return shared;
    }
    std::lock_guard<std::mutex> guard(board.lock);
    return board.text;
}

void installClipboardBackend(ClipboardBackend* backend)
{
    Clipboard& board = clipboard();
    std::lock_guard<std::recursive_mutex> guard(board.backendLock);
    board.backend = backend;
}

}  // namespace os
