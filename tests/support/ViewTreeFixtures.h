/*
 * The views, the control and the listener append lines to a Log they hold by plain pointer, so
 * several objects given the same one show the order in which calls reached them. Such a log must
 * outlive its writers. Lines with a point are built by at(); the rest are a name with a word, or a
 * fixed word. Many of the answers are public fields, which a test can change between calls.
 * SolidView and FakeParameter write no log: the first shows itself by the pixels it fills, the
 * second by its value and counters.
 */
#pragma once

// Views, a control, a listener and a parameter that write down every call they receive, for
// the tests of the view tree.

#include <cstdio>
#include <string>
#include <vector>

#include "CORE/CString.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CViewContainer.h"

namespace viewtree {

using Log = std::vector<std::string>;

// The name comes first in the line although it is the second argument: at("down", "a", p) with p
// at (10, 2.5) gives "a down (10, 2.5)". The %g leaves out trailing zeros, so expected lines must
// write 10 and not 10.0.
inline std::string at(const char* what, const std::string& name, const Merra::CPoint& p)
{
    char text[96];
    // A line longer than 95 characters is cut here, so a very long name loses its point instead of
    // overrunning the buffer.
    std::snprintf(text, sizeof(text), "%s %s (%g, %g)", name.c_str(), what, p.x, p.y);
    return text;
}

// A view that answers each mouse call with a chosen result and logs the call with its point.
class RecordingView : public Merra::CView {
public:
    // The log must not be null: the handlers below use it unchecked, unlike those of TestControl.
    RecordingView(const Merra::CRect& size, std::string name, Log* log) : CView(size), name_(std::move(name)), log_(log) {}

    Merra::CMouseEventResult onMouseDown(Merra::CPoint& p, const Merra::CButtonState&) override
    {
        log_->push_back(at("down", name_, p));
        return downAnswer;
    }
    Merra::CMouseEventResult onMouseUp(Merra::CPoint& p, const Merra::CButtonState&) override
    {
        log_->push_back(at("up", name_, p));
        return upAnswer;
    }
    Merra::CMouseEventResult onMouseMoved(Merra::CPoint& p, const Merra::CButtonState&) override
    {
        log_->push_back(at("moved", name_, p));
        return moveAnswer;
    }
    Merra::CMouseEventResult onMouseEntered(Merra::CPoint& p, const Merra::CButtonState&) override
    {
        log_->push_back(at("entered", name_, p));
        return Merra::kMouseEventHandled;
    }
    Merra::CMouseEventResult onMouseExited(Merra::CPoint& p, const Merra::CButtonState&) override
    {
        log_->push_back(at("exited", name_, p));
        return Merra::kMouseEventHandled;
    }
    bool onWheel(const Merra::CPoint& p, float distance, const Merra::CButtonState&) override
    {
        // The distance follows the point, so a wheel step of -1 over "a" reads "a wheel (10, 20)
        // -1".
        char text[32];
        std::snprintf(text, sizeof(text), " %g", distance);
        log_->push_back(at("wheel", name_, p) + text);
        return wheelAnswer;
    }
    int32_t onKeyDown(Merra::CKeyCode&) override
    {
        // Only the arrival is logged; the key code is left out.
        log_->push_back(name_ + " key");
        return keyAnswer;
    }
    void onDragEnter(Merra::CDragContainer*, const Merra::CPoint& p) override { log_->push_back(at("dragEnter", name_, p)); }
    void onDragMove(Merra::CDragContainer*, const Merra::CPoint& p) override { log_->push_back(at("dragMove", name_, p)); }
    void onDragLeave(Merra::CDragContainer*, const Merra::CPoint& p) override { log_->push_back(at("dragLeave", name_, p)); }
    bool onDrop(Merra::CDragContainer*, const Merra::CPoint& p) override
    {
        log_->push_back(at("drop", name_, p));
        return true;
    }
    void takeFocus() override { log_->push_back(name_ + " takeFocus"); }
    void looseFocus() override { log_->push_back(name_ + " looseFocus"); }

