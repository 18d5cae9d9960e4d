/*
 * Shows the current preset's tags, comment and artist and writes the user's changes back to it.
 * Both views fetch the preset from the core at each use, so they hold no pointer that a preset
 * change could outdate. A PresetChanged notification pulls the preset's texts into the views; a
 * click in the grid or a committed edit pushes them back. The grid's selection flags are its
 * working state: drawing reads them, a click flips one and rebuilds the "|"-separated tag list
 * from them. Callbacks set on the grid take the place of its own preset reading and writing.
 */
#include "source/content/browser/CInfoViews.h"

#include <cmath>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CQuorvelPreset.h"

namespace Merra {

namespace {

// Rows come first here, while tagName() and the selection go by column first. The texts are stored
// in presets and matched exactly, so a changed spelling turns the tag in existing presets into an
// unknown piece.
const char* const kTagTable[CTagView::kRows][CTagView::kColumns] = {
    {"House", "Arp/Sequence", "Bright/High"},
    {"EDM/Electro", "Lead", "Dark/Low"},
    {"Club/Hardstyle", "Bass", "Aggressive"},
    {"Dubstep/Complextro", "Plucked", "Soft/Thin"},
    {"Trance", "Real Inst.", "Wide/Fat"},
    {"Minimal/Techno", "Synth/Misc", "Simple/Raw"},
    {"HipHop/Trap", "Sound FX", "Complex"},
    {"Pop/Chart", "Wobble", "Analog/Warm"},
    {"Film/Game Music", "Chord/Stab", "Digital/Cold"},
    {"Classic Dance", "Drum", "Snappy/Short"},
    {"DnB/Garage/BrkBeat", "Organ/Bell", "Slow/Release"},
    {"Ambient/Chillout", "Pad", "Noise/LoFi"},
    {"World/Folk", "Voice", "Pulsating/Moving"},
    {"Industrial/Dark", "Loop/Granular", "Grainy/Cloudy"},
};

// What a text edit shows of a text; the rest of a longer one is kept on commit.
constexpr size_t kShownCharacters = 255;

const CColor kGridFrame(0, 0, 0, 80);
const CColor kGridFill(0, 0, 0, 20);
const CColor kTagShadow(0, 0, 0, 120);

CQuorvelPreset* presetOf(CQuorvel* core) { return core ? core->getPresetHolder() : nullptr; }

// The pieces of a "|"-separated list in order.
std::vector<std::string> splitTags(const char* list)
{
    // One piece exists from the start, so an empty list gives one empty piece, and "Lead||Pad"
    // gives "Lead", "" and "Pad"; the callers cope with empty pieces.
    std::vector<std::string> pieces(1);
    for (const char* c = list; *c; ++c) {
        if (*c == '|')
            pieces.emplace_back();
        else
            pieces.back() += *c;
    }
    return pieces;
}

}  // namespace

const char* CTagView::tagName(int32_t column, int32_t row)
{
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
        return nullptr;
    return kTagTable[row][column];
}

CTagView::CTagView(const char* prefix, CFrame* frame, CQuorvel* core)
    : CView(getSkinFile()->getRect(prefix, ".pos")), core_(core)
{
    setFrame(frame);
    inner_ = getViewSize();
    inner_.left += 1;
    inner_.top += 1;
    inner_.right -= 1;
    inner_.bottom -= 1;
    for (int32_t c = 0; c < kColumns; ++c)
        for (int32_t r = 0; r < kRows; ++r)
            columns_[c].push_back({kTagTable[r][c], false});
    CSkinFile* skin = getSkinFile();
    cornerRadius_ = skin->getInt(prefix, ".edge_radius");
    const CSkinFile::font_item_t font = skin->getFont(prefix, ".font");
    textColour_ = font.color;
    textSize_ = font.size;
    textFace_ = font.face;
    if (skin->hasKey(prefix, ".bg_color_selected"))
        selectedColour_ = skin->getColor(prefix, ".bg_color_selected");
}

// Taken from the full view width, border included, whereas rowHeight() uses the inner height: a
// view of 300 by 142 has columns of 100 and rows of (142 - 2) / 14 = 10.
float CTagView::columnWidth() const { return float(getViewSize().right - getViewSize().left) / 3.0f; }

float CTagView::rowHeight() const { return float(inner_.bottom - inner_.top) / float(kRows); }

CRect CTagView::cellRect(int32_t column, int32_t row) const
{
    const float w = columnWidth();
    const float h = rowHeight();
    const double left = getViewSize().left;
    // The rows start at a whole pixel: with the view's left at 10 and top at 20.6, and cells of
    // 100 by 10, column 1, row 2 spans 110 to 210 across and 40 to 50 down.
    const double top = std::trunc(getViewSize().top);
    return CRect(left + column * w, top + row * h, left + (column + 1) * w, top + (row + 1) * h);
}

void CTagView::draw(CDrawContext* context)
{
    context->setLineWidth(0.5);
    context->setFrameColor(kGridFrame);
    context->setFillColor(kGridFill);
    CRect outline = inner_;
    outline.left -= 1;
    outline.top -= 1;
    outline.right += 1;
    outline.bottom += 1;
    context->drawRect(outline, kDrawFilledAndStroked);

    const CRect saved = context->getClipRectLocal();
    CRect clip = inner_;
    clip.bound(saved);
    context->setClipRect(clip);
    for (int32_t c = 0; c < kColumns; ++c)
        for (int32_t r = 0; r < int32_t(columns_[c].size()); ++r) {
            const CRect cell = cellRect(c, r);
            if (cell.right <= inner_.left || cell.left >= inner_.right || cell.bottom <= inner_.top ||
                cell.top >= inner_.bottom)
                continue;
            context->setFont(&kFontOswald, textSize_, textFace_);
            const CRect text(cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1);
            const tag_entry_t& tag = columns_[c][size_t(r)];
            // The order matters: the fill covers the cell first, then comes a shadow half a pixel
            // down and right, and the plain text goes last on top.
            if (tag.selected) {
                context->setFillColor(selectedColour_);
                context->drawRoundRect(CRect(std::floor(text.left), std::floor(text.top), std::floor(text.right) - 1,
                                             std::floor(text.bottom) - 1),
                                       float(cornerRadius_), kDrawFilled);
                context->setFontColor(kTagShadow);
                context->drawString(tag.name, CRect(text.left + 0.5, text.top + 0.5, text.right + 0.5, text.bottom + 0.5),
                                    true, kCenterText);
            }
            context->setFontColor(textColour_);
            context->drawString(tag.name, text, true, kCenterText);
        }
    context->setClipRect(saved);
    setDirty(false);
}

CMouseEventResult CTagView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    int32_t column = int32_t(float(int32_t(where.x - getViewSize().left)) / columnWidth());
    // With columns of 100, a click at 300 on the right border gives column 3 and is taken as the
    // last column, since the array has no entry for it.
    column = std::min(std::max(column, 0), kColumns - 1);
    const float rowPosition = float(where.y - getViewSize().top) / rowHeight();
    // The cast cuts toward zero, so -0.4 would land in row 0; such a click is marked -1 and
    // changes nothing. A row past the last fails the test below as well.
    const int32_t row = rowPosition < 0.0f ? -1 : int32_t(rowPosition);
    if (row >= 0 && row < int32_t(columns_[column].size())) {
        tag_entry_t& tag = columns_[column][size_t(row)];
        tag.selected = !tag.selected;
        if (callbacks_.onTagClicked) {
            callbacks_.onTagClicked(this, column, row, tag.selected);
        } else if (CQuorvelPreset* preset = presetOf(core_)) {
            std::vector<std::string> selected;
            getSelectedTags(selected);
            // Pieces the grid does not know stay, after the grid's own.
            for (const std::string& piece : splitTags(preset->tagList)) {
                // Empty pieces count as known and so vanish. A grid name that is not selected also
                // stays out, which is how a second click removes a tag. With "Lead|Mine" stored
                // and Lead selected, a click on Bass writes "Lead|Bass|Mine".
                bool known = piece.empty();
                for (int32_t c = 0; c < kColumns && !known; ++c)
                    for (const tag_entry_t& entry : columns_[c])
                        known = known || piece == entry.name;
                if (!known)
                    selected.push_back(piece);
            }
            std::string list;
            for (const std::string& name : selected)
                list += (list.empty() ? "" : "|") + name;
            preset->setTagList(list.c_str());
        }
    }
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CTagView::onMouseMoved(CPoint&, const CButtonState&) { return kMouseEventHandled; }

void CTagView::getSelectedTags(std::vector<std::string>& tags) const
{
    for (const std::vector<tag_entry_t>& column : columns_)
        for (const tag_entry_t& tag : column)
            if (tag.selected)
                tags.emplace_back(tag.name);
}

// Changes the flags alone: neither the preset nor the dirty state is touched, so the caller has to
// ask for the redraw.
void CTagView::clearSelection()
{
    for (std::vector<tag_entry_t>& column : columns_)
        for (tag_entry_t& tag : column)
            tag.selected = false;
}

CMessageResult CTagView::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetChanged) {
        if (callbacks_.onPresetChanged) {
            callbacks_.onPresetChanged(this);
        } else if (CQuorvelPreset* preset = presetOf(core_)) {
            // The flags are rebuilt from the stored list; pieces the grid lacks select nothing and
            // stay in the preset. Without a preset the old selection remains.
            const std::vector<std::string> pieces = splitTags(preset->tagList);
            for (std::vector<tag_entry_t>& column : columns_) {
                for (tag_entry_t& tag : column)
                    tag.selected = false;
                for (const std::string& piece : pieces)
                    for (tag_entry_t& tag : column)
                        if (piece == tag.name) {
                            tag.selected = true;
                            break;
                        }
            }
        }
        if (isVisibleInHierarchy())
            setDirty(true);
    }
    return CView::notify(sender, message);
}

