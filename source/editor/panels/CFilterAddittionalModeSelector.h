#pragma once

#include <cstdint>
#include <string>

#include "Controls/Merra_CustomOptionMenu.h"

class CQuorvel;

namespace Ostra {
class IPluginParameter;
}

// The small menu beside a filter's drive dial that names what the additional value does for the
// current type ("BAND", "POLARITY", "VOWEL", "DRIVE") and, for the types that offer the choice,
// chooses the filter's additional mode: drive, oversampled drive or comb. The mode is a word of
// the filter (or of the master filter) in the core, not a host parameter: a choice records no
// host edit and no undo step. It rebuilds itself whenever the type parameter changes. GUI thread.
class CFilterAddittionalModeSelector : public Merra::CCustomOptionMenu, public CControlListener {
public:
    static constexpr int32_t kMasterFilter = -1;

    CFilterAddittionalModeSelector(const Merra::CRect& size, Merra::CFrame* frame, Ostra::IPluginParameter* typeParameter);
    ~CFilterAddittionalModeSelector() override;

    // The filter 0..3, or kMasterFilter.
    void setCore(CQuorvel* core) { core_ = core; }
    void setFilterIndex(int32_t index) { filterIndex_ = index; }

    void draw(Merra::CDrawContext* context) override;
    bool removed(Merra::CView* parent) override;
    bool attached(Merra::CView* parent) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    void valueChanged(Merra::CControl* control) override;
    using Merra::CCustomOptionMenu::valueChanged;
    void rebuildForType(int32_t type);

    const char* getText() const { return displayText_.c_str(); }
    int32_t getKind() const { return kind_; }
    int32_t getCurrentMode() const { return currentMode_; }
    int32_t getFilterIndex() const { return filterIndex_; }

private:
    CQuorvel* core_ = nullptr;
    int32_t filterIndex_ = 0;
    int32_t kind_ = 0;
    Ostra::IPluginParameter* typeParameter_;
    std::string displayText_;
    int32_t currentMode_ = 0;
};
