/*
 * Turns three toggle buttons into edits of one oscillator's table processor and mirrors its
 * switches back onto them. setOscillator picks the oscillator and pushes its state to the buttons;
 * a click comes back through valueChanged, which writes the matching switch and then invalidates
 * the rows and tables computed from the old setting. Both directions go through oscIndex_, so the
 * buttons must be refreshed whenever the oscillator changes. Missing cores, oscillators and
 * processors are tolerated: the buttons show off and clicks change nothing.
 */
#include "source/editor/resampler/CControlOverlay.h"

#include "CORE/Lock.h"
#include "Controls/Merra_ActionButton.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

CControlOverlay::CControlOverlay(const CRect& size, CViewContainer* parent, CQuorvel* core)
    : CViewContainer(size, parent ? (dynamic_cast<CFrame*>(parent) ? static_cast<CFrame*>(parent) : parent->getFrame()) : nullptr, nullptr), core_(core)
{
    CSkinFile* skin = getSkinFile();
    const CSkinFile::freeform_layout_t& layout = skin->freeformLayout;
    if (CLabelLayer* labels = createLabelLayer(layout.controller_labels, CRect(0, 0, size.getWidth(), size.getHeight())))
        addView(labels);
    setTransparency(true);
    const auto makeButton = [this](const CSkinFile::bitmap_item_t& item) {
        Merra_ActionButton* button = createActionButton(item, nullptr, nullptr);
        button->setMode(Merra_ActionButton::kToggle);
        button->setListener(this);
        addView(button);
        return button;
    };
    normalizeButton_ = makeButton(layout.btn_normalize);
    reverseButton_ = makeButton(layout.btn_reverse);
    resampleButton_ = makeButton(layout.btn_resample);
    setOscillator(0);
}

void CControlOverlay::setOscillator(int32_t index)
{
    // An index outside 0..7 selects oscillator 0 instead of the nearest valid one: 9 gives 0, not
    // 7.
    oscIndex_ = index >= 0 && index < 8 ? index : 0;
    COscillator* oscillator = core_ ? core_->getOscillator(oscIndex_) : nullptr;
    const CWaveTableProcessor* processor = oscillator ? oscillator->tableProcessor.get() : nullptr;
    const auto show = [](Merra_ActionButton* button, bool on) {
        if (!button)
            return;
        button->setValue(on ? 1.0f : 0.0f);
        button->setDirty(true);
    };
    show(normalizeButton_, processor && processor->normalize != 0);
    show(reverseButton_, processor && processor->reverse != 0);
    show(resampleButton_, processor && processor->spectralView != 0);
}

void CControlOverlay::setVisible(bool visible) { setVisibleRecursive(visible, false); }

void CControlOverlay::valueChanged(CControl* control)
{
    // Other controls are turned away here, so the last else branch below can take the control to
    // be the resample button without testing it.
    if (!control || !core_ || (control != normalizeButton_ && control != reverseButton_ && control != resampleButton_))
        return;
    COscillator* oscillator = core_->getOscillator(oscIndex_);
    CWaveTableProcessor* processor = oscillator ? oscillator->tableProcessor.get() : nullptr;
    if (!processor)
        return;
    const bool on = control->getValue() > 0.5f;
    // The view's set-up is planned before the locks below, which the render waits for.
    if (on && control != normalizeButton_ && control != reverseButton_)
        processor->prepareSpectralView();
    {
        // The render and the engine's table worker read the switches and the cache keys: both
        // change between two blocks and between two of the worker's steps.
        Core::Threads::ScopedLock engine(core_->getProcessingLock());
        // The worker's lock is taken inside the processing lock, the same order as in the sample
        // view's onDrop; taking them the other way round elsewhere could deadlock.
        CModuleDispatcher* dispatcher = core_->getDispatcher();
        Core::Threads::ScopedLock worker(dispatcher ? dispatcher->getWorkerLock() : nullptr);
        if (control == normalizeButton_)
            processor->setNormalize(on);
        else if (control == reverseButton_)
            processor->setReverse(on);
        else
            processor->setSpectralView(on);
        oscillator->manipulator.invalidateAllRows();
        oscillator->invalidateTables();
    }
    // Reversing swaps the buffer that the sample view draws, so that view has to fetch its source
    // again. The notice goes out after the block above has released both locks.
    if (control == reverseButton_)
        notifyFrame(this, Notify::OscSampleChanged);
}

}  // namespace Merra
