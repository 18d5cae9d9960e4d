/*
 * Paints a row of tabs with fading mute and solo buttons, status LEDs and stereo level lines, and
 * handles the clicks that switch solo and mute or open a rename field. Two threads share the meter
 * work: a timer tick polls the core and posts at most one pending hand-over, and the posted call
 * refreshes the levels that drawTab paints. Rectangles are kept relative to the bar's corner and
 * shifted by the view position for hit tests and drawing. loadSkin supplies the pictures and
 * starts the timer; removal or destruction stops it.
 */
#include "source/editor/osc/COscTabBarWithMuteControlls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CORE/SoundStartSignal.h"
#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/presets/CQuorvelPreset.h"

namespace Merra {

namespace {

constexpr int32_t kRenameTag = ('n' << 24) | ('a' << 16) | ('m' << 8) | 'e';
constexpr int32_t kDefaultBlockWidth = 40;
constexpr int32_t kDefaultBlockHeight = 20;
constexpr int32_t kRenameFontSize = 14;

// All four edges count as inside, so a point on the border between two touching rectangles matches
// both; callers that loop take the first match.
bool insideTabRect(const CRect& rect, const CPoint& p)
{
    return p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom;
}

// Uses only the left and top of the second rectangle, as an origin: a tab at left 10 in a bar at
// left 100 lands at 110, with its size unchanged.
CRect offsetBy(CRect rect, const CRect& by)
{
    rect.offset(CPoint(by.left, by.top));
    return rect;
}

// Moves a coordinate to the middle of its pixel, 12.3 becoming 12.5, so that a line of width 1
// fills one pixel column instead of straddling two.
double pixelCentre(double x) { return std::floor(x) + 0.5; }

}  // namespace

COscTabBarWithMuteControlls::COscTabBarWithMuteControlls(const CRect& size, CDynamicTabView* owner, int32_t flags,
                                                         CQuorvel* core)
    : CDynamicTabViewTabBar(size, owner, flags), core_(core)
{
    // The size is a placeholder; startRename gives the field its real rectangle before each edit.
    renameField_ = new Merra_TextEdit(CRect(0, 0, 10, 10), kRenameTag, "");
    renameField_->setFont(&standardFont, kRenameFontSize);
    fadeIn_.duration = kFadeMs;
    fadeOut_.duration = kFadeMs;
    // Both fades begin as finished, so draw does not keep asking for repaints before the pointer
    // has entered.
    fadeIn_.finish();
    fadeOut_.finish();
    // Uses the default tab height until loadSkin computes the strip again: a bar 50 high with tabs
    // of 20 leaves a strip of 30.
    muteSoloStrip_ = CRect(size.left, size.top, size.right, size.bottom - tabHeight_);
}

// Gives back one reference per picture and nulls the pointer, so a second call does nothing and
// drawTab skips whatever is not loaded again.
void COscTabBarWithMuteControlls::releaseBitmaps()
{
    for (CBitmap** bitmap : {&muteBitmap_, &soloBitmap_, &ledOn_, &ledOff_, &ledSolo_, &ledMute_}) {
        if (*bitmap)
            (*bitmap)->forget();
        *bitmap = nullptr;
    }
}

COscTabBarWithMuteControlls::~COscTabBarWithMuteControlls()
{
    unregisterTimer(this);
    releaseBitmaps();
    // The posted call captures this bar, so it is revoked before the members it would touch are
    // destroyed.
    levelHandOver_->revoke();
    // Null when removed() has already given the field up, which keeps its reference from being
    // dropped twice.
    if (renameField_) {
        if (renameField_->getParentView())
            static_cast<CViewContainer*>(renameField_->getParentView())->removeView(renameField_, false);
        renameField_->forget();
    }
}

void COscTabBarWithMuteControlls::loadSkin()
{
    CSkinFile* skin = getSkinFile();
    if (skin) {
        // Held while the bar lives, whatever the cache lets go of.
        auto held = [skin](const char* key) {
            // A key without a picture yields null, which is stored as it is; drawing and layout
            // test for it.
            CBitmap* bitmap = skin->getBitmap(key);
            if (bitmap)
                bitmap->remember();
            return bitmap;
        };
        // The old references must go before the pointers are overwritten, or a second skin load
        // would lose them.
        releaseBitmaps();
        muteBitmap_ = held("osc.container.tab.mutesolo.bitmap_path_mute");
        soloBitmap_ = held("osc.container.tab.mutesolo.bitmap_path_solo");
        ledOn_ = held("osc.container.tab.led_on");
        ledOff_ = held("osc.container.tab.led_off");
        ledSolo_ = held("osc.container.tab.led_solo");
        ledMute_ = held("osc.container.tab.led_mute");
        ledRect_ = skin->getRect("osc.container.tab.led.pos");
        tabHeight_ = skin->getInt("osc.container.tab_height");
    } else {
        // Without a skin the tab height is 0, so the strip computed below spans the whole bar.
        tabHeight_ = 0;
    }
    registerTimer(this, kLevelIntervalMs, false);
    muteSoloStrip_ = CRect(viewSize_.left, viewSize_.top, viewSize_.right, viewSize_.bottom - tabHeight_);
    needsLayout_ = true;
}

// Slots -------------------------------------------------------------------------------------

int32_t COscTabBarWithMuteControlls::tabAtPoint(const CPoint& where)
{
    if (!owner_)
        return -1;
    CDynamicTabView::OrderLock reading(owner_);
    // The order may have changed since the rectangles were laid out; the shorter count keeps a
    // returned position valid in both lists.
    const size_t listed = std::min(tabRects_.size(), owner_->getOrder().size());
    for (size_t i = 0; i < listed; ++i) {
        // A slot is hit through its tab or through the button block above it. Where blocks wider
        // than their tabs overlap, the lower position wins.
        if (insideTabRect(offsetBy(tabRects_[i], viewSize_), where))
            return int32_t(i);
        if (i < muteSoloRects_.size() && insideTabRect(offsetBy(muteSoloRects_[i], viewSize_), where))
            return int32_t(i);
    }
    return -1;
}

void COscTabBarWithMuteControlls::setModuleButtons(bool canAdd, bool canRemove)
{
    // The shift below adds to whatever the base leaves in the template, so the base call has to
    // come first. With a bar 50 high and tabs of 20, the top moves down by 30.
    CDynamicTabViewTabBar::setModuleButtons(canAdd, canRemove);
    CDynamicTabView::OrderLock writing(owner_);
    // The tabs take the bottom rows; the strip above them holds the buttons.
    tabTemplate_.top += viewSize_.getHeight() - tabHeight_;
}

void COscTabBarWithMuteControlls::rebuildEntries()
{
    // The base call comes first because the button blocks take their number and centres from
    // tabRects_; both lists then share the same positions.
    CDynamicTabViewTabBar::rebuildEntries();
    CDynamicTabView::OrderLock reading(owner_);
    muteSoloRects_.resize(tabRects_.size());
    double blockWidth = kDefaultBlockWidth;
    double blockHeight = kDefaultBlockHeight;
    if (muteBitmap_) {
        blockWidth = muteBitmap_->getWidth();
        blockHeight = muteBitmap_->getHeight();
        if (soloBitmap_) {
            blockWidth += soloBitmap_->getWidth();
            blockHeight = std::max(blockHeight, double(soloBitmap_->getHeight()));
        }
    }
    (void)blockHeight;
    for (size_t i = 0; i < tabRects_.size(); ++i) {
        const CRect& tab = tabRects_[i];
        const double centre = (tab.left + tab.right) / 2.0;
        // Centred over the tab and starting at the bar's upper edge. A tab from 100 to 180 with
        // two pictures 20 wide has its centre at 140 and gets a block from 120 to 160.
        CRect block(centre - blockWidth / 2.0, 0, centre + blockWidth / 2.0, tab.getHeight());
        muteSoloRects_[i] = block;
    }
}

void COscTabBarWithMuteControlls::drawTab(CDrawContext* context, int32_t position, const CRect& rect,
                                          const char* label, bool selected)
{
    CDynamicTabView::TabEntry* tab = listedTab(position);
    if (!tab || !context)
        return;
    COscillator* oscillator = oscillatorOf(position);
    const bool drumTab = (tab->flags & kDrumTabFlag) != 0;
    // An oscillator's text comes from tabLabel and overrides the label passed in. The local string
    // keeps the characters alive for the base call below.
    const std::string text = oscillator ? tabLabel(position) : std::string(label ? label : "");
    int32_t mute = 0, solo = 0;
    const bool fmMarked = oscillator && oscillator->modTarget >= 0;
    // Stays at the tab's own position when the modulated oscillator is not listed, and then no
    // bracket is drawn.
    int32_t targetPosition = position;
    CRect adjusted = rect;
    if (oscillator) {
        // The oscillator's index, not the tab's position, selects its solo and mute state here,
        // since the two can differ.
        const int32_t index = oscillator->getIndex();
        if (fmMarked) {
            const std::vector<CDynamicTabView::TabEntry*>& order = owner_->getOrder();
            for (size_t i = 0; i < order.size(); ++i) {
                CBasicModule* module = order[i]->module;
                if (module && module->getModuleType() == kModuleOscillator && module->getIndex() == oscillator->modTarget)
                    targetPosition = int32_t(i);
            }
        }
        if (core_)
            core_->getSoloMute(kOscillatorKind, index, &mute, &solo);
        // A selected tab sits two rows higher than the others: with a top of 30 it starts at 31
        // instead of 33.
        adjusted.top += selected ? 1 : 3;
    } else if (drumTab) {
        if (core_)
            core_->getSoloMute(kDrumKind, -1, &mute, &solo);
        adjusted.top -= 2;
    }
    // The tab body goes down first; the bracket, LED, buttons and level line are painted on top of
    // it.
    CDynamicTabViewTabBar::drawTab(context, position, adjusted, text.c_str(), selected);

    CSkinFile* skin = getSkinFile();
    if (fmMarked && targetPosition != position && size_t(targetPosition) < tabRects_.size()) {
        const CRect target = offsetBy(tabRects_[size_t(targetPosition)], viewSize_);
        double x1 = (rect.left + rect.right) / 2.0;
        double x2 = (target.left + target.right) / 2.0;
        // The bracket joins the sides that face each other, 20 in from the edges. A source at 200
        // to 280 and a target at 0 to 80 give 220 and 60, then 220.5 and 60.5 at the pixel
        // centres.
        if (x1 > x2) {
            x1 = rect.left + 20;
            x2 = target.right - 20;
        } else if (x1 < x2) {
            x1 = rect.right - 20;
            x2 = target.left + 20;
        }
        x1 = pixelCentre(x1);
        x2 = pixelCentre(x2);
        const double y = rect.top - 6.5;
        context->setFrameColor(skin ? skin->getColor("kDisplayTextColor") : CColor(220, 224, 235, 255));
        context->setLineWidth(1);
        context->drawLine(x1, y, x1, adjusted.top);
        context->drawLine(x2, y, x2, pixelCentre(target.top + 2));
        context->drawLine(x1, y, x2, y);
    }
    if (oscillator && !fmMarked) {
        // Colours follow the tab position; from position 8 on, tabs share the last entry used
        // here.
        context->setFillColor(kOscColors[std::min(position, 8)]);
        context->drawRect(CRect(rect.left, adjusted.top, rect.right, adjusted.top + 2), kDrawFilled);
    }
    if (ledOn_ && ledOff_ && ledSolo_ && ledMute_) {
        CRect led = ledRect_;
        led.offset(CPoint(adjusted.left, adjusted.top));
        // Only the skin's horizontal LED offset counts; vertically the LED is centred in the tab,
        // in whole pixels. A tab from 33 to 50 has its centre at 41.5, an LED from 35 to 43 at 39,
        // so it moves down by 2.
        const double shift = std::trunc((adjusted.top + adjusted.bottom) / 2.0 - (led.top + led.bottom) / 2.0);
        led.offset(CPoint(0, shift));
        CBitmap* bitmap = ledOn_;
        // The order sets the priority: a modulating or inactive oscillator shows the off LED even
        // when muted, and mute hides solo. A tab without a module is not treated as inactive.
        if (fmMarked || (tab->module && !tab->module->isActive()))
            bitmap = ledOff_;
        else if (mute)
            bitmap = ledMute_;
        else if (solo)
            bitmap = ledSolo_;
        bitmap->draw(context, led);
    }
    if (size_t(position) < muteSoloRects_.size() && (oscillator || drumTab) && fadeAlpha_ > 0.0f) {
        const CRect block = offsetBy(muteSoloRects_[size_t(position)], viewSize_);
        context->setGlobalAlpha(fadeAlpha_);
        double x = block.left;
        if (muteBitmap_) {
            // Each picture stacks two states, released above pressed. For a picture 40 high, h is
            // 20 and a muted tab draws from row 20 down.
            const double h = muteBitmap_->getHeight() / 2.0;
            muteBitmap_->draw(context, CRect(x, block.top, x + muteBitmap_->getWidth(), block.top + h),
                              CPoint(0, mute ? h : 0));
            x += muteBitmap_->getWidth();
        }
        if (soloBitmap_) {
            const double h = soloBitmap_->getHeight() / 2.0;
            soloBitmap_->draw(context, CRect(x, block.top, x + soloBitmap_->getWidth(), block.top + h),
                              CPoint(0, solo ? h : 0));
        }
        // The alpha belongs to the shared context, so it must be reset or the level line and later
        // tabs would fade too.
        context->setGlobalAlpha(1.0f);
    }
    // The level table has kMaxTabs rows; tabs beyond it are drawn without a level line.
    if (position < kMaxTabs) {
        CColor line = skin ? skin->getColor("kDisplayTextColor") : CColor(220, 224, 235, 255);
        line.alpha = 180;
        context->setFrameColor(line);
        context->setLineWidth(1.5);
        const double c = std::trunc((rect.left + rect.right) / 2.0);
        // Each channel grows outwards from the centre by up to 45 percent of the width: in a tab
        // 80 wide, a level of 0.5 reaches 18 to its side.
        const double w = 0.45 * rect.getWidth();
        const double y = rect.bottom - 1;
        context->drawLine(c - levels_[position][0] * w, y, c, y);
        context->drawLine(c, y, c + levels_[position][1] * w, y);
    }
}

std::string COscTabBarWithMuteControlls::tabLabel(int32_t position) const
{
    const CDynamicTabView::TabEntry* tab = listedTab(position);
    if (!tab)
        return std::string();
    COscillator* oscillator = oscillatorOf(position);
    if (!oscillator)
        return tab->name;
    const int32_t index = oscillator->getIndex();
    if (oscillator->modTarget >= 0) {
        char text[32];
        // Indices count from 0 and labels from 1, so index 2 reads "OSC 3(FM)". This label takes
        // precedence over a name from the preset.
        std::snprintf(text, sizeof(text), "OSC %i(FM)", index + 1);
        return text;
    }
    // An oscillator without a name of its own shows its tab's name.
    if (core_ && index >= 0 && index < 8 && !core_->getPresetHolder()->oscName[index].empty())
        return core_->getPresetHolder()->oscName[index];
    return tab->name;
}

// View --------------------------------------------------------------------------------------

void COscTabBarWithMuteControlls::draw(CDrawContext* context)
{
    // Must be set before the base draws, because drawTab reads it for the buttons.
    fadeAlpha_ = hovering_ ? fadeIn_.getProgress() : 1.0f - fadeOut_.getProgress();
    if (anySoloMute_)
        fadeAlpha_ = 1.0f;
    CDynamicTabViewTabBar::draw(context);
    // Each frame requests the next while a fade runs; once both are finished the repainting stops
    // by itself.
    if (!fadeIn_.isFinished() || !fadeOut_.isFinished())
        setDirty(true);
}

void COscTabBarWithMuteControlls::soloMuteTarget(int32_t position, int32_t& kind, int32_t& index) const
{
    const CDynamicTabView::TabEntry* tab = listedTab(position);
    if (tab && (tab->flags & kDrumTabFlag)) {
        kind = kDrumKind;
        index = -1;
    } else {
        kind = kOscillatorKind;
        index = position;
    }
}

CMouseEventResult COscTabBarWithMuteControlls::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!owner_)
        return kMouseEventHandled;
    // The hit tests below need current rectangles, so a pending layout is done first.
    layoutIfNeeded();
    // The strict test leaves the shared border row to the tabs: with the strip's bottom at 30, a
    // click at y 30 is a tab click.
    if (insideTabRect(muteSoloStrip_, where) && where.y < muteSoloStrip_.bottom) {
        const int32_t position = tabAtPoint(where);
        if (position < 0 || !core_)
            return kMouseEventHandled;
        // Tests a single bit, so the second press of a double click toggles again instead of
        // starting a rename.
        if (buttons & kLButton) {
            int32_t kind = 0, index = 0, mute = 0, solo = 0;
            soloMuteTarget(position, kind, index);
            core_->getSoloMute(kind, index, &mute, &solo);
            const CRect block = offsetBy(muteSoloRects_[size_t(position)], viewSize_);
            const double centre = (block.left + block.right) / 2.0;
            // The right half of the block toggles solo, the left half mute; -1 is passed for the
            // switch that was not clicked.
            if (where.x >= centre)
                core_->setSoloMute(kind, index, -1, solo ? 0 : 1);
            else
                core_->setSoloMute(kind, index, mute ? 0 : 1, -1);
        } else if (buttons & kRButton) {
            // This call names no tab, so it does not matter which one was clicked.
            core_->clearSoloMute();
        }
        if (CFrame* frame = getFrame())
            frame->notify(this, Notify::SoloMuteChanged);
        return kMouseEventHandled;
    }
    // An exact match: a double click with any further button or modifier bit set goes on to the
    // base.
    if (buttons == (kLButton | kDoubleClick)) {
        const int32_t position = tabAtPoint(where);
        if (position >= 0 && oscillatorOf(position))
            startRename(position);
        return kMouseEventHandled;
    }
    return CDynamicTabViewTabBar::onMouseDown(where, buttons);
}

