#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CTimerObject.h"
#include "source/engine/ReadoutReaders.h"

class CQuorvel;

namespace Merra {

class GuiHandOver;

// The voicing page's voice limit: a menu that sets how many voices the oscillator may sound and
// which key a single voice follows, showing "sounding/limit" ("3/16", "0/1L", "1/1H"). The
// text follows the voice dispatcher every 25 ms on the GUI timer thread; the menu is used on
// the GUI thread.
class COscVoiceLimitControl : public CCustomOptionMenu, public CControlListener, public CTimerObject {
public:
    static constexpr int32_t kLowestTag = 1000;
    static constexpr int32_t kHighestTag = 2000;
    static constexpr int32_t kEntries = 17;
    static constexpr int32_t kIntervalMs = 25;
    // Room for "%i/%i" of two counts.
    static constexpr size_t kTextSize = 32;

    struct entry_t {
        const char* title;
        int32_t tag;
    };
    static const entry_t kLimits[kEntries];

    // Fills the entries and starts the tick.
    COscVoiceLimitControl(const CRect& rect, CFrame* frame, CQuorvel* core, int32_t oscillator);
    ~COscVoiceLimitControl() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    void valueChanged(CControl* control) override;
    void onTimer(int32_t elapsedMs) override;

    // Composes the text from the dispatcher and the oscillator's voices and publishes it; true
    // when it changed. counted (when given) tells whether the voices could be counted at all;
    // soundStarts (when given) the sound starts counted by then. Any thread.
    bool updateVoiceCountText(bool* counted = nullptr, uint32_t* soundStarts = nullptr);
    // A copy of the text shown now; any thread.
    void getStatusText(char (&text)[kTextSize]) const;

private:
    // The oscillator's sounding voices as the render published them at its last block's end;
    // before the first block counted under the processing lock, only tried (false when busy).
    bool readActiveVoices(int32_t& active, uint32_t* soundStarts) const;
    // The active voices the text was made from; -1 before the first text.
    int32_t shownActiveCount() const;

    CQuorvel* core_;
    int32_t oscillator_;
    ReadoutReader voicesReader_;
    // Written by the tick and the GUI thread, read by draw: only copied under the lock.
    mutable std::mutex textLock_;
    char text_[kTextSize] = {};
    // Active voices, maximum and mono flag of text_; under textLock_.
    int32_t textCounts_[3] = {-1, -1, -1};
    std::unique_ptr<GuiHandOver> handOver_;
    std::atomic<bool> redrawPosted_{false};
};

}  // namespace Merra
