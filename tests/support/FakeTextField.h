#pragma once

// Text fields of a script: they show nothing, record how they were asked to look, and take
// typed text, key presses, clicks, the input method's composition and focus losses from the
// test, editing their text as the X11 field does (the same editor). Clicks name a unit index:
// the pointer over the left half of the character there. The fields of one maker share a
// PRIMARY selection; the clipboard is the os one.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/textfield/TextField.h"
#include "platform/gui/textfield/TextFieldEditor.h"

namespace gui {

class FakeTextFields;

class FakeTextField : public TextField, private TextFieldSelections {
public:
    FakeTextField(FakeTextFields* owner, const TextFieldRequest& request);
    // A focused field reports the loss of its focus as it goes, as a native one does.
    ~FakeTextField() override;

    std::u16string text() const override { return editor_.buffer().text(); }
    bool setText(const std::u16string& text) override;
    void setLimit(size_t units) override { editor_.setLimit(units); }
    void select(int start, int end) override;
    void takeFocus() override;
    void sendKey(uint32_t virtualKey, uint32_t modifiers, bool down) override;

    // Script: characters typed one by one, each reported as a change when the field takes it.
    void type(const std::string& utf8);
    // Script: a key press, offered to the owner first.
    void press(uint32_t virtualKey, uint32_t modifiers = 0);
    // Script: the left button pressed over the character at index, as the clicks-th quick click.
    void click(int index, int clicks = 1, uint32_t modifiers = 0);
    // Script: with the left button held, the pointer over the character at index; then let go.
    void drag(int index);
    // Control held: a dragged selection is copied.
    void release(uint32_t modifiers = 0);
    // Script: the right button; the context menu's choice is the installed pop-up presenter's.
    void rightClick();
    // Script: the middle button over the character at index.
    void middleClick(int index);
    // Script: the input method's text being composed and its caret (UTF-16 units); empty ends it.
    void compose(const std::string& utf8, int caret);
    // Script: the keyboard focus goes elsewhere.
    void loseFocus();

    const TextFieldRequest& request() const { return request_; }
    // What the field shows: the mask character per character for a password.
    std::u16string shownText() const;
    size_t limit() const { return editor_.buffer().limit(); }
    // The selection's anchor and the caret (the caret is at the end).
    int selectionStart() const { return editor_.buffer().anchor(); }
    int selectionEnd() const { return editor_.buffer().caret(); }
    const std::u16string& preedit() const { return editor_.buffer().preedit(); }
    bool focused() const { return focused_; }
    // Key releases that reached the field, as virtual keys.
    const std::vector<uint32_t>& keyUps() const { return keyUps_; }
    void detach() { owner_ = nullptr; }

private:
    void setClipboard(const std::u16string& text) override;
    std::optional<std::u16string> clipboard() override;
    void setPrimary(const std::u16string& text) override;
    std::optional<std::u16string> primary() override;
    void report(const TextFieldEdit& edit);

    FakeTextFields* owner_;
    TextFieldRequest request_;
    TextFieldEditor editor_;
    bool focused_ = false;
    std::vector<uint32_t> keyUps_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The maker tests install: keeps a record of every field it made and finds the live ones.
class FakeTextFields : public TextFieldMaker {
public:
    ~FakeTextFields() override;

    std::unique_ptr<TextField> make(const TextFieldRequest& request) override;

    // Requests of every field made, in order.
    const std::vector<TextFieldRequest>& shown() const { return shown_; }
    // The newest field still alive, or null.
    FakeTextField* last() const { return live_.empty() ? nullptr : live_.back(); }
    // The live field with the keyboard focus, or null.
    FakeTextField* focused() const;
    size_t liveCount() const { return live_.size(); }
    // Fields made from now on fail (null) while set.
    void setRefusing(bool refusing) { refusing_ = refusing; }

    // The PRIMARY selection the fields share (another program's, when a script sets it).
    const std::optional<std::u16string>& primary() const { return primary_; }
    void setPrimary(std::optional<std::u16string> text) { primary_ = std::move(text); }

    // The script on the focused field; false when no field has the focus.
    bool type(const std::string& utf8);
    bool press(uint32_t virtualKey, uint32_t modifiers = 0);
    bool loseFocus();

private:
    friend class FakeTextField;
    void forgetField(FakeTextField* field);

    std::vector<TextFieldRequest> shown_;
    std::vector<FakeTextField*> live_;
    std::optional<std::u16string> primary_;
    bool refusing_ = false;
};

}  // namespace gui
