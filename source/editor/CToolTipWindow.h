#pragma once

#include <cstdint>
#include <string>

#include "CORE/Lock.h"
#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CView.h"
#include "source/editor/ToolTipText.h"

namespace Merra {
class CFontDesc;
}

// The small dark box next to the control under the mouse: for a control bound to a parameter,
// the value text as headline over a description from the tooltip text file; for other controls
// their hint text. It fades in and out over 200 ms and sizes itself to its texts.
//
// Threads: the root frame calls it on the GUI thread only. The frame lock is always taken
// before the window's own re-entrant lock, which guards the target, the texts and the flags.
class CToolTipWindow : public Merra::CView {
public:
    static constexpr int32_t kFadeMs = 200;
    // Longest headline and description kept, in bytes.
    static constexpr size_t kTextCapacity = 1024;
    static constexpr size_t kValueTextCapacity = 63;

    // A 1 x 1 view, hidden; the first window of the process reads the tooltip text file.
    CToolTipWindow();
    CToolTipWindow(const CToolTipWindow& other);
    ~CToolTipWindow() override;
    CToolTipWindow& operator=(const CToolTipWindow&) = delete;

    void draw(Merra::CDrawContext* context) override;
    // Starts the fade towards the state; hiding ends in draw once faded out.
    void setVisible(bool visible) override;
    bool removed(Merra::CView* parent) override;
    bool isTypeOf(const char* className) const override;
    Merra::CView* newCopy() const override { return new CToolTipWindow(*this); }
    const char* getClassName() const override { return "CToolTipWindow"; }
    // The bound parameter refreshes the tip; any other one is let go.
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;

    // The control under the view (descending into containers at the mouse) becomes the target
    // and its tip shows; a view that is not a control changes nothing; no view clears the target
    // and fades out. The flag tells a press from a rest: a press on an envelope control hides.
    virtual void setTarget(Merra::CView* view, bool byClick);
    // Reads the value text and description again; ends the tip when the target is gone.
    virtual void refresh();

    // The description of a parameter, kept for the last one asked.
    const std::string& buildDescription(Ostra::IPluginParameter* parameter);

    // The raw tooltip text file and its entries, filled by the first window that finds it.
    static std::string toolTipFileText;
    static ToolTipTexts toolTipTexts;
    static void loadToolTipTexts();

    Merra::CView* getTarget() const { return target; }
    bool isShowing() const { return showing; }
    bool isHintMode() const { return hintMode; }
    int32_t getAlpha() const { return alpha; }
    const std::string& getTitle() const { return title; }
    const std::string& getDescription() const { return description; }
    Ostra::IPluginParameter* getBoundParameter() const { return boundParameter; }
    // How many descriptions were built rather than served from the cache.
    int32_t getDescriptionBuildCount() const { return descriptionBuilds; }

private:
    void clearTargetAndHide();
    void unbindParameter();
    void bindParameter(Ostra::IPluginParameter* parameter);
    // Fills the headline and description from the target's parameter.
    void readTargetTexts();
    void showInFront();
    // Sizes and places the box around its texts, measured on the context.
    void layout(Merra::CDrawContext* measure);
    // The description's widest line and line count, measured again only when it or its font
    // changed.
    void measureDescription(Merra::CDrawContext* measure);
    void drawBox(Merra::CDrawContext* context);

    Merra::CFontDesc* font;
    int32_t descriptionFontSize = 0;
    int32_t descriptionFontFace = 0;
    bool layoutDirty = false;
    struct MeasuredDescription {
        std::string text;
        Merra::CFontDesc* font = nullptr;
        int32_t fontSize = 0;
        int32_t fontFace = 0;
        float widest = 0.0f;
        size_t lines = 0;
    };
    MeasuredDescription measured;
    std::string title;
    std::string description;
    bool hintMode = false;
    Core::Threads::Lock lock;
    Merra::CView* target = nullptr;
    int32_t alpha = 0;
    Ostra::IPluginParameter* boundParameter = nullptr;
    Merra::CAnimationTimer fadeTimer;
    bool showing = false;
    std::string cachedDescription;
    Ostra::IPluginParameter* cachedParameter = nullptr;
    int32_t descriptionBuilds = 0;
};
