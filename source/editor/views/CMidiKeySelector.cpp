/*
 * Shows one MIDI note as text and changes it by wheel, middle click or a keyboard that pops up
 * over the editor. The release of a click makes openKeyPopup build a container holding a
 * MidiPopUpView and give it to the frame as modal view. A press on a key there returns through
 * chooseKey, and the release that follows calls closeKeyPopup. The container is reference counted
 * and moves from modalContainer_ to retired_ on closing, because closing runs inside a call to the
 * keyboard itself; at most one of the two pointers is set.
 */
#include "source/editor/views/CMidiKeySelector.h"

#include <algorithm>
#include <cmath>

#include "framework/IPluginParameter.h"
#include "lib/CMerrabelEditor.h"
#include "source/engine/IMidiNotificationSender.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "libFX/MidiNoteName.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/CQuorvel.h"

namespace Merra {

namespace {

constexpr int32_t kOctaveOffset = -3;
constexpr int32_t kParameterOrigin = 4;
// Passed to setBlendMode by the keyboard's draw, which puts mode 0 back when it ends.
constexpr int32_t kPopUpDrawLayer = 12;
const CColor kPopUpOrange{214, 145, 70, 255};

// Returns a string of its own, so the local buffer may go. Callers that take c_str() from the
// result can use it only within the same expression.
std::string noteText(int32_t note)
{
    char text[16] = {};
    libFX::MidiNoteName(text, note, kOctaveOffset, sizeof(text));
    return text;
}

bool isWhiteKey(int32_t key)
{
    // The pattern starts at C: 60 % 12 is 0, a white key, and 61 % 12 is 1, a black one. The key
    // must not be negative, since the remainder would be negative too and index before the
    // pattern.
    static constexpr char kPattern[] = "101011010101";
    return kPattern[key % 12] == '1';
}

// Black and white keys alike take 8 units, so a distance of 483 gives 60.375 and key 60. The clamp
// gives points on the border to the first or last key.
int32_t keyAtX(double x, double left) { return std::clamp(int32_t(std::trunc((x - left) * 0.125)), 0, 127); }

bool insideEdgesIncluded(const CRect& r, const CPoint& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

}  // namespace

// Keyboard ------------------------------------------------------------------------------------

MidiPopUpView::MidiPopUpView(const CRect& size, CFrame* frame, CMidiKeySelector* owner)
    : CView(size, frame), frame_(frame), owner_(owner)
{
}

// The width fits the keys exactly: 1064 less 18 on each side is 1028, and less the 2-unit border
// on each side 1024, which is 128 keys of 8. The rectangle is moved into the frame before it is
// trimmed. Whatever size the constructor got is replaced here, and the mouse area has to be set
// along with it.
void MidiPopUpView::place(const CPoint& anchor, const CRect& frameRect)
{
    CRect r(anchor.x, anchor.y, anchor.x + 1064, anchor.y + 70);
    r.moveInside(frameRect);
    r.left += 18;
    r.right -= 18;
    r.top -= 2;
    r.bottom += 2;
    setViewSize(r, true);
    setMouseableArea(r);
    keysRect_ = CRect(r.left, r.top, r.right, r.top + 40);
}

void MidiPopUpView::setHeldKeys(const int32_t* keys)
{
    // A null table clears all keys; otherwise it must hold kKeys entries.
    for (int32_t k = 0; k < kKeys; ++k)
        heldKeys_[k] = keys ? keys[k] : 0;
}

int32_t MidiPopUpView::hoverKey() const
{
    if (!insideEdgesIncluded(keysRect_, lastMouse_))
        return -1;
    // The 2 skips the border, matching where draw starts its first key.
    return keyAtX(lastMouse_.x, getViewSize().left + 2);
}

void MidiPopUpView::draw(CDrawContext* context)
{
    const CRect& size = getViewSize();
    CRect inner = size;
    inner.left += 2;
    inner.top += 2;
    inner.right -= 2;
    inner.bottom -= 2;

    context->setBlendMode(kPopUpDrawLayer);
    context->setLineWidth(1);
    context->setFrameColor(kPopUpOrange);
    context->setFillColor(CColor{0, 0, 0, 180});
    context->drawRoundRect(size, 2, kDrawFilledAndStroked);
    context->setLineWidth(0.5);
    context->setFrameColor(CColor{0, 0, 0, 255});

    const int32_t hover = hoverKey();
    for (int32_t k = 0; k < kKeys; ++k) {
        // Each key is drawn 7 wide in a step of 8; keyAtX counts the free unit to the key on its
        // left.
        const CRect key(inner.left + 8 * k, inner.top, inner.left + 8 * k + 7, inner.top + 40);
        context->setFillColor(isWhiteKey(k) ? CColor{255, 255, 255, 255} : CColor{0, 0, 0, 255});
        context->drawRect(key, kDrawFilledAndStroked);
        // The overlays are translucent and lie on top of the key's own colour. Red for a held key
        // comes last, so it shows even on the hovered or selected one.
        if (k == hover || k == selectedNote_) {
            context->setFillColor(CColor{214, 145, 70, 180});
            context->drawRect(key, kDrawFilled);
        }
        if (heldKeys_[k] != 0) {
            context->setFillColor(CColor{255, 0, 0, 180});
            context->drawRect(key, kDrawFilled);
        }
        // Only the C keys, 0, 12 and so on up to 120, carry a name under them.
        if (k % 12 == 0) {
            CRect label(key.left, key.bottom, key.left + 30, key.bottom + 8);
            label.moveInside(inner);
            context->setFont(&standardFont, 10, 0);
            context->setFontColor(CColor{255, 255, 255, 255});
            context->drawString(noteText(k).c_str(), label, true, kLeftText);
        }
    }
    context->setFont(&standardFont, 14, 0);
    context->setFontColor(CColor{255, 255, 255, 255});
    // hoverKey returns -1 off the keys, so the large text then names note 0.
    context->drawString(noteText(std::max(hover, 0)).c_str(), CRect(inner.left, inner.bottom - 18, inner.right, inner.bottom),
                        true, kCenterText);
    context->setBlendMode(0);
    // Redrawn on every frame while open: the hover and the held keys change under it.
    setDirty(true);
}

CMouseEventResult MidiPopUpView::onMouseMoved(CPoint& where, const CButtonState& /*buttons*/)
{
    lastMouse_ = where;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult MidiPopUpView::onMouseDown(CPoint& where, const CButtonState& /*buttons*/)
{
    // A press beside the keys picks nothing, but its release still closes the keyboard. owner_ is
    // null once the selector has detached itself.
    if (insideEdgesIncluded(keysRect_, where) && owner_) {
        const int32_t key = keyAtX(where.x, getViewSize().left + 2);
        selectedNote_ = key;
        owner_->chooseKey(key);
    }
    // Handled with the release still wanted: the release closes the keyboard (the frame would
    // also hand a press answered otherwise to its modal view a second time).
    return kMouseEventHandled;
}

CMouseEventResult MidiPopUpView::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // closeKeyPopup clears owner_ through detach while this method is still running, so owner_
    // must not be used after the call.
    if (owner_)
        owner_->closeKeyPopup();
    return kMouseEventHandled;
}

CMessageResult MidiPopUpView::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::MidiStateChanged) {
        // A sender that offers no key table leaves the shown keys unchanged, yet the message still
        // counts as handled.
        if (auto* keys = dynamic_cast<IMidiNotificationSender*>(sender)) {
            int32_t table[kKeys] = {};
            keys->getHeldKeys(table);
            setHeldKeys(table);
            setDirty(true);
        }
        return kMessageNotified;
    }
    return CView::notify(sender, message);
}

