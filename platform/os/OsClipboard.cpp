#include "platform/os/OsClipboard.h"

#include <mutex>

namespace os {

namespace {

struct Clipboard {
    std::mutex lock;
    std::optional<std::string> text;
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
    std::lock_guard<std::mutex> guard(board.lock);
    board.text = text;
}

std::optional<std::string> clipboardText()
{
    Clipboard& board = clipboard();
    std::lock_guard<std::mutex> guard(board.lock);
    return board.text;
}

}  // namespace os
