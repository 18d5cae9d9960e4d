#pragma once

#include <cstdint>

#include "source/editor/presets/CPresetInterface.h"

class COscillator;
class CQuorvel;

// The presets of the freeform and resampler page: mode 0 an oscillator's freeform table ("qvf"
// files), mode 1 its wavetable envelope sequencer ("qvr" files), both scrambled, compressed data
// stores the oscillator fills and reads. One object follows the page from oscillator to
// oscillator and remembers the chosen list entry of each (-1 until one is chosen). No undo steps.
// Editor thread.
class CFreeformPresetInterface : public CPresetInterface {
public:
    enum Mode : int32_t { kFreeform = 0, kResampler = 1 };
    static constexpr const char* kInitResamplerResource = "init/resampler/init.qvr";

    explicit CFreeformPresetInterface(int32_t mode);
    // Nothing is loaded, scanned or renamed.
    void setOscillator(int32_t index, CQuorvel* core);

    int32_t getCurrentIndex() override;
    void loadPreset(int32_t index) override;
    // Freeform: the oscillator's tables cleared; resampler: "Default Preset.qvr", else the built-in
    // init envelope. The chosen entry and the shown name stay.
    void loadDefaultSettings() override;
    void selectPreset(const char* path, bool relative) override;
    const Merra::CFileSelector::file_type_t* getFileType() override;
    int32_t getMenuFlags() override;
    bool savePresetFile(const char* path) override;
    // A missing or empty file, or bytes that are no data store, change nothing.
    bool loadPresetFile(const char* path) override;

    int32_t getMode() const { return mode_; }

private:
    COscillator* oscillator() const;
    // Hands a store read from the bytes to the oscillator's reader of this mode; false when the
    // bytes are no store.
    bool loadIntoOscillator(const void* bytes, uint64_t size);

    int32_t mode_;
    CQuorvel* core_ = nullptr;
    int32_t oscillator_ = 0;
    int32_t chosen_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};
