#include "platform/gui/dialogs/MessageBoxLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/os/OsMessageBox.h"

namespace gui {

MessageBoxLayout layoutMessageBox(const std::string& caption, const std::string& text, uint32_t style,
                                  const std::function<float(const std::string&)>& measure,
                                  const MessageBoxMetrics& m)
{
    MessageBoxLayout layout;
    const auto width = [&measure](const std::string& s) {
        return measure && !s.empty() ? int(std::ceil(measure(s))) : 0;
    };

    size_t from = 0;
    for (;;) {
        const size_t feed = text.find('\n', from);
        std::string line = text.substr(from, feed == std::string::npos ? std::string::npos : feed - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        layout.lines.push_back(std::move(line));
        if (feed == std::string::npos)
            break;
        from = feed + 1;
    }

    struct Choice {
        int32_t answer;
        const char* text;
    };
    std::vector<Choice> choices;
    switch (style & os::kMessageBoxButtonMask) {
    case os::kMessageBoxOk:
        choices = {{os::kAnswerOk, "OK"}};
        layout.escapeAnswer = os::kAnswerOk;
        break;
    case os::kMessageBoxYesNo:
        choices = {{os::kAnswerYes, "Yes"}, {os::kAnswerNo, "No"}};
        layout.escapeAnswer = os::kAnswerNo;
        break;
    default:
        // Other button sets are answered as OK/Cancel, as the headless answer does.
        choices = {{os::kAnswerOk, "OK"}, {os::kAnswerCancel, "Cancel"}};
        layout.escapeAnswer = os::kAnswerCancel;
        break;
    }

    int content = width(caption);
    for (const std::string& line : layout.lines)
        content = std::max(content, width(line));
    const int count = int(choices.size());
    const int row = count * m.buttonWidth + (count - 1) * m.buttonGap;
    layout.width = std::clamp(std::max(content, row) + 2 * m.margin, m.minWidth, m.maxWidth);

    layout.textTop = m.captionHeight + m.margin;
    const int textHeight = int(layout.lines.size()) * m.lineHeight;
    layout.height = std::min(layout.textTop + textHeight + m.margin + m.buttonHeight + m.margin, m.maxHeight);

    const int top = layout.height - m.margin - m.buttonHeight;
    int left = layout.width - m.margin - row;
    for (const Choice& choice : choices) {
        layout.buttons.push_back({choice.answer, choice.text, left, top, left + m.buttonWidth, top + m.buttonHeight});
        left += m.buttonWidth + m.buttonGap;
    }
    return layout;
}

int messageBoxButtonAt(const MessageBoxLayout& layout, int x, int y)
{
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        const MessageBoxButtonBox& b = layout.buttons[i];
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom)
            return int(i);
    }
    return -1;
}

}  // namespace gui
