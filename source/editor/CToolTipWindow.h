#pragma once

#include "CORE/Lock.h"
#include "lib/Merra_CView.h"

// The tooltip window as far as the root frame drives it: which control it shows a tip for,
// shown or hidden. Texts, layout, fades and drawing come with the tooltip box itself. The
// window's own re-entrant lock guards the target; callers that reorder the view tree (a shown
// tip comes to the front) hold the frame lock first. GUI thread.
class CToolTipWindow : public Merra::CView {
public:
    // A 1 x 1 view, hidden.
    CToolTipWindow();
    ~CToolTipWindow() override;
    CToolTipWindow(const CToolTipWindow&) = delete;
    CToolTipWindow& operator=(const CToolTipWindow&) = delete;

    // A control becomes the target and its tip shows, brought to the front of its parent; a view
    // that is not a control changes nothing; no view clears the target and hides the tip. The
    // flag tells a press from a rest.
    virtual void setTarget(Merra::CView* view, bool byClick);
    // Ends the tip when its target is no longer shown, else redraws.
    virtual void refresh();
    void setVisible(bool visible) override;
    const char* getClassName() const override { return "CToolTipWindow"; }

    // The control whose tip shows; one reference is held on it.
    Merra::CView* getTarget() const { return target_; }
    bool isShowing() const { return showing_; }

private:
    void clearTarget();

    Core::Threads::Lock lock_;
    Merra::CView* target_ = nullptr;
    bool showing_ = false;
};