    Merra::CMouseEventResult downAnswer = Merra::kMouseEventHandled;
    Merra::CMouseEventResult upAnswer = Merra::kMouseEventHandled;
    // Moves are declined by default while downs and ups are taken, so a test that wants a view to
    // take moves has to set this.
    Merra::CMouseEventResult moveAnswer = Merra::kMouseEventNotHandled;
    bool wheelAnswer = true;
    int32_t keyAnswer = -1;

private:
    std::string name_;
    Log* log_;
};

// A view that fills its rectangle with one colour.
class SolidView : public Merra::CView {
public:
    SolidView(const Merra::CRect& size, const Merra::CColor& colour) : CView(size), colour_(colour) {}
    void draw(Merra::CDrawContext* context) override
    {
        context->setFillColor(colour_);
        context->drawRect(getViewSize(), Merra::kDrawFilled);
        // The base draw is not called, so the dirty flag is cleared here.
        setDirty(false);
    }

private:
    Merra::CColor colour_;
};

// A parameter with a fixed name and a fixed display text, remembering its writes.
class FakeParameter : public Ostra::IPluginParameter {
public:
    FakeParameter(const char* name = "Cutoff", const char* display = "440 Hz") : name_(nameBuffer_, 64), display_(display)
    {
        name_.set(name);
    }
    Core::IString* getInternalName() override { return &name_; }
    Core::IString* getName() override { return &name_; }
    // A null pointer, not an empty string, stands for no unit.
    Core::IString* getUnit() override { return nullptr; }
    double getNormalized() override { return value; }
    void setNormalized(double normalized, int32_t origin) override
    {
        // Kept as it comes, without clamping, and counted even when the value stays the same:
        // writing 0.5 twice makes two writes.
        value = normalized;
        lastOrigin = origin;
        ++writes;
    }
    void getDisplayText(double, Core::IString* out) override { out->set(display_.c_str()); }
    // Typed text is dropped, so it changes neither value nor writes.
    void setFromText(Core::IString*) override {}
    // Plain and normalized values share one scale, so 0.3 converts to 0.3 both ways.
    double toNormalized(double plain) override { return plain; }
    double fromNormalized(double normalized) override { return normalized; }
    double getDefaultNormalized() override { return defaultValue; }
    void getDisplayTextEx(double normalized, Core::IString* out, int32_t) override { getDisplayText(normalized, out); }

    double value = 0.0;
    double defaultValue = 0.3;
    int32_t lastOrigin = 0;
    int writes = 0;

private:
    // Must stay above name_, which is constructed on it: members are initialised in order of
    // declaration, so the buffer is zeroed before the string receives it. Its size must match the
    // 64 given in the constructor.
    char nameBuffer_[64] = {};
    Core::CString name_;
    std::string display_;
};

// Logs a control's callbacks without naming the control, so controls that share a listener cannot
// be told apart in the log.
class RecordingListener : public CControlListener {
public:
    explicit RecordingListener(Log* log) : log_(log) {}
    void valueChanged(Merra::CControl*) override { log_->push_back("valueChanged"); }
    int32_t controlModifierClicked(Merra::CControl*, Merra::CButtonState) override
    {
        log_->push_back("modifierClicked");
        return modifierAnswer;
    }
    void controlBeginEdit(Merra::CControl*) override { log_->push_back("beginEdit"); }
    void controlEndEdit(Merra::CControl*) override { log_->push_back("endEdit"); }

    int32_t modifierAnswer = 0;

private:
    Log* log_;
};

// The smallest concrete control: draws nothing of its own, logs its mouse-downs.
class TestControl : public Merra::CControl {
public:
    TestControl(const Merra::CRect& size, CControlListener* listener, Log* log = nullptr)
        : CControl(size, nullptr, listener, 7), log_(log)
    {
    }
    void draw(Merra::CDrawContext*) override { setDirty(false); }
    // The copy takes over the log pointer and so writes to the same log.
    CView* newCopy() const override { return new TestControl(*this); }
    Merra::CMouseEventResult onMouseDown(Merra::CPoint& p, const Merra::CButtonState&) override
    {
        // Without a log the press is still answered as handled, just not written down.
        if (log_)
            log_->push_back(at("down", "control", p));
        return Merra::kMouseEventHandled;
    }

private:
    Log* log_;
};

}  // namespace viewtree