CCommentView::CCommentView(const char* prefix, CFrame* frame, CQuorvel* core, int32_t kind)
    : Merra_TextEdit(getSkinFile()->getRect(prefix, ".pos"), frame, 0, "", nullptr, 0, nullptr),
      kind_(kind),
      core_(core)
{
    setReadoutVisible(true);
    const CSkinFile::font_item_t font = getSkinFile()->getFont(prefix, ".font");
    setFont(&kFontOswald, font.size);
    setTextFace(font.face);
    setFontColor(font.color);
    // The view is its own listener, so a committed edit arrives in valueChanged().
    setListener(this);
}

// Empty for a missing preset or an unknown kind, which also empties the edit on a preset change.
std::string CCommentView::presetText() const
{
    const CQuorvelPreset* preset = presetOf(core_);
    if (preset == nullptr)
        return "";
    if (kind_ == kComment)
        return preset->comment;
    if (kind_ == kArtist)
        return preset->artist;
    return "";
}

CMessageResult CCommentView::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetChanged)
        setText(presetText().c_str());
    return CView::notify(sender, message);
}

void CCommentView::valueChanged(CControl*)
{
    CQuorvelPreset* preset = presetOf(core_);
    if (preset == nullptr || (kind_ != kComment && kind_ != kArtist))
        return;
    std::string text = getText();
    // The edit showed only the first characters: the rest of the stored text stays.
    const std::string stored = presetText();
    // With 300 stored characters and the shown 255 edited down to 10, the last 45 are appended and
    // 55 are written. The stored text has to be read before the setter replaces it.
    if (stored.size() > kShownCharacters)
        text += stored.substr(kShownCharacters);
    if (kind_ == kComment)
        preset->setComment(text.c_str());
    else
        preset->setArtist(text.c_str());
}

}  // namespace Merra
