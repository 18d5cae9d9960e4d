#pragma once

#include <string>

#include "source/editor/widgets/CCustomOptionMenuModable.h"

namespace Merra {

// A list field of the unison page ("VCS: 7", "OCTS: 2"): the current entry after a prefix, and
// the entry a modulation selects in the skin's modulation colour.
class UnisonoTextEdit : public CCustomOptionMenuModable {
public:
    using CCustomOptionMenuModable::CCustomOptionMenuModable;
    ~UnisonoTextEdit() override = default;

    void draw(CDrawContext* context) override;
    // Colour changes while drawing do not ask for another paint.
    void setDirty(bool dirty = true) override;

    void setPrefix(const char* prefix) { prefix_ = prefix ? prefix : ""; }
    const std::string& getPrefix() const { return prefix_; }
    // What the last drawing showed, and whether in the modulation colour.
    const std::string& getShownText() const { return shown_; }
    bool shownModulated() const { return shownModulated_; }

private:
    std::string prefix_;
    std::string shown_;
    bool shownModulated_ = false;
    bool drawing_ = false;
};

}  // namespace Merra
