#pragma once

// The INFO tab's views of the current preset: the grid of the 42 fixed tags, and the text edits
// of its comment and artist.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CView.h"

class CQuorvel;

namespace Merra {

class CTagView : public CView {
public:
    static constexpr int32_t kColumns = 3;
    static constexpr int32_t kRows = 14;

    struct tag_entry_t {
        const char* name;
        bool selected = false;
    };
    struct callbacks_t {
        std::function<void(CTagView* view, int32_t column, int32_t row, bool selected)> onTagClicked;
        std::function<void(CTagView* view)> onPresetChanged;
    };

    // The names as written into and matched in preset tag lists, by column then row.
    static const char* tagName(int32_t column, int32_t row);

    CTagView(const char* prefix, CFrame* frame, CQuorvel* core);

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;

    void setCallbacks(callbacks_t callbacks) { callbacks_ = std::move(callbacks); }
    // Appends the selected names, column 0 to 2, each top to bottom.
    void getSelectedTags(std::vector<std::string>& tags) const;
    void clearSelection();
    bool isSelected(int32_t column, int32_t row) const { return columns_[column][size_t(row)].selected; }

    float columnWidth() const;
    float rowHeight() const;
    // The cell's rectangle as drawing and the mouse see it.
    CRect cellRect(int32_t column, int32_t row) const;

private:
    CRect inner_;
    CQuorvel* core_;
    CColor textColour_{255, 255, 255, 255};
    float textSize_ = 12.0f;
    int32_t textFace_ = 0;
    CColor selectedColour_{255, 255, 255, 255};
    std::vector<tag_entry_t> columns_[kColumns];
    callbacks_t callbacks_;
    int32_t cornerRadius_ = 0;
};

// A text edit bound to the current preset's comment (kind 0) or artist (kind 1); any other
// kind shows nothing and writes nothing. A double click edits, Return or Tab commit.
class CCommentView : public Merra_TextEdit, public CControlListener {
public:
    static constexpr int32_t kComment = 0;
    static constexpr int32_t kArtist = 1;

    CCommentView(const char* prefix, CFrame* frame, CQuorvel* core, int32_t kind);

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void valueChanged(CControl* control) override;

private:
    // The preset's own text of this kind.
    std::string presetText() const;

    int32_t kind_;
    CQuorvel* core_;
};

}  // namespace Merra
