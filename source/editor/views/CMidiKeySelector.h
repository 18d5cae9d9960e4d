#pragma once

// A small field that shows a MIDI note's name and picks another note from a pop-up keyboard of
// all 128 notes. GUI thread.

#include <cstdint>
#include <functional>

#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CTextLabel.h"

namespace Merra {

class CViewContainer;
class CMidiKeySelector;

// The keyboard shown as the frame's modal view while a note is chosen.
class MidiPopUpView : public CView {
public:
    static constexpr int32_t kKeys = 128;

    MidiPopUpView(const CRect& size, CFrame* frame, CMidiKeySelector* owner);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;

    // Places the keyboard under the selector's bottom-left corner (frame coordinates), inside
    // the frame.
    void place(const CPoint& anchor, const CRect& frameRect);
    void setHeldKeys(const int32_t* keys);
    void setSelectedNote(int32_t note) { selectedNote_ = note; }

    const CRect& getKeysRect() const { return keysRect_; }
    bool isKeyHeld(int32_t key) const { return key >= 0 && key < kKeys && heldKeys_[key] != 0; }
    // The key under the last mouse point, -1 when none.
    int32_t hoverKey() const;
    void detach() { owner_ = nullptr; }

private:
    CFrame* frame_;
    CPoint lastMouse_{1000, 1000};
    CMidiKeySelector* owner_;
    CRect keysRect_;
    int32_t selectedNote_ = 0;
    int32_t heldKeys_[kKeys] = {};
};

class CMidiKeySelector : public CTextLabel {
public:
    using NoteCallback = std::function<void(CMidiKeySelector*, int32_t)>;

    explicit CMidiKeySelector(const CRect& size);
    explicit CMidiKeySelector(const CSkinFile::textbox_item_t& item);
    // A page's key setting: transparent, in the skin's box, with its tag, note and listener.
    CMidiKeySelector(const CSkinFile::textbox_item_t& item, int32_t tag, int32_t note, CControlListener* listener);
    // What the editor builds: a selector with its listener.
    CMidiKeySelector(const CRect& size, CControlListener* listener);
    CMidiKeySelector(const CMidiKeySelector& other);
    ~CMidiKeySelector() override;

    // Stored as given; the text shows the clamped note.
    void setNote(int32_t note);
    int32_t getNote() const { return note_; }
    void setNoteCallback(NoteCallback callback) { callback_ = std::move(callback); }
    void openKeyPopup();
    // The open keyboard's container, null while closed.
    CViewContainer* getModalContainer() const { return modalContainer_; }

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    CView* newCopy() const override { return new CMidiKeySelector(*this); }

    // From the keyboard: a key chosen, and the keyboard released.
    void chooseKey(int32_t key);
    void closeKeyPopup();

private:
    void showNote();
    void writeParameter(int32_t note);

    NoteCallback callback_;
    CViewContainer* modalContainer_ = nullptr;
    // A closed keyboard's container, kept until no event of its own runs any more.
    CViewContainer* retired_ = nullptr;
    bool pressed_ = false;
    int32_t note_ = 0;
};

}  // namespace Merra
