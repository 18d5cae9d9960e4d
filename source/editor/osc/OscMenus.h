#pragma once

// The oscillator page's own menus: the FM shape menu that stores its choice by entry tag, the
// FM/AM rate-mode and noise-type menus with their phase-lock switch, and the page's B-Saw/Voicing
// switch.

#include <cstdint>

#include "Controls/Merra_CustomOptionMenu.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"

class CQuorvel;
class COscillator;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

// The plain value a list parameter holds, rounded as the menus read it (value + 0.02, truncated).
int32_t listParameterIndex(Ostra::IPluginParameter* parameter);

// The FM shape menu: its entries skip tags (oscillators come as tags 12 and up), so the choice is
// the entry's tag, not its position.
class CCustomOptionMenuModable_using_tag : public CCustomOptionMenuModable {
public:
    using CCustomOptionMenuModable::CCustomOptionMenuModable;
    void valueChanged() override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
};

// The FM/AM rate-mode menu; rebuilt each time it opens, with the oscillator's FM/AM phase lock.
class CRateModeContext : public CCustomOptionMenu {
public:
    static constexpr int32_t kPhaseLockTag = -1;

    CRateModeContext(const CRect& rect, CFrame* frame);
    void setOscillator(CQuorvel* core, int32_t oscillator)
    {
        core_ = core;
        oscillator_ = oscillator;
    }
    // Under the frame's lock: the entries, the check marks and the select callback.
    virtual void prepare();
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    // The select callback writes the choice: an entry's position is not its value (the
    // phase-lock entry sits past a separator).
    void valueChanged() override {}

    int32_t getCurrentValue() const { return current_; }
    bool getPhaseLock() const { return phaseLock_; }

protected:
    COscillator* oscillator() const;
    virtual bool readPhaseLock() const;
    virtual void writePhaseLock(bool on);
    virtual void addChoices();
    void togglePhaseLock();
    const char* phaseLockTitle_ = "PhaseLock";

    CQuorvel* core_ = nullptr;
    int32_t oscillator_ = 0;
    int32_t current_ = 0;
    bool phaseLock_ = false;
};

// The noise-type menu: the same frame as the rate-mode menu over the noise phase lock; no
// listener is told of a choice.
class CNoiseContext : public CRateModeContext {
public:
    CNoiseContext(const CRect& rect, CFrame* frame);

protected:
    bool readPhaseLock() const override;
    void writePhaseLock(bool on) override;
    void addChoices() override;
};

// The B-Saw/Voicing switch of an oscillator page; a choice on one page switches every page.
class CBSawVoicing : public CDynamicTabView {
public:
    using CDynamicTabView::CDynamicTabView;
    ~CBSawVoicing() override { stopListening(); }
    void selectTab(int32_t position) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;

private:
    // Every page's switch follows each announced choice, so they all agree after the first: a
    // switch re-selecting the page it shows (a tab-bar refresh on each preset load) has nothing
    // to tell them.
    bool announced_ = false;
};

}  // namespace Merra
