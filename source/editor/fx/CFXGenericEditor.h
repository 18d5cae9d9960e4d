#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/CViewContainer.h"

class CInsertFX;

// Base of every effect editor: a view container that shows one effect inside the bus editor's
// container. This headless build keeps no skin views of its own; it keeps the state the effect
// host and the effects change, and records every operation they call so that their sequence
// can be checked.
class CFXGenericEditor : public Merra::CViewContainer {
public:
    explicit CFXGenericEditor(CInsertFX* effect) : effect_(effect) {}
    ~CFXGenericEditor() override;

    // Sizes itself to the container, joins it, keeps a reference on it and shows itself.
    virtual void attachToContainer(Merra::CViewContainer* container);
    // Leaves the container without being released and drops the reference on it.
    virtual void detachFromContainer();
    // Rebuilds the views from the skin; derived editors fill it.
    virtual void applySkinLayout();
    virtual void refreshDisplay();
    virtual void setSendMode(bool sendMode);
    virtual void showPresetName(const char* name);
    // The editor's own undo record; the base has none.
    virtual void applyUndo(const void* data, int32_t size, bool undo);

    void setVisible(bool visible) override;
    void removeAll(bool withForget) override;

    CInsertFX* getEffect() const { return effect_; }
    Merra::CViewContainer* getContainer() const { return container_; }
    bool isSendMode() const { return sendMode_; }
    const std::string& getShownPresetName() const { return shownPresetName_; }

    // The operations called so far, each as its name, with its text or flag after a ':'.
    const std::vector<std::string>& getCalls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

protected:
    void record(const std::string& call) { calls_.push_back(call); }

private:
    CInsertFX* effect_;
    Merra::CViewContainer* container_ = nullptr;
    bool sendMode_ = false;
    std::string shownPresetName_;
    std::vector<std::string> calls_;
};
