/*
 * Draws the undo control and turns mouse input into calls on CUndoManager. A left press only arms
 * the undo; the release carries it out, and only if the press found something to undo. A right
 * press builds the history menu anew, shows it and can apply one redo before it returns. Drawing,
 * hints and menu all ask the manager for its current state, so the button itself keeps just its
 * press flags. It is registered with the manager while it lives.
 */
#include "source/editor/CUndoButton.h"

#include <cstring>
#include <string>

#include "Controls/Merra_COptionMenu.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/presets/CUndoManager.h"

namespace Merra {

namespace {

constexpr int32_t kUndoButtonElement = 2;  // "main_button_undo"
constexpr double kMenuRaise = 13.0;

// A name the manager leaves null becomes an empty text, so the result can be appended to a prefix.
std::string stepName(const CUndoManager* manager, int32_t index)
{
    const char* name = nullptr;
    manager->getStepName(index, &name);
    return name ? name : "";
}

}  // namespace

CUndoButton::CUndoButton(const CRect& size, CUndoManager* manager)
    : Merra_ActionButton(size, nullptr, nullptr, 0, getSkinFile()->getElementBitmap(kUndoButtonElement),
                         kFrameHeight, false, 1.0f),
      manager_(manager)
{
    // The menu's rectangle ends 13 units above the button's: a bottom edge of 42 gives 29.
    CRect menuRect = size;
    menuRect.bottom -= kMenuRaise;
    menu_ = new COptionMenu(menuRect, nullptr, nullptr, 0);
    if (manager_)
        manager_->setUndoButton(this);
}

CUndoButton::~CUndoButton()
{
    // Withdrawn before anything is released, so that a later history change does not reach a
    // destroyed button.
    if (manager_)
        manager_->setUndoButton(nullptr);
    menu_->forget();
}

CView* CUndoButton::newCopy() const { return new CUndoButton(getViewSize(), manager_); }

bool CUndoButton::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CUndoButton") == 0 || Merra_ActionButton::isTypeOf(className));
}

void CUndoButton::draw(CDrawContext* context)
{
    CBitmap* strip = getBackground();
    if (strip) {
        const bool possible = manager_ && (manager_->canUndo() || manager_->canRedo());
        // With no step to undo or redo the pressed face is not shown: the offset stays 0 instead
        // of 42.
        const double offset = pressed_ && possible ? kFrameHeight : 0.0;
        strip->drawAlphaBlend(context, getViewSize(), CPoint(0, offset), 255);
    }
    setDirty(false);
}

CMouseEventResult CUndoButton::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
    pressed_ = true;
    setDirty(true);
    undoOnRelease_ = (buttons & kLButton) && manager_ && manager_->canUndo();
    if (undoOnRelease_) {
        setValue(1.0f);
        return kMouseEventHandled;
    }
    if (buttons & kRButton)
        openHistory();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult CUndoButton::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // The frame hands a release to the view under the pointer even when no press of this
    // button asked for it: the right click's own release, or a press that began elsewhere.
    if (!undoOnRelease_)
        return kMouseEventHandled;
    // Cleared first, so that a further release without a new armed press undoes nothing.
    undoOnRelease_ = false;
    if (manager_)
        manager_->undoToStep(manager_->getCurrentIndex());
    setValue(0.0f);
    // Asked after the undo, when the current index already names the step the next click would
    // undo.
    showHint();
    pressed_ = false;
    setDirty(true);
    return kMouseEventHandled;
}

void CUndoButton::showHint()
{
    CFrame* frame = getFrame();
    if (!frame)
        return;
    const std::string text = "undo: " + (manager_ ? stepName(manager_, manager_->getCurrentIndex()) : "Nothing");
    frame->setHintText(text.c_str());
}

CMouseEventResult CUndoButton::onMouseMoved(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    showHint();
    return kMouseEventHandled;
}

CMouseEventResult CUndoButton::onMouseEntered(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    showHint();
    return kMouseEventHandled;
}

CMouseEventResult CUndoButton::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (CFrame* frame = getFrame())
        frame->setHintText("");
    return kMouseEventHandled;
}

void CUndoButton::openHistory()
{
    if (!manager_ || manager_->getStepCount() < 1)
        return;
    setValue(1.0f);
    menu_->setStyle(kMultipleCheckStyle);
    menu_->removeAllEntries();
    menu_->setFrame(getFrame());
    const int32_t current = manager_->getCurrentIndex();
    const int32_t count = manager_->getStepCount();
    const bool redo = manager_->canRedo();
    const std::string redoTitle = "redo " + (redo ? stepName(manager_, current + 1) : std::string());
    if (CMenuItem* entry = menu_->addEntry(redoTitle.c_str())) {
        entry->setTag(kRedoTag);
        entry->setEnabled(redo);
    }
    menu_->addSeparator();
    // Positions among the step entries; the checked one is the current step.
    int32_t listed = 0, checked = -1;
    const auto addStep = [&](int32_t k) {
        const std::string title = "undo " + stepName(manager_, k);
        if (CMenuItem* entry = menu_->addEntry(title.c_str())) {
            entry->setEnabled(false);
            if (k == current) {
                entry->setChecked(true);
                checked = listed;
            }
        }
        ++listed;
    };
    for (int32_t k = current - kListedBefore; k < current; ++k)
        if (k >= 0)
            addStep(k);
    for (int32_t k = current; k < current + kListedFrom && k < count; ++k)
        addStep(k);
    if (checked >= 0) {
        // With 30 steps and current 15, steps 5 to 24 are listed and checked is 10. The value
        // becomes 11; the menu position is 12, because the redo entry and the separator take
        // positions 0 and 1.
        menu_->setValue(float(checked + 1));
        menu_->setCurrent(checked + 2, true);
    }
    // Step entries are disabled and carry no redo tag, so a pick can only mean redoing the step
    // after the current one.
    if (menu_->popup() && manager_->canRedo())
        if (CMenuItem* picked = menu_->getCurrent(); picked && picked->getTag() == kRedoTag)
            manager_->applyStep(current + 1);
    setValue(0.0f);
    // A right press asked for no release, so the pressed look ends here.
    pressed_ = false;
    setDirty(true);
}

}  // namespace Merra
