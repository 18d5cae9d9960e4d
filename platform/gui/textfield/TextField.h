#pragma once

// A one-line native text field as the window platform shows it for the framework's native edit:
// its text (UTF-16, as the field counts characters), caret and selection, an input limit, a
// password mask, alignment, colours and font height, lying in the frame's window or in a
// top-most pop-up window of its own. The field reports each change of its text, each key press
// before it handles the key itself, and the loss of its keyboard focus. GUI thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gui {

class NativeWindow;

enum class TextFieldPlacement {
    kChild,  // inside the parent window, at a point of it
    kPopup,  // a top-most window of its own, at a screen point, owned by the parent
};

enum TextFieldAlignment : int32_t { kTextLeft = 0, kTextCentre = 1, kTextRight = 2 };

struct TextFieldColour {
    uint8_t red = 0, green = 0, blue = 0;
};

struct TextFieldRequest {
    TextFieldPlacement placement = TextFieldPlacement::kPopup;
    NativeWindow* parent = nullptr;  // the child's window or the pop-up's owner; may be null for a pop-up
    int x = 0, y = 0;                // window pixels of the parent, or screen pixels for a pop-up
    int width = 0, height = 0;
    std::u16string text;
    TextFieldAlignment alignment = kTextLeft;
    bool password = false;  // shows one mask character per character
    int fontHeight = 0;     // pixels
    bool bold = false;
    std::string fontFace;
    // The face's font file bytes, the caller's, alive as long as the field; may be absent.
    const uint8_t* fontData = nullptr;
    size_t fontBytes = 0;
    TextFieldColour textColour, backColour;
};

// What the field tells its owner. A handler may delete the field; the field touches nothing of
// itself after a handler returns unless it is still alive.
struct TextFieldHandlers {
    std::function<void()> changed;
    // A key press (Windows virtual key, modifiers as in GuiEvent) before the field handles it;
    // true takes the key from the field.
    std::function<bool(uint32_t virtualKey, uint32_t modifiers)> keyDown;
    std::function<void()> focusLost;
};

class TextField {
public:
    virtual ~TextField() = default;

    virtual std::u16string text() const = 0;
    virtual bool setText(const std::u16string& text) = 0;
    // Input beyond this many UTF-16 units is refused; setText is not limited.
    virtual void setLimit(size_t units) = 0;
    // In UTF-16 units; an end of -1 is the end of the text.
    virtual void select(int start, int end) = 0;
    virtual void takeFocus() = 0;
    // A key as if pressed or released on the field; a press reaches the keyDown handler first.
    // The field may be deleted inside.
    virtual void sendKey(uint32_t virtualKey, uint32_t modifiers, bool down) = 0;

    void setHandlers(TextFieldHandlers handlers) { handlers_ = std::move(handlers); }
    void clearHandlers() { handlers_ = {}; }

protected:
    TextFieldHandlers handlers_;
};

// Makes the fields of one kind: the window system's own, or a test's fake.
class TextFieldMaker {
public:
    virtual ~TextFieldMaker() = default;
    // Null when the field cannot be made.
    virtual std::unique_ptr<TextField> make(const TextFieldRequest& request) = 0;
};

// Through the installed maker; without one, the X11 field while the X11 window system is active,
// else null.
std::unique_ptr<TextField> createTextField(const TextFieldRequest& request);
// Tests install their own; null puts the default back.
void installTextFieldMaker(std::unique_ptr<TextFieldMaker> maker);

}  // namespace gui