COscillator* COscTabBarWithMuteControlls::oscillatorOf(int32_t position) const
{
    const CDynamicTabView::TabEntry* tab = listedTab(position);
    // The module type check is what makes the cast below valid; tabs without a module or with
    // another type give null.
    if (!tab || !tab->module || tab->module->getModuleType() != kModuleOscillator)
        return nullptr;
    return static_cast<COscillator*>(tab->module);
}

void COscTabBarWithMuteControlls::startRename(int32_t position)
{
    CFrame* frame = getFrame();
    COscillator* oscillator = oscillatorOf(position);
    if (!frame || !oscillator || !core_ || size_t(position) >= tabRects_.size())
        return;
    // Remembers the oscillator rather than the tab position, so reordering the tabs during an edit
    // does not redirect the name.
    renameIndex_ = oscillator->getIndex();
    CRect rect = offsetBy(tabRects_[size_t(position)], viewSize_);
    // The field becomes a child of the frame, not of the bar, and needs frame coordinates.
    convertRectToAncestor(nullptr, this, rect);
    rect.top -= 6;
    rect.bottom += 6;
    if (!renameField_->getParentView()) {
        // Adds a reference for the frame, next to the one the bar keeps for reusing the field.
        renameField_->remember();
        frame->addView(renameField_);
    }
    renameField_->setViewSize(rect);
    renameField_->setMouseableArea(rect);
    if (renameIndex_ >= 0 && renameIndex_ < 8)
        renameField_->setText(core_->getPresetHolder()->oscName[renameIndex_].c_str());
    renameField_->setCommitCallback([this](const char* text, Merra_TextEdit*) { commitRename(text); });
    // The double click starts the edit, which takes the focus.
    CPoint centre((rect.left + rect.right) / 2.0, (rect.top + rect.bottom) / 2.0);
    renameField_->onMouseDown(centre, kLButton | kDoubleClick);
}

