#pragma once

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/IPlugView.h"

namespace vst3 {

// Base of a plug-in's view: keeps its rectangle, the parent window while attached and the
// host's frame. Starts with one reference.
class CPluginView : public IPlugView {
public:
    // Null: an empty rectangle.
    explicit CPluginView(const ViewRect* rect = nullptr);
    virtual ~CPluginView() = default;
    CPluginView(const CPluginView&) = delete;
    CPluginView& operator=(const CPluginView&) = delete;

    tresult queryInterface(const TUID iid, void** object) override;
    uint32_t addRef() override;
    uint32_t release() override;

    tresult isPlatformTypeSupported(FIDString type) override;
    // Keeps the parent window; removed forgets it.
    tresult attached(void* parent, FIDString type) override;
    tresult removed() override;
    tresult onWheel(float distance) override;
    tresult onKeyDown(char16_t key, int16_t keyCode, int16_t modifiers) override;
    tresult onKeyUp(char16_t key, int16_t keyCode, int16_t modifiers) override;
    tresult getSize(ViewRect* size) override;
    tresult onSize(ViewRect* newSize) override;
    tresult onFocus(bool state) override;
    // The frame is the host's; no reference is taken.
    tresult setFrame(IPlugFrame* frame) override;
    tresult canResize() override;
    tresult checkSizeConstraint(ViewRect* rect) override;

    const ViewRect& getRect() const { return rect; }
    void* getSystemWindow() const { return systemWindow; }
    IPlugFrame* getFrame() const { return plugFrame; }

protected:
    ViewRect rect{0, 0, 0, 0};
    void* systemWindow = nullptr;
    IPlugFrame* plugFrame = nullptr;

private:
    ReferenceCount references;
};

}  // namespace vst3
