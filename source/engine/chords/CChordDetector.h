#pragma once

#include <cstdint>

#include "source/engine/chords/CChord.h"

// The key map of one chord tracker and the recognition that names the chord its held keys
// form: the lowest key is the bass, keys 2..12 semitones above it count, and the chord type
// whose intervals match best (trying each inversion) wins.
class CChordDetector {
public:
    static constexpr int32_t kDebugFlag = 0x10000;

    using ChordFunction = void (*)(void* context, const CChord& chord);
    using AllKeysUpFunction = void (*)(void* context);
    // Receives the recognition's debug lines when set.
    using DebugSink = void (*)(void* context, const char* line);

    void setFunctions(ChordFunction chordFunction, AllKeysUpFunction allKeysUp, void* context);
    void setDebugSink(DebugSink sink, void* context);

    void pressKey(int32_t key);
    // Calls the all-keys-up function when this was the last held key.
    void releaseKey(int32_t key);
    void clear();
    // Runs the recognition and hands a chord to the chord function.
    void recognize(int32_t flags);

    bool isKeyHeld(int32_t key) const { return key >= 0 && key < 128 && keys_[key] != 0; }
    int32_t getHeldKeys() const { return heldKeys_; }
    int32_t getLastChordSize() const { return lastChordSize_; }

private:
    ChordFunction chordFunction_ = nullptr;
    AllKeysUpFunction allKeysUp_ = nullptr;
    void* context_ = nullptr;
    DebugSink debugSink_ = nullptr;
    void* debugContext_ = nullptr;
    uint8_t keys_[128] = {};
    uint8_t lastChordSize_ = 0;
    int32_t heldKeys_ = 0;
};