void COscTabBarWithMuteControlls::commitRename(const char* text)
{
    // renameIndex_ is not reset after a commit, so a repeated commit writes to the same oscillator
    // until another rename starts.
    if (!core_ || renameIndex_ < 0)
        return;
    CQuorvelPreset* preset = core_->getPresetHolder();
    preset->setOscName(renameIndex_, text ? text : "");
    preset->formatOscLabel(renameIndex_);
    if (CFrame* frame = getFrame())
        frame->notify(this, Notify::OSCNameChanged);
}

CMouseEventResult COscTabBarWithMuteControlls::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // Starts the fade only on the first move after entering; otherwise every move would restart
    // it. With a solo or mute set the buttons are already fully visible.
    if (!hovering_ && !anySoloMute_)
        fadeIn_.start();
    hovering_ = true;
    setDirty(true);
    return CDynamicTabViewTabBar::onMouseMoved(where, buttons);
}

CMouseEventResult COscTabBarWithMuteControlls::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // Without a preceding hover there is nothing to fade out, so a stray exit leaves the timers
    // alone.
    if (hovering_) {
        fadeOut_.start();
        setDirty(true);
    }
    hovering_ = false;
    return kMouseEventHandled;
}

bool COscTabBarWithMuteControlls::removed(CView* parent)
{
    if (renameField_) {
        if (renameField_->getParentView())
            static_cast<CViewContainer*>(renameField_->getParentView())->removeView(renameField_, false);
        renameField_->forget();
        renameField_ = nullptr;
    }
    // The tick uses the hand-over, so the timer is unregistered before the hand-over is replaced.
    unregisterTimer(this);
    levelHandOver_ = std::make_unique<GuiHandOver>();
    // A dropped call can no longer clear this flag; left set, it would block every later post from
    // onTimer.
    levelsPending_ = false;
    return CDynamicTabViewTabBar::removed(parent);
}

