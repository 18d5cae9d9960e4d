#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/CEQDisplay.h"

class CFXMasterEQ;

namespace Merra {

class CEQPopupWindow;
class CFFTRenderer;
class CFXEqEditor;
class CSoftButton;

// The EQ editors' own messages, told apart by address.
namespace EQMessages {
extern const char OpenEQPopup[];
extern const char CloseEQPopup[];
extern const char UpdateEQTitle[];
}  // namespace EQMessages

// The Master EQ's editor on the effect page: the curve display over a live spectrum, frequency
// and gain boxes for the four bands and the "Open" button of the EQ window on the EQ tab. It owns
// the EQ window's editor for its whole life; the window exists only while it is open.
//
// Threads: the effect asks isShown and calls refreshCurve on the audio thread at every full
// analyser buffer. refreshCurve only copies the buffer into a hand-over slot; the GUI thread runs
// the analysis at its next idle pass or drawing and owns both spectrum renderers.
class CFXSmallEqEditor : public CFXGenericEditor {
public:
    static constexpr int32_t kBands = 4;
    static constexpr int32_t kSpectrumSize = 1024;

    explicit CFXSmallEqEditor(CFXMasterEQ* effect);
    // Takes the window editor and the renderer as they are; only the original frees them.
    CFXSmallEqEditor(const CFXSmallEqEditor& other);
    ~CFXSmallEqEditor() override;

    void applySkinLayout() override;
    bool removeAll(bool withForget = true) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void drawBackgroundRect(CDrawContext* context, const CRect& rect) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    void setVisible(bool visible) override;
    // Its listener hears "setDirty:1" or "setDirty:0".
    void setDirty(bool dirty = true) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXSmallEqEditor"; }
    CView* newCopy() const override { return new CFXSmallEqEditor(*this); }

    // The effect's place changed: the open window's title follows; its listener hears "notifyDisplay".
    void notifyDisplay() override;
    // Audio thread, at a full analyser buffer: hands the buffer over when the GUI took the last
    // one (else it is dropped). No allocation, lock or view call.
    void refreshCurve() override;
    // Audio thread: whether the effect should gather samples, from flags the GUI thread keeps.
    bool isShown() const override;
    // GUI thread: the EQ window's editor is shown.
    bool isPopupEditorVisible() const;
    // GUI thread: analyses a handed-over buffer once, in this editor's renderer when it is
    // visible (the window's takes a copy), else in the window's. False when none was waiting.
    bool analyzePendingSpectrum();
    // Forces the audio thread's visibility answer, for a display shown without a frame.
    void setDisplayVisible(bool visible) { forcedShown_.store(visible, std::memory_order_release); }

    int32_t getAnalysisCount() const { return analyses_; }
    CEQPopupWindow* getPopupWindow() const { return popup_; }
    void clearPopupWindow() { popup_ = nullptr; }
    CSoftButton* getOpenButton() const { return openButton_; }
    CFXEqEditor* getWindowEditor() const { return windowEditor_; }
    CEQDisplay* getDisplay() const { return display_; }
    CFFTRenderer* getRenderer() const { return renderer_; }
    const CRect& getDisplayRect() const { return displayRect_; }
    CFXMasterEQ* getMasterEQ() const { return eq_; }
    // Marks the editor's flag of the window editor being in an open window.
    void setWindowEditorShown(bool shown) { windowShown_.store(shown, std::memory_order_release); }

private:
    void build();
    void openWindow();
    // Takes the window editor out of the window and the window off the EQ tab.
    void closeWindow();
    void updateShownFlag();

    CFXMasterEQ* eq_;                    // never null for the effect's own editor
    CEQPopupWindow* popup_ = nullptr;    // null while the EQ window is closed
    CSoftButton* openButton_ = nullptr;  // a child
    CFXEqEditor* windowEditor_ = nullptr;  // one reference held
    CRect displayRect_;
    CFFTRenderer* renderer_ = nullptr;  // owned
    CEQDisplay* display_ = nullptr;     // a child
    bool ownsShared_ = true;            // false in copies

    bool attachedNow_ = false;
    std::atomic<bool> smallShown_{false};
    std::atomic<bool> windowShown_{false};
    std::atomic<bool> forcedShown_{false};
    // The hand-over slot: written by the audio thread only while not pending, read by the GUI
    // thread only while pending.
    std::array<float, kSpectrumSize> handover_{};
    std::atomic<bool> handoverPending_{false};
    std::atomic<uint32_t> handoverSequence_{0};
    uint32_t analysedSequence_ = 0;
    int32_t analyses_ = 0;
};

// The band description both EQ displays are built from: the effect's four bands over the rect.
void fillEQDisplayInfo(CEQDisplay::CInfo& info, CInsertFX* effect, const CRect& rect);

}  // namespace Merra
