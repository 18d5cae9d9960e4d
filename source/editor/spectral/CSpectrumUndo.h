#pragma once

#include <cstdint>

#include "source/editor/spectral/SpectralScale.h"

class CQuorvel;
class CTableManipulator;

namespace Merra {

namespace spectral {

// The editor's display copy of the oscillator's filter; null while no editor is open.
CTableManipulator* displayCopyOf(CQuorvel* core, int32_t oscillator);
// The oscillator's 2048 live gains; 1.0 each when it has none.
void readFilter(CQuorvel* core, int32_t oscillator, float* out);
// Writes the gains into the oscillator's table manipulator and the display copy and has every
// voice refresh its tables. Holds the core's processing lock, then the dispatcher's worker lock:
// the audio thread renders under the first, the worker re-renders rows under the second.
// False without such an oscillator. GUI thread.
bool writeFilter(CQuorvel* core, int32_t oscillator, const float* gains);
// The spectrum one voice plays now: of the newest sounding voice (its row kept in row), else of
// row 0 of the display copy. False, out untouched, when the engine is busy with either, so a
// view keeps what it showed; the audio thread never waits for a view.
bool readVoiceSpectrum(CQuorvel* core, int32_t oscillator, int32_t& row, float* out);

}  // namespace spectral

// The undo base of the three spectral filter views: the gains before a gesture and after it,
// recorded as one step "Edit WT Spectral-Filter" whose data block is the oscillator index and
// the two lists. Undo and redo write the recorded oscillator's gains, whichever one is shown.
class CSpectrumUndo {
public:
    static constexpr int32_t kUndoBlockBytes = 4 + 2 * spectral::kFilterSize * 4;  // 16,388
    static constexpr const char* kStepName = "Edit WT Spectral-Filter";

    explicit CSpectrumUndo(CQuorvel* core) : undoCore_(core) {}
    virtual ~CSpectrumUndo() = default;

    // At the button press: the oscillator and its gains as they are.
    void beginUndo(int32_t oscillator);
    // At the release: one step when the gains changed, none when they did not.
    void endUndo();

    // What a step's block holds; false for a block of another size.
    static bool readUndoBlock(const uint8_t* block, int32_t size, int32_t& oscillator, const float*& before,
                              const float*& after);

protected:
    CQuorvel* undoCore_;
    int32_t undoOscillator_ = -1;
    float before_[spectral::kFilterSize] = {};
    float after_[spectral::kFilterSize] = {};
};

}  // namespace Merra
