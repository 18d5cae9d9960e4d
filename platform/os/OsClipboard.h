#pragma once

#include <optional>
#include <string>

namespace os {

// A clipboard shared with other programs, installed by the GUI layer while it can serve one
// (the X11 CLIPBOARD selection while an event loop runs). Each call answers false when the
// backend cannot serve it now; the in-process clipboard then stands in.
class ClipboardBackend {
public:
    virtual ~ClipboardBackend() = default;
    virtual bool setText(const std::string& text) = 0;
    // True when it answered; the text is empty when the clipboard holds none.
    virtual bool text(std::optional<std::string>& out) = 0;
};

// The clipboard's text. The bytes are kept as they are given, inside this process and, when a
// backend is installed, on the shared clipboard too; safe on any thread.
void setClipboardText(const std::string& text);
// The shared clipboard's text when a backend answers, else the text last set in this process
// (nothing until one was set).
std::optional<std::string> clipboardText();

// Not owned; the owner removes it before it goes. A process may hold more than one (a second
// display connection): the oldest still installed serves, so that one going leaves the others.
void installClipboardBackend(ClipboardBackend* backend);
void removeClipboardBackend(ClipboardBackend* backend);

}  // namespace os
