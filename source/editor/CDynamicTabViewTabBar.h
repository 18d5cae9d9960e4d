#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/Merra_CView.h"

class CDynamicTabView;

// The strip of tabs across the top of a dynamic tab view. This first form keeps what its view
// hands it (the module buttons, the label abbreviations, dirty marks) and reads the listed tabs
// under the view's order lock as its drawing will; it draws no pixels of its own yet.
class CDynamicTabViewTabBar : public Merra::CView {
public:
    static constexpr int32_t kAddButtonWidth = 25;

    CDynamicTabViewTabBar(const Merra::CRect& size, CDynamicTabView* owner, int32_t flags);

    void draw(Merra::CDrawContext* context) override;
    void setDirty(bool dirty = true) override;

    virtual void setModuleButtons(bool canAdd, bool canRemove);
    virtual int32_t getAddButtonWidth() { return kAddButtonWidth; }

    void setAbbreviations(std::vector<std::string> sets);

    CDynamicTabView* getOwner() const { return owner_; }
    int32_t getFlags() const { return flags_; }
    int32_t getGap() const { return gap_; }
    bool getCanAdd() const { return canAdd_; }
    bool getCanRemove() const { return canRemove_; }
    bool getHasAbbreviations() const { return hasAbbreviations_; }
    const std::vector<std::string>& getAbbreviations() const { return abbreviations_; }
    // How often setModuleButtons ran and the bar was marked dirty.
    int32_t getModuleButtonCalls() const { return moduleButtonCalls_; }
    int32_t getDirtyMarks() const { return dirtyMarks_; }
    // The total width of the tabs the last drawing read, and their number.
    int32_t getDrawnTabWidth() const { return drawnTabWidth_; }
    int32_t getDrawnTabCount() const { return drawnTabCount_; }

private:
    CDynamicTabView* owner_;
    int32_t flags_;
    int32_t gap_ = 0;
    bool canAdd_ = true;
    bool canRemove_ = false;
    bool hasAbbreviations_ = false;
    std::vector<std::string> abbreviations_;
    int32_t moduleButtonCalls_ = 0;
    int32_t dirtyMarks_ = 0;
    int32_t drawnTabWidth_ = 0;
    int32_t drawnTabCount_ = 0;
};
