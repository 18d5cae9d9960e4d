#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <thread>
#include <vector>

#include "CORE/Lock.h"
#include "framework/IPluginEditor.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_MessageBox.h"

namespace Ostra {
class IPluginBase;
class IPluginParameter;
class OstraCallback;
}

namespace Merra {

class CBaseObject;
class CBitmap;
class CFrame;
class CView;

// The editor base every product editor derives from: the host wrappers' editor interface. It
// makes the frame on open and lets it go on close, converts between GUI units and window pixels
// with its zoom factor, keeps the views bound to each parameter, runs the frame's idle work and
// sends the views' parameter edits to the host through the plug-in's host callback. It lives as
// long as the plug-in; the frame only while the editor is open. GUI thread, except where noted.
class CMerrabelEditor : public Ostra::IPluginEditor {
public:
    // Either may be null; the callback is the one the plug-in keeps for its whole life. The
    // editor's size is 0 x 0 until setEditorSize.
    explicit CMerrabelEditor(Ostra::IPluginBase* plugin, Ostra::OstraCallback* hostCallback = nullptr);
    ~CMerrabelEditor() override;
    CMerrabelEditor(const CMerrabelEditor&) = delete;
    CMerrabelEditor& operator=(const CMerrabelEditor&) = delete;

    // Builds the frame in the parent window (an open editor is closed first), joins the idle
    // list and runs one idle.
    void open(void* parentWindow) override;
    // Leaves the idle list, removes the views and lets the frame go. A frame that still has
    // other holders loses its window and its editor and is deleted at their last forget.
    void close() override;
    int32_t setOpenMode(int32_t /*mode*/) override { return 1; }
    int32_t getSize(int32_t& width, int32_t& height) override;
    // Window pixels, divided by the zoom factor for the frame.
    void setSize(int32_t width, int32_t height) override;
    // Any thread (a host's, the render): the GUI thread opens and closes.
    bool isOpen() override { return parentWindow_.load() != nullptr; }
    void notify(const char* message) override;
    void parameterChanged(Ostra::IPluginParameter* parameter, CView* source) override;
    void updateAllParameters() override;
    int32_t onWheel(float distance) override;
    int32_t onKeyDown(CKeyCode* key) override;
    int32_t onKeyUp(CKeyCode* key) override;

    virtual bool wantsIdle() { return true; }
    // The frame's hint texts arrive here.
    virtual void setHintText(const char* /*text*/) {}
    // From the idle list; skipped while the editor is busy (closing).
    void idle() override;
    // The product editor's periodic work.
    virtual void onIdle() {}
    // Every message that the frame's view tree does not handle.
    virtual int32_t onFrameNotify(CBaseObject* /*sender*/, const char* /*message*/) { return 0; }
    // Parameters the host does not know (negative index) reach no host call. The host hears one
    // begin and one end per gesture: a begin inside an open gesture of the same parameter and
    // its matching end stay here, and an end without a begin is dropped.
    virtual void beginEdit(Ostra::IPluginParameter* parameter);
    virtual void endEdit(Ostra::IPluginParameter* parameter);
    virtual void performEdit(Ostra::IPluginParameter* parameter);
    // In GUI units; the open frame's window follows.
    virtual int32_t setEditorSize(int32_t width, int32_t height);
    // The product editor builds its view tree here.
    virtual void onFrameCreated(CFrame* /*frame*/) {}
    virtual void setFrameBackground(CBitmap* bitmap);
    virtual CFrame* createFrame(const CRect& size, void* parentWindow, CMerrabelEditor* editor);
    // True: the native text edit opens in a pop-up window of its own over the frame.
    virtual bool useReplacementTextEdit() { return true; }

    // The box window of showMessageBox; the frame's modal windows are not built, so the base
    // shows nothing and the product editor keeps what it was asked.
    virtual void openMessageBox(MessageBoxRequest /*request*/) {}

    // The open frame's window takes the new zoomed size.
    void setZoomFactor(double factor);
    double getZoomFactor() const { return zoomFactor_; }
    void toGuiPoint(CPoint& out, CPoint& point) const;
    void toPlatformPoint(CPoint& out, CPoint& point) const;
    void toGuiRect(CRect& out, CRect& rect) const;
    void toPlatformRect(CRect& out, CRect& rect) const;

    // Views listed per parameter in registration order, each once; views call these as they
    // bind, attach and detach.
    void registerView(CView* view, Ostra::IPluginParameter* parameter);
    void unregisterView(CView* view, Ostra::IPluginParameter* parameter);
    const std::vector<CView*>* getRegisteredViews(Ostra::IPluginParameter* parameter) const;

    // Any thread; only the GUI thread may reach the frame's views.
    CFrame* getFrame() const { return frame_.load(); }
    // Any thread: whether the caller may reach the frame's views, the thread that pumps the
    // window system or, until one pumps, the thread that opened the editor. Reads nothing of the
    // frame, which a close on the GUI thread may free meanwhile.
    bool onViewThread() const;
    void* getParentWindow() const { return parentWindow_.load(); }
    const CRect& getEditorRect() const { return editorRect_; }
    Ostra::IPluginBase* getPlugin() const { return plugin_; }
    Ostra::OstraCallback* getHostCallback() const { return hostCallback_; }
    uint32_t getOpenTick() const { return openTick_; }

    // Editors alive in the process; each stands for one initialisation of the platform's
    // object services, paired by its destruction.
    static int32_t getInitializationCount();

    static constexpr int32_t kPendingBlockSize = 2305;

protected:
    // Derived editors may set the first byte; idle clears the whole block once the editor has
    // been open for more than a second.
    uint8_t* getPendingBlock() { return pendingBlock_; }
    // The host end of a gesture whose parameter object may be gone (a rebuilt effect's).
    void endHostEdit(int32_t hostIndex);

    Core::Threads::Lock editorLock_;

private:
    void releaseFrame();

    CRect zoomedRect_;
    CRect editorRect_;
    // Set on the GUI thread, read from any: the frame first, so that an open editor has one.
    std::atomic<CFrame*> frame_{nullptr};
    std::atomic<void*> parentWindow_{nullptr};
    // The thread of the last open, which made the frame; set before the frame.
    std::atomic<std::thread::id> openedOn_{};
    uint8_t pendingBlock_[kPendingBlockSize] = {};
    std::map<Ostra::IPluginParameter*, std::vector<CView*>> views_;
    // Open begins per host index; GUI thread only.
    std::map<int32_t, int32_t> openGestures_;
    Ostra::IPluginBase* plugin_;
    Ostra::OstraCallback* hostCallback_;
    uint32_t openTick_ = 0;
    double zoomFactor_ = 1.0;
};

}  // namespace Merra
