#include "platform/os/OsClipboard.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace os {

namespace {

struct Clipboard {
    std::mutex lock;
    std::optional<std::string> text;
    // Held while the backend runs, so that it is not removed under a call.
    std::recursive_mutex backendLock;
    ClipboardBackend* backend = nullptr;  // the oldest installed
    std::vector<ClipboardBackend*> installed;
};

Clipboard& clipboard()
{
    // Never destroyed: a window system torn down at exit still removes its backend.
    static Clipboard* instance = new Clipboard;
    return *instance;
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
    if (backend && std::find(board.installed.begin(), board.installed.end(), backend) == board.installed.end())
        board.installed.push_back(backend);
    board.backend = board.installed.empty() ? nullptr : board.installed.front();
}

void removeClipboardBackend(ClipboardBackend* backend)
{
    Clipboard& board = clipboard();
    std::lock_guard<std::recursive_mutex> guard(board.backendLock);
    board.installed.erase(std::remove(board.installed.begin(), board.installed.end(), backend), board.installed.end());
    board.backend = board.installed.empty() ? nullptr : board.installed.front();
}

}  // namespace os
