#pragma once

#include <atomic>
#include <cstdint>

#include "Controls/Merra_CustomOptionMenu.h"
#include "source/editor/fx/CFXGenericEditor.h"

class CFXTranceGate;
class CQuorvel;

namespace Merra {

// The menu of the instrument's active trance gates, each entry tagged with its gate index;
// choosing one makes the effect follow that gate. It fills itself again before every pop-up, so
// a gate switched on in another page shows without a message. GUI thread.
class CTGSelector : public CCustomOptionMenu {
public:
    CTGSelector(const CRect& size, CFrame* frame);

    // Keeps both, fills the menu, shows the followed gate and installs the choice.
    void init(CFXTranceGate* effect, CQuorvel* core);
    // One entry per active gate, in gate order.
    void fill();
    // Makes the followed gate's entry current; nothing when it has none.
    void selectFollowedGate();
    // Fills again first; shows the followed gate as well when a refresh was asked for.
    bool popup() override;
    // The refresh request the pop-up answers (the editor's; may be null).
    void setStaleFlag(std::atomic<bool>* stale) { stale_ = stale; }

private:
    CQuorvel* core_ = nullptr;
    CFXTranceGate* effect_ = nullptr;
    std::atomic<bool>* stale_ = nullptr;
};

// The trance-gate effect's editor: the menu of the gates the effect may follow and the mix dial.
class CFXTranceGateEditor : public CFXGenericEditor {
public:
    CFXTranceGateEditor(CFXTranceGate* effect, CQuorvel* core);
    CFXTranceGateEditor(const CFXTranceGateEditor& other);

    // Any thread (the effect calls it as its state loads or a gate is switched off): only asks
    // for a refill, which the GUI thread makes at the next idle pass, attach or pop-up.
    void refreshPatternMenu() override;
    bool isMenuStale() const { return stale_.load(std::memory_order_acquire); }

    void applySkinLayout() override;
    bool removeAll(bool withForget = true) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool attached(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXTranceGateEditor"; }
    CView* newCopy() const override { return new CFXTranceGateEditor(*this); }

    CQuorvel* getCore() const { return core_; }
    CTGSelector* getGateMenu() const { return menu_; }

private:
    void build();
    // Refill and selection now. GUI thread.
    void refillMenu();

    CQuorvel* core_;
    CFXTranceGate* gate_;
    CTGSelector* menu_ = nullptr;  // a child of the editor
    std::atomic<bool> stale_{false};
};

}  // namespace Merra
