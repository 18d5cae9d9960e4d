#pragma once

class CBasicModule;
class CModuleKeeper;

// Observer of the module set: registered with a keeper, it hears when a module becomes active
// or inactive, is removed by the user, or hands its settings to another module of its type.
// The label is a constant text for diagnostics ("Added" or "NULL"); nothing interprets it.
class CModuleListener {
public:
    // Registers with the keeper unless it is null; another thread may call it from then on, before
    // a derived listener's own construction is done. Such a listener passes null here and calls
    // startListening at the end of its constructor.
    explicit CModuleListener(CModuleKeeper* keeper);
    // Unregisters from the keeper it is still registered with.
    virtual ~CModuleListener();

    CModuleListener(const CModuleListener&) = delete;
    CModuleListener& operator=(const CModuleListener&) = delete;

    virtual void reserved() {}
    virtual void moduleActivated(CBasicModule* /*module*/, const char* /*label*/) {}
    // The user removed the module at its position, before its successors move down.
    virtual void moduleRemoved(CBasicModule* /*module*/, const char* /*label*/) {}
    virtual void moduleDeactivated(CBasicModule* /*module*/, const char* /*label*/) {}
    // The settings of source were copied into destination while a removal closed the gap.
    virtual void moduleReplaced(CBasicModule* /*source*/, CBasicModule* /*destination*/, const char* /*label*/) {}

    CModuleKeeper* getKeeper() const { return keeper_; }

protected:
    // Registers with the keeper unless it is null.
    void startListening(CModuleKeeper* keeper);
    // Leaves the keeper's list, once no call to this listener runs on another thread. A listener
    // that another thread may call does this first in its own destructor: the base's destructor
    // comes only after the listener's own parts have gone.
    void stopListening();

private:
    friend class CModuleKeeper;

    CModuleKeeper* keeper_;  // set and cleared by the keeper under its list lock, and when it goes first
};
