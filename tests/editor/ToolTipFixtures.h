#pragma once

// A root frame with tooltips on, a tooltip window handed to it and controls to rest on, over
// tooltip texts the test chooses.

#include <algorithm>
#include <memory>
#include <string>

#include "FrameHackFixtures.h"
#include "CORE/CString.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CSkinFile.h"
#include "CORE/TickCount.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/CToolTipWindow.h"
#include "support/DisplayCanvas.h"
#include "support/FakeGuiTick.h"
#include "support/ViewTreeFixtures.h"
#include "support/editor/ToolTipTextsReset.h"

namespace tooltiptest {

// A parameter whose texts the test sets; counts how often its value text is read.
class TextParameter : public Ostra::IPluginParameter {
public:
    TextParameter(const char* key, const char* name, const char* display) : key_(key), name_(name), display_(display) {}
    Core::IString* getInternalName() override { return &keyText_; }
    Core::IString* getName() override { return &nameText_; }
    Core::IString* getUnit() override { return nullptr; }
    double getNormalized() override { return 0.5; }
    void setNormalized(double, int32_t) override {}
    void getDisplayText(double, Core::IString* out) override
    {
        ++displayReads;
        out->set(display_.c_str());
    }
    void setFromText(Core::IString*) override {}
    double toNormalized(double plain) override { return plain; }
    double fromNormalized(double normalized) override { return normalized; }
    double getDefaultNormalized() override { return 0.0; }
    void getDisplayTextEx(double normalized, Core::IString* out, int32_t) override { getDisplayText(normalized, out); }

    void setDisplay(const std::string& text) { display_ = text; }
    int displayReads = 0;

private:
    struct Text : Core::IString {
        explicit Text(std::string* held) : held_(held) {}
        void set(const char* text) override { *held_ = text ? text : ""; }
        const char* get() override { return held_->c_str(); }
        std::string* held_;
    };
    std::string key_, name_, display_;
    Text keyText_{&key_};
    Text nameText_{&name_};
};

// The texts every window of the test reads, as if the tooltip file held them.
inline void useToolTipFile(const std::string& file)
{
    testsupport::forgetToolTipTexts();
    CToolTipWindow::toolTipFileText = file.empty() ? std::string("\n") : file;
    parseToolTipText(file, CToolTipWindow::toolTipTexts);
}

// A 600 x 400 frame with tooltips on, the tooltip window and a label font of 12 on the fake tick.
struct TipWorld {
    // Without the fake tick the caller's tick source (a timer stepper) stays.
    explicit TipWorld(const std::string& toolTipFile = "", bool onFakeTick = true) : onFakeTick_(onFakeTick)
    {
        framehacktest::setShowToolTip("true");
        Merra::getSkinFile()->labelFontSize = 12;
        useToolTipFile(toolTipFile);
        guitest::fakeTick = 100000;
        if (onFakeTick)
            Merra::installTickCountSource(&guitest::readFakeTick);
        frame = world.makeFrame();
        tip = new CToolTipWindow;
        frame->addView(tip);
        frame->setToolTipWindow(tip);
        gui::activeWindowSystem().pump();
    }
    ~TipWorld()
    {
        frame.reset();
        gui::activeWindowSystem().pump();
        if (onFakeTick_)
            Merra::installTickCountSource(nullptr);
        testsupport::forgetToolTipTexts();
    }
    // A control of the frame, bound to the parameter when one is given.
    viewtree::TestControl* addControl(const Merra::CRect& rect, Ostra::IPluginParameter* parameter = nullptr,
                                      const char* hint = nullptr)
    {
        auto* control = new viewtree::TestControl(rect, nullptr);
        frame->addView(control);
        if (parameter)
            control->setParameter(parameter);
        if (hint)
            control->setHintText(hint);
        return control;
    }
    void advance(uint32_t ms) { guitest::fakeTick += ms; }

    framehacktest::FrameWorld world;
    std::unique_ptr<CFrameHack> frame;
    CToolTipWindow* tip = nullptr;

private:
    bool onFakeTick_;
};

}  // namespace tooltiptest

namespace tooltiptest {

// One paint of the whole frame in a software context of its size.
inline void paintFrame(CFrameHack& frame)
{
    const Merra::CRect& size = frame.getViewSize();
    auto* context = new Merra::CDrawContext_AGG(&frame, nullptr, nullptr);
    context->setClipRect(Merra::CRect(0, 0, size.getWidth(), size.getHeight()));
    frame.draw(context);
    context->forget();
}

// The frame painted on a plain backdrop into a canvas of its size.
inline std::unique_ptr<displaytest::Canvas> paintCanvas(CFrameHack& frame, const Merra::CColor& backdrop)
{
    frame.setBackgroundColor(backdrop);
    const Merra::CRect& size = frame.getViewSize();
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, int(size.getWidth()), int(size.getHeight()));
    canvas->context()->setClipRect(Merra::CRect(0, 0, size.getWidth(), size.getHeight()));
    frame.draw(canvas->context());
    canvas->finish();
    return canvas;
}

// The brightest red value inside the rectangle.
inline int brightest(const displaytest::Canvas& canvas, const Merra::CRect& r)
{
    int best = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x)
            best = std::max(best, int(canvas.at(x, y).red));
    return best;
}

}  // namespace tooltiptest
