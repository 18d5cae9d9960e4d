#include "source/editor/fx/CFXGenericEditor.h"

CFXGenericEditor::~CFXGenericEditor()
{
    if (container_) {
        container_->removeView(this, false);
        container_->forget();
        container_ = nullptr;
    }
}

void CFXGenericEditor::attachToContainer(Merra::CViewContainer* container)
{
    record("attachToContainer");
    if (!container || container_ == container)
        return;
    if (container_)
        detachFromContainer();
    container_ = container;
    const Merra::CRect& area = container->getViewSize();
    setViewSize(Merra::CRect(0.0, 0.0, area.getWidth(), area.getHeight()));
    container->addView(this);
    container->setDirty(true);
    container->remember();
    setVisible(true);
    setDirty(true);
}

void CFXGenericEditor::detachFromContainer()
{
    record("detachFromContainer");
    if (!container_)
        return;
    container_->removeView(this, false);
    container_->forget();
    container_ = nullptr;
    setVisible(false);
}

void CFXGenericEditor::applySkinLayout() { record("applySkinLayout"); }

void CFXGenericEditor::refreshDisplay() { record("refreshDisplay"); }

void CFXGenericEditor::setSendMode(bool sendMode)
{
    record(sendMode ? "setSendMode:1" : "setSendMode:0");
    sendMode_ = sendMode;
}

void CFXGenericEditor::showPresetName(const char* name)
{
    shownPresetName_ = name ? name : "";
    record("showPresetName:" + shownPresetName_);
}

void CFXGenericEditor::applyUndo(const void* /*data*/, int32_t /*size*/, bool undo)
{
    record(undo ? "applyUndo:1" : "applyUndo:0");
}

void CFXGenericEditor::setVisible(bool visible)
{
    record(visible ? "setVisible:1" : "setVisible:0");
    Merra::CViewContainer::setVisible(visible);
}

void CFXGenericEditor::removeAll(bool withForget)
{
    record(withForget ? "removeAll:1" : "removeAll:0");
    Merra::CViewContainer::removeAll(withForget);
}
