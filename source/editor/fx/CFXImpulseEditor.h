#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/FXMixPair.h"

class CFXImpulse;

namespace Merra {

class CFXImpulseEnvelope;
class CFXImpulseScope;
class CImpulsePicker;
class CTextLabel;

// The convolution effect's editor: the loaded impulse's waveform with its envelope and name, the
// load button, the convolution's dials and its frequency-range slider. Loading an impulse is an
// undo step of its own: the path, then the effect's state just before the load.
//
// Threads: the effect calls back after loads and rebuilds on the GUI thread, but after a
// restored state on whichever thread set it. Anywhere but on the known GUI thread the callbacks
// only copy what they were handed and leave it pending; the next idle pass shows it.
class CFXImpulseEditor : public CFXGenericEditor {
public:
    static constexpr const char* kLoadErrorText = "Error while loading impulse-data";
    static constexpr const char* kLoadErrorCaption = "Error";
    static constexpr const char* kLoadErrorButton = "OK";
    // The undo record: a zero-terminated path field, the state size n, the n state bytes. A path
    // that does not fit the field leaves it empty and follows the state, zero-terminated.
    static constexpr int32_t kPathField = 1024;
    static constexpr int32_t kRecordHeader = kPathField + 4;
    // The envelope reports its edits as the attack level's.
    static constexpr int32_t kEnvelopeEditId = 11;

    explicit CFXImpulseEditor(CFXImpulse* effect);
    // The base and the view pointers; nothing pending.
    CFXImpulseEditor(const CFXImpulseEditor& other);

    void applySkinLayout() override;
    void setSendMode(bool sendMode) override;
    bool removeAll(bool withForget = true) override;
    void applyUndo(const void* data, int32_t size, bool undo) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void controlEndEdit(CControl* control) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXImpulseEditor"; }
    CView* newCopy() const override { return new CFXImpulseEditor(*this); }

    // Records the step "load impulse <title>", then has the effect load the file. GUI thread.
    void loadImpulseFile(const char* path);

    // The engine's impulse (two channels at 44,100 Hz) for the scope; its listener hears
    // "updateScope:<length>".
    void updateScope(float* const* buffer, int32_t length, int32_t flags = 0) override;
    // Its listener hears "setImpulseName:<name>".
    void setImpulseName(const char* name) override;
    // The modal box with kLoadErrorText, kLoadErrorCaption and kLoadErrorButton, only while the
    // editor is in a frame; its listener hears "showLoadError".
    void showLoadError() override;

    float* const* getScopeBuffer() const;
    int32_t getScopeLength() const;
    std::string getImpulseName() const;
    // Callbacks from another thread not yet shown.
    bool hasPendingRefresh() const { return refreshPending_.load(std::memory_order_acquire); }

    CFXImpulseScope* getScope() const { return scope_; }
    CFXImpulseEnvelope* getEnvelope() const { return envelope_; }
    CTextLabel* getNameLabel() const { return nameLabel_; }
    CImpulsePicker* getPicker() const { return picker_; }
    CControl* getMixDial() const { return mix_.dial; }
    Merra_TextEdit* getMixTextBox() const { return mix_.textBox; }

private:
    void build();
    void showScope(float* const* buffer, int32_t length);
    void showName(const char* name);
    void showErrorBox();
    // GUI thread: what the other threads left, scope, name and error in that order.
    void applyPendingRefresh();

    CFXImpulse* impulse_;
    CFXImpulseScope* scope_ = nullptr;   // children, replaced by every layout
    CFXImpulseEnvelope* envelope_ = nullptr;
    CTextLabel* nameLabel_ = nullptr;
    CImpulsePicker* picker_ = nullptr;
    FXMixPair mix_;

    mutable std::mutex lock_;
    float* const* scopeBuffer_ = nullptr;
    int32_t scopeLength_ = 0;
    std::string impulseName_;

    // Left by other threads under lock_: copies, as the effect frees its buffer at the next load.
    struct PendingRefresh {
        bool scope = false;
        std::vector<float> samples[2];
        int32_t frames = 0;
        bool name = false;
        std::string text;
        bool error = false;
    };
    PendingRefresh pending_;
    std::atomic<bool> refreshPending_{false};
};

}  // namespace Merra
