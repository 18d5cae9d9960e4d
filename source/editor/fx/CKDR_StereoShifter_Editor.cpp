/*
 * Builds a stereo effect's editor with dials, a spectrum and a band layout that share one area,
 * and carries band levels from the effect to the spectrum. updateSpectrum() counts frames and,
 * when an interval has passed, stores the levels in atomics and raises a sequence number.
 * handOverSpectrum() runs on idle and before painting, and passes the levels on only if that
 * number has moved. The atomics allow the two sides to run on different threads.
 */
#include "source/editor/fx/CKDR_StereoShifter_Editor.h"

#include <algorithm>
#include <iterator>

#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CMono2StereoDisplay.h"
#include "source/editor/fx/CSpectrum.h"
#include "source/editor/fx/FXMixPair.h"
#include "source/fx/effects/CKDR_StereoShifter.h"

namespace {

// The overlap and order parameters also appear in kMono2StereoIds, so a dial and the band layout
// both edit them.
const Merra::FXDialRow kShifterDials[] = {
    {"fx.insertfx.klx_shifter.dial.split_freq", "fx.insertfx.klx_shifter.textbox.split_freq",
     CKDR_StereoShifter::kSplitFrequency},
    {"fx.insertfx.klx_shifter.dial.width", "fx.insertfx.klx_shifter.textbox.width", CKDR_StereoShifter::kMix},
    {"fx.insertfx.klx_shifter.dial.overlap", "fx.insertfx.klx_shifter.textbox.overlap", CKDR_StereoShifter::kOverlap},
    {"fx.insertfx.klx_shifter.dial.num_eq", "fx.insertfx.klx_shifter.textbox.num_eq", CKDR_StereoShifter::kOrder},
};

// The band layout's parameters by id, in the display's order.
const int32_t kMono2StereoIds[Merra::CMono2StereoDisplay::kNumParameters] = {
    CKDR_StereoShifter::kOrder,   CKDR_StereoShifter::kStartFrequency, CKDR_StereoShifter::kStartGain,
    CKDR_StereoShifter::kEndFrequency, CKDR_StereoShifter::kEndGain, CKDR_StereoShifter::kOverlap,
};

}  // namespace

CKDR_StereoShifter_Editor::CKDR_StereoShifter_Editor(CKDR_StereoShifter* effect)
    : CFXGenericEditor(effect), shifter_(effect)
{
    build();
}

void CKDR_StereoShifter_Editor::build()
{
    addLabelLayer("fx.insertfx.klx_shifter.labels");
    Merra::addFXDialRows(*this, kShifterDials, int32_t(std::size(kShifterDials)));

    const Merra::CRect area = Merra::getSkinFile()->getRect("fx.insertfx.klx_shifter.display.pos");
    Merra::CSpectrum::CInfo spectrumInfo;
    spectrumInfo.rect = area;
    // The cast is unchecked and relies on this CInfo building a CSpectrum; the same holds for the
    // band layout below.
    spectrum_ = static_cast<Merra::CSpectrum*>(spectrumInfo.build());
    addView(spectrum_);
    // A new display starts from the last levels, not from empty bars.
    handedSequence_ = sequence_.load(std::memory_order_acquire) - 1;

    Merra::CMono2StereoDisplay::CInfo layoutInfo;
    layoutInfo.rect = area;
    for (int32_t i = 0; i < Merra::CMono2StereoDisplay::kNumParameters; ++i)
        layoutInfo.parameters[size_t(i)] =
            shifter_ ? shifter_->getPropertyManager().findPropertyById(kMono2StereoIds[i]) : nullptr;
    mono2Stereo_ = static_cast<Merra::CMono2StereoDisplay*>(layoutInfo.build());
    addView(mono2Stereo_);

    addPresetBrowser();
}

void CKDR_StereoShifter_Editor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    build();
}

bool CKDR_StereoShifter_Editor::removeAll(bool withForget)
{
    // Cleared before the base removes the views: an idle message that arrives before the next
    // build() then finds no spectrum and returns early.
    spectrum_ = nullptr;
    mono2Stereo_ = nullptr;
    return CFXGenericEditor::removeAll(withForget);
}

bool CKDR_StereoShifter_Editor::attached(Merra::CView* parent)
{
    const bool result = CFXGenericEditor::attached(parent);
    // Read after the base call, because the frame is looked up through the parent the view has
    // just been attached to.
    inFrame_.store(getFrame() != nullptr, std::memory_order_release);
    return result;
}

bool CKDR_StereoShifter_Editor::removed(Merra::CView* parent)
{
    // Lowered before the base detaches the view, so the flag doesn't stay set during the removal.
    inFrame_.store(false, std::memory_order_release);
    return CFXGenericEditor::removed(parent);
}

void CKDR_StereoShifter_Editor::updateSpectrum(int32_t frames, float sampleRate)
{
    // At 48000 Hz the interval is 1200 frames. With blocks of 512 the countdown goes 688, 176,
    // -336, so the third block publishes and the count restarts at 1200.
    countdown_ -= frames;
    if (countdown_ > 0)
        return;
    // 25 ms of frames; what the block overshot is dropped.
    countdown_ = int32_t(25.0f * sampleRate * 0.001f);
    if (!shifter_)
        return;
    float values[kMaxSpectrumBands] = {};
    shifter_->getBandLevels(values, kMaxSpectrumBands);
    for (int32_t i = 0; i < kShownBands; ++i)
        levels_[i].store(values[i], std::memory_order_relaxed);
    // Raised after the levels are stored. The release order pairs with the acquire in
    // handOverSpectrum(), so a reader that sees the new number also sees levels at least that
    // recent.
    sequence_.fetch_add(1, std::memory_order_release);
}

float CKDR_StereoShifter_Editor::getSpectrumLevel(int32_t band) const
{
    // A band outside the shown range reads as 0 instead of indexing past the array.
    return band >= 0 && band < kShownBands ? levels_[band].load(std::memory_order_relaxed) : 0.0f;
}

void CKDR_StereoShifter_Editor::handOverSpectrum()
{
    const uint32_t sequence = sequence_.load(std::memory_order_acquire);
    if (!spectrum_ || sequence == handedSequence_)
        return;
    handedSequence_ = sequence;
    // Bands from kShownBands upwards stay 0, since the loop below fills only the shown ones while
    // setValues() is given the full count.
    std::fill(std::begin(handed_), std::end(handed_), 0.0f);
    for (int32_t i = 0; i < kShownBands; ++i)
        handed_[i] = levels_[i].load(std::memory_order_relaxed);
    spectrum_->setValues(handed_, kMaxSpectrumBands);
}

Merra::CMessageResult CKDR_StereoShifter_Editor::notify(Merra::CBaseObject* sender, const char* message)
{
    if (message == Notify::kOnEditorIdle)
        handOverSpectrum();
    return CFXGenericEditor::notify(sender, message);
}

void CKDR_StereoShifter_Editor::drawRect(Merra::CDrawContext* context, const Merra::CRect& updateRect)
{
    // Done before the base draws, so this paint can already use the newest levels. If idle has
    // handed them over, the call returns at once.
    handOverSpectrum();
    CFXGenericEditor::drawRect(context, updateRect);
}