// Selector ------------------------------------------------------------------------------------

CMidiKeySelector::CMidiKeySelector(const CRect& size) : CTextLabel(size, "", nullptr, 0)
{
    setTransparency(true);
    setFont(&standardFont, 10);
    setFontColor(CColor{255, 255, 255, 255});
    showNote();
}

CMidiKeySelector::CMidiKeySelector(const CSkinFile::textbox_item_t& item) : CMidiKeySelector(item.pos)
{
    // The delegated constructor has already set the default font and colour, so the skin's values
    // must be applied after it.
    setFont(&standardFont, int32_t(item.font.size));
    setFontColor(item.font.color);
    setTextFace(item.font.face);
}

CMidiKeySelector::CMidiKeySelector(const CSkinFile::textbox_item_t& item, int32_t tag, int32_t note,
                                   CControlListener* listener)
    : CMidiKeySelector(item)
{
    setTag(tag);
    setNote(note);
    setListener(listener);
    setTransparency(true);
}

CMidiKeySelector::CMidiKeySelector(const CRect& size, CControlListener* listener) : CMidiKeySelector(size)
{
    setListener(listener);
}

// modalContainer_, retired_ and pressed_ keep their defaults in the copy. Copying the container
// pointers without taking a reference would make both selectors release the same share.
CMidiKeySelector::CMidiKeySelector(const CMidiKeySelector& other)
    : CTextLabel(other), callback_(other.callback_), note_(other.note_)
{
}

CMidiKeySelector::~CMidiKeySelector()
{
    // The callback goes first so that nothing can reach it during teardown. closeKeyPopup then
    // cuts the keyboard's pointer to this selector and leaves the container in retired_, whose
    // share is given back last.
    callback_ = nullptr;
    closeKeyPopup();
    if (retired_)
        retired_->forget();
}

// Only the text is clamped: a stored 200 is shown as note 127 while getNote still returns 200.
void CMidiKeySelector::showNote() { setText(noteText(std::clamp(note_, 0, 127)).c_str()); }

// Tells neither the parameter, the listener nor the callback, so owners can set a note without
// getting it back as a user change.
void CMidiKeySelector::setNote(int32_t note)
{
    note_ = note;
    showNote();
    setDirty(true);
}

