#pragma once

#include <cstdint>

namespace Merra {

struct CKeyCode;

// The native edit field over a text field while it is being edited: made by the frame's
// window for one edit and deleted by the text field when the edit ends. Texts are UTF-8.
class IOSTextEdit {
public:
    virtual ~IOSTextEdit() = default;
    // Valid until the next getText or the deletion of the edit.
    virtual const char* getText() = 0;
    virtual bool setText(const char* text) = 0;
    // Nothing in the framework asks it; answers 0.
    virtual int32_t getStatus() = 0;
    // 1 when the key went to the field, -1 for a key it does not take.
    virtual int32_t onKeyDown(CKeyCode& /*key*/) { return 1; }
    virtual int32_t onKeyUp(CKeyCode& /*key*/) { return 1; }
};

}  // namespace Merra
