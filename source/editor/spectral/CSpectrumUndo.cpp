/*
 * Moves the filter gains between the views and the engine, and records edits of them as undo
 * steps. Reads go to the oscillator's manipulator; writes go to that and to the editor's display
 * copy under two locks, followed by a table refresh. An edit is bracketed by beginUndo and
 * endUndo, which snapshot the gains through readFilter, compare them and pack both lists into one
 * block. Undo and redo unpack that block and go through writeFilter, the same path a view's edit
 * takes.
 */
#include "source/editor/spectral/CSpectrumUndo.h"

#include <algorithm>
#include <cstring>
#include <boost/thread/mutex.hpp>

#include "CORE/Lock.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/DisplayReadouts.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CTableManipulator.h"
#include "source/presets/CUndoManager.h"

namespace Merra {

namespace spectral {

namespace {

// Gives null for a null core or an index outside 0..7, which the callers below treat as having no
// oscillator.
COscillator* oscillatorOf(CQuorvel* core, int32_t oscillator)
{
    return core && oscillator >= 0 && oscillator < 8 ? core->getOscillator(oscillator) : nullptr;
}

}  // namespace

CTableManipulator* displayCopyOf(CQuorvel* core, int32_t oscillator)
{
    // The cast also gives null for an editor of another class, so callers have to test the result.
    auto* editor = core ? dynamic_cast<CQuorvelEditor*>(core->getEditor()) : nullptr;
    return editor ? editor->getTableManipulator(oscillator) : nullptr;
}

void readFilter(CQuorvel* core, int32_t oscillator, float* out)
{
    if (COscillator* osc = oscillatorOf(core, oscillator))
        osc->manipulator.readSpectrum(out);
    else
        std::fill(out, out + kFilterSize, 1.0f);
}

bool writeFilter(CQuorvel* core, int32_t oscillator, const float* gains)
{
    COscillator* osc = oscillatorOf(core, oscillator);
    if (!osc)
        return false;
    CTableManipulator* display = displayCopyOf(core, oscillator);
    // Keep this order of locks wherever both are taken: two threads taking them in opposite orders
    // could block each other for good. They are released in reverse at the end of the function,
    // after both copies are written and the refresh is requested.
    Core::Threads::ScopedLock processing(core->getProcessingLock());
    Core::Threads::ScopedLock worker(core->getDispatcher()->getWorkerLock());
    osc->manipulator.writeSpectrum(gains);
    if (display)
        display->writeSpectrum(gains);
    osc->requestTableRefresh(nullptr, 0, false);
    return true;
}

bool readVoiceSpectrum(CQuorvel* core, int32_t oscillator, int32_t& row, float* out)
{
    COscillator* osc = oscillatorOf(core, oscillator);
    if (!osc)
        return false;
    // The newest voice as the render published it at its last block's end, without its lock.
    OscillatorDisplayValues published;
    if (!core->getDisplayReadouts().readOscillator(oscillator, published))
        return false;
    const int32_t newest = published.newestVoice;
    if (newest >= 0 && newest < CTableManipulator::kRows) {
        // Set before the lock is tried, so row follows the newest voice even when the call then
        // returns false. On the fallback to the display copy it keeps its old value.
        row = newest;
        CTableManipulator& live = osc->manipulator;
        // rowsPrepared is tested first, so no row lock is touched before the rows are ready. A
        // lock held elsewhere gives up at once instead of stalling the GUI.
        if (!live.rowsPrepared() || !live.rowLocks[row].try_lock())
            return false;
        live.readRowSpectrum(row, out);
        live.rowLocks[row].unlock();
        return true;
    }
    CTableManipulator* display = displayCopyOf(core, oscillator);
    if (!display)
        return false;
    display->readRowSpectrum(0, out);
    return true;
}

}  // namespace spectral

// Stored steps are read back in this layout.
static_assert(CSpectrumUndo::kUndoBlockBytes == 16388);

void CSpectrumUndo::beginUndo(int32_t oscillator)
{
    undoOscillator_ = oscillator;
    spectral::readFilter(undoCore_, oscillator, before_);
}

void CSpectrumUndo::endUndo()
{
    const int32_t oscillator = undoOscillator_;
    // Cleared before any return, so a second endUndo without a new beginUndo records nothing.
    undoOscillator_ = -1;
    if (!undoCore_ || oscillator < 0)
        return;
    spectral::readFilter(undoCore_, oscillator, after_);
    // A gesture that changed nothing is no step.
    if (std::memcmp(before_, after_, sizeof before_) == 0)
        return;
    CUndoManager* manager = undoCore_->getUndoManager();
    auto* block = static_cast<uint8_t*>(allocUndoData(kUndoBlockBytes));
    if (!manager || !block)
        return;
    // The index takes bytes 0..3, the gains before the edit start at 4 and those after it at 4 +
    // 8192 = 8196, which ends the block at 16388. readUndoBlock relies on these offsets.
    std::memcpy(block, &oscillator, 4);
    std::memcpy(block + 4, before_, sizeof before_);
    std::memcpy(block + 4 + sizeof before_, after_, sizeof after_);
    // The manager owns the step, not the view: steps outlive the editor window, so the restore
    // reaches only the core.
    CQuorvel* core = undoCore_;
    CUndoManager::createCallbackStep(
        manager,
        [core](undo_step_t* step, bool redo) {
            int32_t index = -1;
            const float* before = nullptr;
            const float* after = nullptr;
            if (!step || !readUndoBlock(step->data, step->size, index, before, after))
                return;
            // The notification goes out only when the gains were really written, so a step whose
            // oscillator can't be reached changes and reports nothing.
            if (spectral::writeFilter(core, index, redo ? after : before))
                core->notify(Notify::PresetChanged);
        },
        block, kUndoBlockBytes, kStepName);
}

bool CSpectrumUndo::readUndoBlock(const uint8_t* block, int32_t size, int32_t& oscillator, const float*& before,
                                  const float*& after)
{
    // Exact size is required because the pointers handed out below point into the block and cover
    // all of it. They are valid only as long as the block is, and on false the outputs are left as
    // they were.
    if (!block || size != kUndoBlockBytes)
        return false;
    std::memcpy(&oscillator, block, 4);
    // allocUndoData's blocks are malloc'd, so the floats behind the index are aligned.
    before = reinterpret_cast<const float*>(block + 4);
    after = before + spectral::kFilterSize;
    return true;
}

}  // namespace Merra
