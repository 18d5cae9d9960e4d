#pragma once

// Where a native message box puts its caption, text lines and buttons, from the texts and the
// style word's button set. The first button is the default (Return); Escape and the close
// button give the escape answer.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gui {

struct MessageBoxMetrics {
    float fontSize = 14.0f;
    int margin = 16;
    int captionHeight = 28;  // the caption's band at the top
    int lineHeight = 18;
    int buttonWidth = 88;
    int buttonHeight = 26;
    int buttonGap = 10;
    int minWidth = 280;
    int maxWidth = 900;
    int maxHeight = 700;  // further lines are cut off
};

struct MessageBoxButtonBox {
    int32_t answer;  // an os::MessageBoxAnswer
    std::string text;
    int left, top, right, bottom;  // window pixels, right and bottom exclusive
};

struct MessageBoxLayout {
    int width = 0, height = 0;
    std::vector<std::string> lines;  // the text split at its line feeds
    int textTop = 0;                 // top of the first line
    std::vector<MessageBoxButtonBox> buttons;  // left to right, the default first
    int32_t escapeAnswer = 0;
};

// measure gives a UTF-8 text's width in pixels; null measures nothing (0).
MessageBoxLayout layoutMessageBox(const std::string& caption, const std::string& text, uint32_t style,
                                  const std::function<float(const std::string&)>& measure,
                                  const MessageBoxMetrics& metrics = MessageBoxMetrics());

// The button under a window point; -1 for none.
int messageBoxButtonAt(const MessageBoxLayout& layout, int x, int y);

}  // namespace gui