void COscTabBarWithMuteControlls::onTimer(int32_t elapsedMs)
{
    CDynamicTabViewTabBar::onTimer(elapsedMs);
    // Read before the meters: a voice that starts after this read ends the rest below.
    const uint32_t soundStarts = Core::getSoundStartCount();
    // Silent or steady meters wake nobody: only a change is handed to the GUI thread.
    if (!metersMoved()) {
        // Meters at zero with no voice stay there until one starts; a pending hover goes on.
        if (metersAtZero() && !isHoverActive() && core_ && core_->getActiveVoiceCount() == 0)
            restUntilSoundStarts(soundStarts);
        return;
    }
    // The exchange lets just one call wait at a time, however many ticks find movement before the
    // GUI thread runs it.
    if (!levelsPending_.exchange(true))
        levelHandOver_->post([this] {
            // Cleared before the meters are read, so a change that arrives during the update can
            // post another call.
            levelsPending_ = false;
            updateLevels();
        });
}

bool COscTabBarWithMuteControlls::metersMoved()
{
    if (!core_)
        return false;
    bool moved = false;
    // Runs through every channel even after a move is found, because each stored level must be
    // current for the next tick's comparison.
    for (int32_t channel = 0; channel <= kDrumMeterChannel; ++channel) {
        float left = 0.0f, right = 0.0f;
        core_->getMeterLevels(channel, &left, &right);
        // A NaN never equals itself: it counts as a move, as the GUI side clamps it.
        moved = moved || !(left == polledLevels_[channel][0]) || !(right == polledLevels_[channel][1]);
        polledLevels_[channel][0] = left;
        polledLevels_[channel][1] = right;
    }
    return moved;
}

