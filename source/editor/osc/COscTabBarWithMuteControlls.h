#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_GuiHandOver.h"
#include "source/editor/CDynamicTabViewTabBar.h"

class CQuorvel;
class COscillator;

namespace Merra {

class CBitmap;
class Merra_TextEdit;

// The oscillator area's tab bar: the tabs along its bottom, a strip of mute and solo buttons
// above them that fades in on hover (and stays while anything is muted or soloed), a status LED
// and a stereo level line in every tab, the FM source's "OSC n(FM)" label with a bracket to the
// tab it modulates, and renaming an oscillator by a double click on its tab.
class COscTabBarWithMuteControlls : public CDynamicTabViewTabBar {
public:
    static constexpr int32_t kMaxTabs = 22;
    static constexpr int32_t kLevelIntervalMs = 5;
    static constexpr int32_t kFadeMs = 300;
    static constexpr int32_t kDrumMeterChannel = 25;
    static constexpr int32_t kOscillatorKind = 3;
    static constexpr int32_t kDrumKind = 4;
    // Tabs whose flags carry this bit stand for the drum kit.
    static constexpr int32_t kDrumTabFlag = 0x01;

    COscTabBarWithMuteControlls(const CRect& size, CDynamicTabView* owner, int32_t flags, CQuorvel* core);
    ~COscTabBarWithMuteControlls() override;

    // Skin: the mute/solo strips, the LED pictures and rectangle, the tab height; registers the
    // level timer.
    void loadSkin();

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool removed(CView* parent) override;

    int32_t tabAtPoint(const CPoint& where) override;
    void setModuleButtons(bool canAdd, bool canRemove) override;
    void drawTab(CDrawContext* context, int32_t position, const CRect& rect, const char* label,
                 bool selected) override;
    void rebuildEntries() override;
    // Timer thread: the base's hover check, then the levels are read on the GUI thread.
    void onTimer(int32_t elapsedMs) override;

    // The oscillator's name, "OSC n(FM)" while it modulates another one; else the listed name.
    std::string tabLabel(int32_t position) const;
    // GUI thread: every tab's level pair from the core's meters.
    void updateLevels();

    int32_t getTabHeight() const { return tabHeight_; }
    const CRect& getMuteSoloStrip() const { return muteSoloStrip_; }
    // In the bar's coordinates, one per tab.
    const std::vector<CRect>& getMuteSoloRects() const { return muteSoloRects_; }
    float getLevel(int32_t tab, int32_t channel) const;
    bool isAnySoloMute() const { return anySoloMute_; }
    float getFadeAlpha() const { return fadeAlpha_; }
    Merra_TextEdit* getRenameField() const { return renameField_; }
    int32_t getRenameIndex() const { return renameIndex_; }

private:
    // The tab's target of the solo and mute calls: the drum slots together or one oscillator.
    void soloMuteTarget(int32_t position, int32_t& kind, int32_t& index) const;
    void startRename(int32_t position);
    void commitRename(const char* text);
    // The oscillator behind a listed tab, or null.
    COscillator* oscillatorOf(int32_t position) const;
    void refreshAnySoloMute();
    void releaseBitmaps();

    CQuorvel* core_;
    int32_t tabHeight_ = 20;
    float levels_[kMaxTabs][2] = {};
    float fadeAlpha_ = 0.0f;
    bool hovering_ = false;
    bool anySoloMute_ = false;
    CRect muteSoloStrip_;
    int32_t renameIndex_ = -1;
    Merra_TextEdit* renameField_ = nullptr;
    CAnimationTimer fadeIn_;
    CAnimationTimer fadeOut_;
    std::vector<CRect> muteSoloRects_;
    CBitmap* muteBitmap_ = nullptr;
    CBitmap* soloBitmap_ = nullptr;
    CBitmap* ledOn_ = nullptr;
    CBitmap* ledOff_ = nullptr;
    CBitmap* ledSolo_ = nullptr;
    CBitmap* ledMute_ = nullptr;
    CRect ledRect_;
    std::atomic<bool> levelsPending_{false};
    std::unique_ptr<GuiHandOver> levelHandOver_ = std::make_unique<GuiHandOver>();
    // Timer thread: whether a meter the tabs show moved since its last tick.
    bool metersMoved();
    // Every level of the last poll is 0.
    bool metersAtZero() const;
    // The timer thread's own copy of the meters of the last tick.
    float polledLevels_[kDrumMeterChannel + 1][2] = {};
};

}  // namespace Merra
