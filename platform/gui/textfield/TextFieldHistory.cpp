#include "platform/gui/textfield/TextFieldHistory.h"

namespace gui {

void TextFieldHistory::record(const State& before, const State& after, Kind kind)
{
    undone_.clear();
    const bool joins = runOpen_ && !done_.empty() && done_.back().kind == kind &&
                       done_.back().after.text == before.text && done_.back().after.caret == before.caret;
    if (joins)
        done_.back().after = after;
    else
        done_.push_back({before, after, kind});
    runOpen_ = kind != Kind::kOther;
}

void TextFieldHistory::clear()
{
    done_.clear();
    undone_.clear();
    runOpen_ = false;
}

std::optional<TextFieldHistory::State> TextFieldHistory::undo()
{
    runOpen_ = false;
    if (done_.empty())
        return std::nullopt;
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
    return undone_.back().before;
}

std::optional<TextFieldHistory::State> TextFieldHistory::redo()
{
    runOpen_ = false;
    if (undone_.empty())
        return std::nullopt;
    done_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    return done_.back().after;
}

}  // namespace gui