bool COscTabBarWithMuteControlls::metersAtZero() const
{
    // Compares with exact zero, so a meter still decaying, or a NaN, keeps the timer from resting.
    for (const auto& level : polledLevels_)
        if (level[0] != 0.0f || level[1] != 0.0f)
            return false;
    return true;
}

void COscTabBarWithMuteControlls::updateLevels()
{
    if (!owner_ || !core_)
        return;
    bool changed = false;
    {
        // Held only while the order is read; the block ends before the repaint is requested.
        CDynamicTabView::OrderLock reading(owner_);
        const std::vector<CDynamicTabView::TabEntry*>& order = owner_->getOrder();
        for (size_t i = 0; i < order.size() && i < size_t(kMaxTabs); ++i) {
            int32_t channel = 0;
            if (COscillator* oscillator = oscillatorOf(int32_t(i)))
                channel = oscillator->getIndex();
            else if (order[i]->flags & kDrumTabFlag)
                channel = kDrumMeterChannel;
            float left = 0.0f, right = 0.0f;
            core_->getMeterLevels(channel, &left, &right);
            // The finite check comes first because clamp would pass a NaN through, and a stored
            // NaN would count as changed every time. Infinity becomes 0, while 1.4 becomes 1.
            left = std::clamp(std::isfinite(left) ? left : 0.0f, 0.0f, 1.0f);
            right = std::clamp(std::isfinite(right) ? right : 0.0f, 0.0f, 1.0f);
            changed = changed || left != levels_[i][0] || right != levels_[i][1];
            levels_[i][0] = left;
            levels_[i][1] = right;
        }
    }
    // Unchanged levels (a silent output) need no paint.
    if (changed)
        setDirty(true);
}

