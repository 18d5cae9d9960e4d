#pragma once

// The undo and redo steps of one field since it opened: each step keeps the text, caret and
// anchor before and after it. A run of typing, or of single backspaces or deletes, grows its
// last step until something else happens in the field.

#include <optional>
#include <string>
#include <vector>

namespace gui {

class TextFieldHistory {
public:
    struct State {
        std::u16string text;
        int anchor = 0, caret = 0;
    };
    enum class Kind { kTyping, kBackspace, kDelete, kOther };

    void record(const State& before, const State& after, Kind kind);
    // A caret move or a click: the next edit starts a step of its own.
    void endRun() { runOpen_ = false; }
    void clear();
    // The state to go back to, or to go forward to again; none when there is no step.
    std::optional<State> undo();
    std::optional<State> redo();

private:
    struct Step {
        State before, after;
        Kind kind;
    };
    std::vector<Step> done_, undone_;
    bool runOpen_ = false;
};

}  // namespace gui
