#pragma once

#include <cstdint>
#include <memory>

#include "Controls/Merra_INPointChangeListener.h"
#include "source/editor/fx/CFXGenericEditor.h"

class CFXMiniChain;

namespace Core {
class CDataStore;
}

namespace Merra {

class CMiniEnvelopeDisplay;

// The mini chain's editor: the ducking envelope's points, the mix dial, the time-scale menu and
// the sync-mode menu. Shape edits and sync-mode changes are the editor's own undo steps.
class CFXMiniChainEditor : public CFXGenericEditor, public INPointChangeListener {
public:
    static constexpr int32_t kSyncTag = 0x73796E63;   // 'sync'
    static constexpr int32_t kShapeTag = 0x75656E76;  // 'uenv'
    static constexpr int32_t kRecordHeader = 12;

    explicit CFXMiniChainEditor(CFXMiniChain* effect);
    // Shares the effect and the views; the snapshot is copied.
    CFXMiniChainEditor(const CFXMiniChainEditor& other);
    ~CFXMiniChainEditor() override;

    void applySkinLayout() override;
    bool removeAll(bool withForget = true) override;
    void valueChanged(CControl* control) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    // A 'sync' record of 12 bytes or a 'uenv' record of 12 + a + b; anything else, or a record
    // shorter than its lengths, changes nothing.
    void applyUndo(const void* data, int32_t size, bool undo) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXMiniChainEditor"; }
    CView* newCopy() const override { return new CFXMiniChainEditor(*this); }

    // Around every edit of the points: the envelope before, then one step when it changed.
    void beginChange(Merra_NPointEnvelopeDisplay* editor) override;
    void endChange(Merra_NPointEnvelopeDisplay* editor) override;

    CCustomOptionMenu* getSyncMenu() const { return syncMenu_; }
    CCustomOptionMenu* getScaleMenu() const { return scaleMenu_; }
    CMiniEnvelopeDisplay* getEnvelopeDisplay() const { return display_; }

private:
    void build();
    // The envelope's block as stored in a data store of its own.
    void writeEnvelope(Core::CDataStore* store);

    CFXMiniChain* chain_;
    CCustomOptionMenu* syncMenu_ = nullptr;  // children of the editor
    std::unique_ptr<Core::CDataStore> snapshot_;
    CCustomOptionMenu* scaleMenu_ = nullptr;
    CMiniEnvelopeDisplay* display_ = nullptr;
};

}  // namespace Merra