float COscTabBarWithMuteControlls::getLevel(int32_t tab, int32_t channel) const
{
    // Channel 0 is left and 1 is right; anything out of range reads as silence.
    if (tab < 0 || tab >= kMaxTabs || channel < 0 || channel > 1)
        return 0.0f;
    return levels_[tab][channel];
}

void COscTabBarWithMuteControlls::refreshAnySoloMute()
{
    // Rebuilt from scratch each time, so the flag also falls back to false when the last solo or
    // mute is released.
    anySoloMute_ = false;
    if (!owner_ || !core_)
        return;
    const std::vector<CDynamicTabView::TabEntry*>& order = owner_->getOrder();
    for (size_t i = 0; i < order.size(); ++i) {
        int32_t mute = 0, solo = 0;
        if (COscillator* oscillator = oscillatorOf(int32_t(i)))
            core_->getSoloMute(kOscillatorKind, oscillator->getIndex(), &mute, &solo);
        else if (order[i]->flags & kDrumTabFlag)
            core_->getSoloMute(kDrumKind, -1, &mute, &solo);
        if (mute || solo)
            anySoloMute_ = true;
    }
}

CMessageResult COscTabBarWithMuteControlls::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::SoloMuteChanged) {
        refreshAnySoloMute();
        setDirty(true);
    } else if (message == Notify::OSCNameChanged) {
        if (owner_)
            owner_->setDirty(true);
        // A repaint is enough for a new name, since drawTab fetches an oscillator's label afresh
        // each time.
        setDirty(true);
    }
    return CDynamicTabViewTabBar::notify(sender, message);
}

}  // namespace Merra
