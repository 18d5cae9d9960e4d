#pragma once

#include <optional>
#include <string>

namespace os {

// The clipboard's text, held inside this process until the GUI layer brings the X11
// selection. The bytes are kept as they are given; safe on any thread.
void setClipboardText(const std::string& text);
// Nothing until a text was set.
std::optional<std::string> clipboardText();

}  // namespace os
