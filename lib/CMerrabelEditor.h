#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "framework/IPluginEditor.h"
#include "lib/Merra_MessageBox.h"

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CView;

// The editor base every product editor derives from: opens a frame in the host's window,
// reports its size with the zoom applied and is animated by idle calls.
class CMerrabelEditor : public Ostra::IPluginEditor {
public:
    CMerrabelEditor(int32_t frameWidth, int32_t frameHeight);
    ~CMerrabelEditor() override = default;

    void open(void* parentWindow) override;
    void close() override;
    int32_t setOpenMode(int32_t /*mode*/) override { return 1; }
    int32_t getSize(int32_t& width, int32_t& height) override;
    void setSize(int32_t width, int32_t height) override;
    bool isOpen() override { return parentWindow_ != nullptr; }
    void notify(const char* message) override;
    int32_t registerControl(const char* parameterKey, CControl* control) override;
    // The editor's refresh: every registered view updates itself from its parameter.
    void updateControls() override { updateAllParameters(); }
    virtual void updateAllParameters() {}
    // Every view registered for the parameter updates itself from it; any thread.
    virtual void parameterChanged(Ostra::IPluginParameter* /*parameter*/, int32_t /*flags*/) {}
    // The views that show a parameter, in registration order; a view is listed once.
    void registerView(CView* view, Ostra::IPluginParameter* parameter);
    void unregisterView(CView* view, Ostra::IPluginParameter* parameter);
    // Every view listed for the parameter except the one that made the change follows it.
    virtual void parameterChanged(Ostra::IPluginParameter* parameter, CView* source);
    const std::vector<CView*>* getRegisteredViews(Ostra::IPluginParameter* parameter) const;

    // The edit gestures that views send on to the host, in order.
    enum class EditKind { kBegin, kPerform, kEnd };
    struct EditCall {
        EditKind kind;
        Ostra::IPluginParameter* parameter;
    };
    virtual void beginEdit(Ostra::IPluginParameter* parameter) { edits_.push_back({EditKind::kBegin, parameter}); }
    virtual void performEdit(Ostra::IPluginParameter* parameter) { edits_.push_back({EditKind::kPerform, parameter}); }
    virtual void endEdit(Ostra::IPluginParameter* parameter) { edits_.push_back({EditKind::kEnd, parameter}); }
    const std::vector<EditCall>& getEditCalls() const { return edits_; }
    void clearEditCalls() { edits_.clear(); }

    int32_t onWheel(float distance) override;
    int32_t onKeyDown(CKeyCode* key) override;
    int32_t onKeyUp(CKeyCode* key) override;

    // Called on the GUI thread once per idle tick; returns at once when the editor is busy.
    virtual void idle();

    // The box window of showMessageBox; the frame's modal windows are not built, so the base
    // shows nothing and the product editor keeps what it was asked.
    virtual void openMessageBox(MessageBoxRequest /*request*/) {}

    double getZoomFactor() const { return zoomFactor_; }
    void* getParentWindow() const { return parentWindow_; }

protected:
    // Hooks for the product editor.
    virtual void onIdle() {}
    virtual void onNotify(const char* /*message*/) {}

    std::recursive_mutex editorLock_;

private:
    void* parentWindow_ = nullptr;
    int32_t frameWidth_;
    int32_t frameHeight_;
    double zoomFactor_ = 1.0;
    std::map<Ostra::IPluginParameter*, std::vector<CView*>> views_;
    std::vector<EditCall> edits_;
};

}  // namespace Merra
