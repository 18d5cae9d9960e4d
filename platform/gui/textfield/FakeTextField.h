#pragma once

// Text fields of a script: they show nothing, record how they were asked to look, and take
// typed text, key presses and focus losses from the test, editing their text as a one-line
// native field does (selection replaced by typing, the input limit, caret keys, backspace and
// delete).

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/textfield/TextField.h"

namespace gui {

class FakeTextFields;

class FakeTextField : public TextField {
public:
    FakeTextField(FakeTextFields* owner, const TextFieldRequest& request);
    // A focused field reports the loss of its focus as it goes, as a native one does.
    ~FakeTextField() override;

    std::u16string text() const override { return text_; }
    bool setText(const std::u16string& text) override;
    void setLimit(size_t units) override { limit_ = units; }
    void select(int start, int end) override;
    void takeFocus() override;
    void sendKey(uint32_t virtualKey, uint32_t modifiers, bool down) override;

    // Script: characters typed one by one, each reported as a change when the field takes it.
    void type(const std::string& utf8);
    // Script: a key press, offered to the owner first.
    void press(uint32_t virtualKey, uint32_t modifiers = 0);
    // Script: the keyboard focus goes elsewhere.
    void loseFocus();

    const TextFieldRequest& request() const { return request_; }
    // What the field shows: the mask character per character for a password.
    std::u16string shownText() const;
    size_t limit() const { return limit_; }
    int selectionStart() const { return selStart_; }
    int selectionEnd() const { return selEnd_; }
    bool focused() const { return focused_; }
    // Key releases that reached the field, as virtual keys.
    const std::vector<uint32_t>& keyUps() const { return keyUps_; }
    void detach() { owner_ = nullptr; }

private:
    void replaceSelection(const std::u16string& with);
    void reportChange();

    FakeTextFields* owner_;
    TextFieldRequest request_;
    std::u16string text_;
    size_t limit_ = 32767;  // until the owner sets one
    int selStart_ = 0, selEnd_ = 0;  // the caret is at selEnd_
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

    // The script on the focused field; false when no field has the focus.
    bool type(const std::string& utf8);
    bool press(uint32_t virtualKey, uint32_t modifiers = 0);
    bool loseFocus();

private:
    friend class FakeTextField;
    void forgetField(FakeTextField* field);

    std::vector<TextFieldRequest> shown_;
    std::vector<FakeTextField*> live_;
    bool refusing_ = false;
};

}  // namespace gui
