/*
 * Draws the rows of the FM and AM shape menus, with the item's tag deciding what a row shows. Tags
 * below kFirstOscillatorTag get a stored icon or the editor's custom shape icon; higher ones get a
 * picture made during the draw, where readOscillatorWave fills wave_ and drawLiveWave has the
 * renderer trace it. All live rows share that one buffer and renderer, so each must be read and
 * drawn before the next. The caption comes from the record table, or from the item itself when its
 * tag is negative.
 */
#include "source/editor/osc/CAMFMShapeHandler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CORE/Lock.h"
#include "CORE/VectorOps.h"
#include "Controls/Merra_CMenuItem.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CWaveRenderer.h"
#include "source/editor/widgets/ShapeIconMenuHandlers.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CTableManipulator.h"
#include "source/files/CMultiSample.h"
#include "source/skin/CBitmapCache.h"

namespace Merra {

namespace {

constexpr int32_t kBlankIconElement = 16;  // "context_icon_blank"
constexpr float kIconScale = 0.75f;
constexpr int32_t kCaptionRoom = 100;
constexpr double kCaptionGap = 10.0;
constexpr double kCaptionSize = 14.0;
constexpr double kSmallestCaptionSize = 9.0;
constexpr uint8_t kWaveAlpha = 200;
constexpr float kWaveLineWidth = 2.0f;
constexpr int32_t kSampleKey = 60;

struct RecordText {
    const char* image;
    const char* caption;
};
// Indexed by tag, so the order is fixed: 0 to 8 have an icon file, 9 to 11 take theirs from the
// editor while drawing, and 12 to 19 are the oscillators with a live picture.
const RecordText kRecordTexts[CAMFMShapeHandler::kNumRecords] = {
    {"editor/shape_icons/ctx.icon.sine.png", "SINE"},
    {"editor/shape_icons/ctx.icon.triangle.png", "TRIANGLE"},
    {"editor/shape_icons/ctx.icon.ramp_up.png", "RAMP UP"},
    {"editor/shape_icons/ctx.icon.ramp_down.png", "RAMP DOWN"},
    {"editor/shape_icons/ctx.icon.square.png", "SQUARE"},
    {"editor/shape_icons/ctx.icon.random_sqr.png", "NOISE STEPPY"},
    {"editor/shape_icons/ctx.icon.random_tri.png", "NOISE SMOOTH"},
    {"editor/shape_icons/ctx.icon.sine_abs_double.png", "ABS SINE"},
    {"editor/shape_icons/ctx.icon.square_trapeze.png", "TRAPEZE"},
    {nullptr, "CUSTOM LFO 1"},
    {nullptr, "CUSTOM LFO 2"},
    {nullptr, "CUSTOM LFO 3"},
    {nullptr, "OSC1 FM"},
    {nullptr, "OSC2 FM"},
    {nullptr, "OSC3 FM"},
    {nullptr, "OSC4 FM"},
    {nullptr, "OSC5 FM"},
    {nullptr, "OSC6 FM"},
    {nullptr, "OSC7 FM"},
    {nullptr, "OSC8 FM"},
};
constexpr int32_t kFirstCustomTag = 9;

// Moves a coordinate to the middle of its pixel: 10.0 and 10.7 both become 10.5.
double snap(double x) { return std::floor(x) + 0.5; }

// Null when the menu is missing, has no frame, or its frame belongs to another kind of editor;
// callers have to check.
CQuorvelEditor* editorOf(CCustomOptionMenu* menu)
{
    CFrame* frame = menu ? menu->getFrame() : nullptr;
    return frame ? dynamic_cast<CQuorvelEditor*>(frame->getEditor()) : nullptr;
}

}  // namespace

CAMFMShapeHandler::CAMFMShapeHandler(CQuorvel* core)
    : core_(core), renderer_(std::make_unique<CWaveRenderer>(kInitialWaveWidth, CWaveRenderer::kOutline))
{
    blank_ = getSkinFile()->getElementBitmap(kBlankIconElement);
    for (int32_t tag = 0; tag < kNumRecords; ++tag) {
        const RecordText& text = kRecordTexts[tag];
        records_[tag] = {text.image ? getCachedBitmap(text.image) : nullptr, text.caption, tag};
    }
    // The renderer is given the buffer once, here. Later pictures overwrite wave_ in place, which
    // is why drawLiveWave has to mark the content as changed.
    renderer_->setSampleData(wave_, kWaveSamples);
}

CAMFMShapeHandler::~CAMFMShapeHandler() = default;

// A tag outside the table yields record 0 instead of reading past the array, so the reference is
// valid for negative tags too.
const CAMFMShapeHandler::record_t& CAMFMShapeHandler::getRecord(int32_t tag) const
{
    return records_[tag >= 0 && tag < kNumRecords ? tag : 0];
}

void CAMFMShapeHandler::drawBackground(CDrawContext* context, const CRect& rect, CCustomOptionMenu* /*menu*/)
{
    ContextHanlder::drawShapeMenuGround(context, rect);
}

bool CAMFMShapeHandler::measureItem(CMenuItem* item, int32_t* width, int32_t* height, CCustomOptionMenu* /*menu*/)
{
    if (item && item->isSeparator()) {
        if (width)
            *width = 10;
        if (height)
            *height = 5;
        return false;
    }
    // Every normal row is measured by the sine icon so that all have one size. An icon of 32 x 32
    // gives a width of 24 + 100 = 124 and a height of 24; without the icon only the caption room
    // is left.
    const CBitmap* sine = records_[0].image;
    const double w = sine ? sine->getWidth() : 0.0;
    const double h = sine ? sine->getHeight() : 0.0;
    if (width)
        *width = int32_t(kIconScale * w) + kCaptionRoom;
    if (height)
        *height = int32_t(kIconScale * h);
    return false;
}

// Takes the wave from one of three places: the newest voice's table row, the editor's display copy
// when no voice sounds, or the sample in the first stack slot when generatorMode is not 0. False
// means there is no oscillator or no display copy, and the caller then draws no picture.
bool CAMFMShapeHandler::readOscillatorWave(int32_t index, CCustomOptionMenu* menu)
{
    COscillator* source = core_ ? core_->getOscillator(index) : nullptr;
    if (!source)
        return false;
    // Clears what the previous row left behind. A sample that is missing or ends early relies on
    // this, as the rest of its wave stays at zero.
    std::fill(std::begin(wave_), std::end(wave_), 0.0f);
    const int32_t voice = source->getNewestVoiceOrNone();
    if (source->generatorMode == 0) {
        if (voice >= 0 && voice < CTableManipulator::kRows) {
            CTableManipulator& rows = source->manipulator;
            // A row marked dirty has to be rendered before it is read, or the picture would show
            // the wave from before the last change.
            if (rows.isRowDirty(voice))
                rows.renderRow(voice);
            rows.getBandLimitedWave(voice, 1.0, wave_, false, false);
        } else {
            // No voice sounds: the editor's display copy shows what a new note would play.
            CQuorvelEditor* editor = editorOf(menu);
            CTableManipulator* display = editor ? editor->getTableManipulator(index) : nullptr;
            if (!display)
                return false;
            if (display->isRowDirty(0))
                display->renderRow(0);
            display->getBandLimitedWave(0, 1.0, wave_, true, false);
        }
    } else {
        // Held while the slot, its zone and the frames are read, so the sample is used under the
        // oscillator's own lock until the copy is done.
        Core::Threads::ScopedLock guard(&source->lock);
        CMultiSample* sample = source->stackSlots[0];
        const sample_zone_t* zone = sample ? sample->getZone(kSampleKey, 1.0f, 0.0f) : nullptr;
        if (zone && zone->numFrames > 0 && (zone->left || zone->left16)) {
            // The picture starts at the voice's playing position; a negative position counts as
            // the sample's beginning.
            const int64_t start = std::max<int64_t>(0, source->getSampleLayerPosition(voice, 0));
            for (int32_t i = 0; i < kWaveSamples; ++i) {
                const int64_t frame = start + i;
                if (frame >= int64_t(zone->numFrames))
                    break;
                // Float data is preferred; 16-bit data is scaled to float so that both kinds reach
                // the normalising step in the same form.
                wave_[i] = zone->left ? zone->left[frame] : float(zone->left16[frame]) * CWaveRenderer::kShortScale;
            }
        }
    }
    // Works in place and brings quiet and loud sources to a comparable height in the small
    // picture.
    Core::vec_normalize(wave_, wave_, kWaveSamples, true, nullptr);
    return true;
}

void CAMFMShapeHandler::drawLiveWave(CDrawContext* context, const CRect& imageArea)
{
    // Two pixels wider on each side and two lower at top and bottom than the icon area: 24 x 24
    // becomes 28 x 20.
    const CRect area(imageArea.left - 2, imageArea.top + 2, imageArea.right + 2, imageArea.bottom - 2);
    renderer_->setWidth(int32_t(area.getWidth()));
    // The new samples sit at the same address as the old ones, so the change must be announced
    // before the peaks are built, and the peaks must exist before the draw.
    renderer_->markContentChanged();
    renderer_->buildPeaks();
    renderer_->outlineWidth = kWaveLineWidth;
    CColor colour = kColorWhite;
    colour.alpha = kWaveAlpha;
    renderer_->colour = colour;
    renderer_->draw(context, area);
}

void CAMFMShapeHandler::drawItem(CDrawContext* context, const CRect& rect, CMenuItem* item, int32_t state,
                                 CCustomOptionMenu* menu)
{
    if (!context || !item)
        return;
    if (item->isSeparator()) {
        getDefaultMenuItemHandler()->drawItem(context, rect, item, state, menu);
        return;
    }
    const int32_t tag = item->getTag();
    const record_t& record = getRecord(tag);
    const CRect row(snap(rect.left), snap(rect.top), snap(rect.right), snap(rect.bottom));
    // A square as wide as the row is high, so stretched icons of any size line up and the captions
    // start at the same x.
    const CRect imageArea(row.left, row.top, row.left + row.getHeight(), row.bottom);

    const float alpha = context->getGlobalAlpha();
    const bool disabled = !item->isEnabled();
    // Halves the alpha already in force rather than setting a fixed one; the old value is put back
    // at the end, as later rows use the same context.
    if (disabled)
        context->setGlobalAlpha(alpha * 0.5f);

    if (tag >= 0 && tag < kFirstOscillatorTag) {
        CBitmap* image = record.image;
        // Custom icons use the odd numbers: tags 9, 10 and 11 ask the editor for icons 1, 3 and 5.
        if (!image && tag >= kFirstCustomTag)
            if (CQuorvelEditor* editor = editorOf(menu))
                image = editor->getCustomShapeIcon(2 * (tag - kFirstCustomTag) + 1);
        if (image && image->getWidth() > 0 && image->getHeight() > 0)
            image->drawStretched(context, CRect(0, 0, image->getWidth(), image->getHeight()), imageArea, 255);
    } else if (tag >= kFirstOscillatorTag && blank_) {
        // The wave is read before the blank ground is drawn, so an oscillator with nothing to show
        // leaves the image area empty.
        if (readOscillatorWave(tag - kFirstOscillatorTag, menu)) {
            blank_->drawStretched(context, CRect(0, 0, blank_->getWidth(), blank_->getHeight()), imageArea, 255);
            drawLiveWave(context, imageArea);
        }
    }

    // Both tints are translucent and lie over the icon but under the caption. A hovered row that
    // is also the current one gets both.
    if (state & kHovered) {
        context->setFillColor(CColor(255, 255, 255, 100));
        context->drawRect(row, kDrawFilled);
    }
    if (menu && menu->getCurrent() == item) {
        context->setFillColor(CColor(0, 255, 0, 60));
        context->drawRect(row, kDrawFilled);
    }

    const char* caption = tag < 0 ? item->getTitleText() : record.caption;
    const CRect captionRect(imageArea.right + kCaptionGap, row.top, row.right, row.bottom);
    context->setFont(&standardFont, kCaptionSize, 0);
    // A caption wider than the row's room is set smaller rather than cut.
    const double textWidth = context->getStringWidth(caption ? caption : "");
    // With 80 of room, a text 100 wide is set at 14 * 80 / 100 = 11.2. One 160 wide would need 7
    // and stops at the minimum of 9, so it can still be wider than its room.
    if (textWidth > captionRect.getWidth() && textWidth > 0)
        context->setFont(&standardFont, std::max(kSmallestCaptionSize, kCaptionSize * captionRect.getWidth() / textWidth), 0);
    context->setFontColor(kColorWhite);
    context->drawString(caption ? caption : "", captionRect, true, kLeftText);

    if (disabled)
        context->setGlobalAlpha(alpha);
}

}  // namespace Merra