void CMidiKeySelector::writeParameter(int32_t note)
{
    if (Ostra::IPluginParameter* parameter = getParameter())
        parameter->setNormalized(parameter->toNormalized(note), kParameterOrigin);
}

// note_ is stored before anyone is told, so a listener that calls getNote sees the new key. The
// parameter is written first, then the listener and the callback follow.
void CMidiKeySelector::chooseKey(int32_t key)
{
    note_ = key;
    showNote();
    setDirty(true);
    writeParameter(key);
    if (CControlListener* listener = getListener())
        listener->valueChanged(this);
    if (callback_)
        callback_(this, key);
}

CMouseEventResult CMidiKeySelector::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
    // A middle click resets the note to 60. The return value declines the release, and pressed_ is
    // not set, so this click does not open the keyboard.
    if (buttons & kMButton) {
        note_ = 60;
        showNote();
        setDirty(true);
        writeParameter(60);
        if (callback_)
            callback_(this, 60);
        if (CControlListener* listener = getListener())
            listener->valueChanged(this);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    pressed_ = true;
    return kMouseEventHandled;
}

CMouseEventResult CMidiKeySelector::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // Opens only if the press was taken here as well; a release that began elsewhere does nothing.
    if (pressed_)
        openKeyPopup();
    pressed_ = false;
    return kMouseEventHandled;
}

bool CMidiKeySelector::onWheel(const CPoint& /*where*/, float distance, const CButtonState& /*buttons*/)
{
    // A distance of 0 counts as a step down. At either end the note stays put, but the listener
    // and callback are still called.
    note_ = std::clamp(distance > 0 ? note_ + 1 : note_ - 1, 0, 127);
    showNote();
    setDirty(true);
    if (CControlListener* listener = getListener())
        listener->valueChanged(this);
    if (callback_)
        callback_(this, note_);
    return true;
}

void CMidiKeySelector::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter || parameter != getParameter())
        return;
    // The small addition absorbs rounding from the normalized value: 59.9999 would be cut to 59,
    // but 60.0199 gives 60. The listener is not called, so a parameter change does not come back
    // as an edit.
    note_ = int32_t(std::trunc(0.02 + parameter->fromNormalized(parameter->getNormalized())));
    showNote();
    setDirty(true);
}

void CMidiKeySelector::openKeyPopup()
{
    CFrame* frame = getFrame();
    // An open keyboard blocks a second one, and a selector outside a frame has nowhere to show it.
    if (!frame || modalContainer_)
        return;
    // The previous keyboard's events are over by now, so its container can be released. This also
    // keeps closeKeyPopup from overwriting a share still held.
    if (retired_) {
        retired_->forget();
        retired_ = nullptr;
    }
    const CRect frameRect = frame->getViewSize();
    auto* container = new CViewContainer(frameRect, frame);
    container->setTransparency(true);
    auto* popUp = new MidiPopUpView(CRect(0, 0, 400, 400), frame, this);
    // The anchor is this field's bottom-left corner; place expects it in frame coordinates.
    CPoint anchor(getViewSize().left, getViewSize().bottom);
    localToFrame(anchor);
    popUp->place(anchor, frameRect);
    popUp->setSelectedNote(note_);
    // Stays all zero, with no key shown as held, when the editor is of another type or has no
    // core.
    int32_t held[MidiPopUpView::kKeys] = {};
    if (auto* editor = dynamic_cast<CQuorvelEditor*>(getEditor())) {
        if (CQuorvel* core = editor->getCore())
            core->getHeldKeys(held);
    }
    popUp->setHeldKeys(held);
    container->addView(popUp);
    // If the frame refuses the modal view, the container is released here and modalContainer_
    // stays null, so a later click can try again.
    if (!frame->setModalView(container)) {
        container->forget();
        return;
    }
    // Our own share besides the frame's: the frame may drop its views before the selector goes.
    container->remember();
    modalContainer_ = container;
}

void CMidiKeySelector::closeKeyPopup()
{
    CViewContainer* container = modalContainer_;
    if (!container)
        return;
    // Cleared before anything else, so a nested or repeated call returns at once.
    modalContainer_ = nullptr;
    // The frame may keep the keyboard alive longer than this selector, so its pointer back must be
    // cut whether or not the container is still attached.
    if (auto* popUp = dynamic_cast<MidiPopUpView*>(container->getView(0)))
        popUp->detach();
    if (container->isAttached()) {
        if (CFrame* frame = container->getFrame()) {
            // The frame's share goes with its removal; a frame dropping all its views has
            // taken it out already and forgets it itself.
            if (frame->removeView(container, false))
                container->forget();
            frame->setDirty(true);
        }
    }
    // This runs inside the keyboard's own mouse-up: the container goes at the next opening or
    // with the selector.
    retired_ = container;
}

}  // namespace Merra
