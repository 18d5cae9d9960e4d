/*
 * Creates a text entry that owns itself: open allocates it, and endEditing reports the result and
 * deletes it. Callers must not use the pointer once editing has ended.
 */
#include "source/game/host/CMiniTextEdit.h"

#include "lib/Merra_CFrame.h"
#include "lib/Merra_IOSTextEdit.h"

namespace Merra {

CMiniTextEdit* CMiniTextEdit::open(CFrame* frame, const CRect& rect, const std::string& text, int fontSize,
                                   ZapfieldTextCallback callback, void* user, std::shared_ptr<GameCallGate> gate)
{
    if (!frame)
        return nullptr;
    auto* edit = new CMiniTextEdit(frame, rect, text, fontSize, callback, user, std::move(gate));
    // The object must be complete by now, as the native edit gets it as its source of text,
    // colours and area.
    edit->platformEdit = frame->createTextEdit(edit);
    if (!edit->platformEdit) {
        delete edit;
        return nullptr;
    }
    return edit;
}

CMiniTextEdit::CMiniTextEdit(CFrame* owner, const CRect& area, const std::string& initial, int size,
                             ZapfieldTextCallback answer, void* userData, std::shared_ptr<GameCallGate> gate)
    : fontSize(size), frame(owner), text(initial), callback(answer), rect(area), user(userData), gate_(std::move(gate))
{
}

CMiniTextEdit::~CMiniTextEdit() { delete platformEdit; }

void CMiniTextEdit::endEditing(int32_t reason)
{
    // The native edit's own focus loss as it goes finds the edit already ending.
    if (!platformEdit)
        return;
    const bool accepted = (reason & (kCommit | kLostFocus)) != 0;
    // The text lives only until the edit goes.
    const std::string typed = accepted && platformEdit->getText() ? platformEdit->getText() : "";
    if (callback && gate_) {
        // Held during the callback, which must not take this lock again. The inner block releases
        // it before the object, and with it perhaps the last reference to the gate, is deleted.
        std::lock_guard<std::mutex> held(gate_->lock);
        // An accepted empty entry reports 1 and ""; a cancelled one reports 0 and null.
        if (gate_->open)
            callback(user, accepted ? 1 : 0, accepted ? typed.c_str() : nullptr);
    }
    IOSTextEdit* edit = platformEdit;
    // Cleared before the delete so that a nested call returns at once.
    platformEdit = nullptr;
    delete edit;
    delete this;
}

void CMiniTextEdit::toWindowRect(CRect& area)
{
    if (!frame)
        return;
    // Copied because area is both the source and the result.
    CRect in = area;
    frame->toPlatformRect(area, in);
}

}  // namespace Merra
