#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "source/engine/chords/CChord.h"
#include "source/engine/chords/CChordDetector.h"
#include "source/engine/chords/IChordTrackerCallback.h"

// Told of every chord a passive tracker detects (flag 1) and of its release (flag 0; the chord
// is null when keys were still held).
using ChordListener = void (*)(void* context, const CChord* chord, int32_t flag);

// One listener's view of the held keys: its key range, its detector and the chord it last
// reported.
class CSingle_tracker_info {
public:
    CSingle_tracker_info(int32_t index);

    int32_t getIndex() const { return index_; }
    int32_t getKeyLow() const { return keyLow_.load(std::memory_order_relaxed); }
    int32_t getKeyHigh() const { return keyHigh_.load(std::memory_order_relaxed); }
    // Null when no chord is current.
    const CChord* getCurrentChord() const { return current_; }
    int32_t getHeldCount() const { return heldCount_; }
    float getVelocity() const { return velocity_; }
    int32_t getFrameOffset() const { return frameOffset_; }
    CChordDetector& getDetector() { return detector_; }

private:
    friend class CChordTracker;

    static void onChord(void* context, const CChord& chord);
    static void onAllKeysUp(void* context);
    bool inRange(int32_t key) const { return key >= getKeyLow() && key <= getKeyHigh(); }
    void reset();

    int32_t index_;
    IChordTrackerCallback* callback_ = nullptr;
    // Set from the editor's thread while the audio thread reads them.
    std::atomic<int16_t> keyLow_{0};
    std::atomic<int16_t> keyHigh_{127};
    float velocity_ = 0.0f;
    int32_t frameOffset_ = 0;
    CChordDetector detector_;
    CChord record_;
    const CChord* current_ = nullptr;
    int32_t heldCount_ = 0;
    uint8_t dirty_ = 0;
    ChordListener listener_ = nullptr;
    void* listenerContext_ = nullptr;
};

// Watches the played keys for the oscillators (trackers 0..7), the arpeggiators (8..15), the
// drum kit (16) and passive listeners (negative indexes). Key events are queued with their frame
// offsets and fire in the sub-block they fall in; everything runs on the audio thread, and the
// queue is fixed storage, so nothing here allocates once the trackers exist.
class CChordTracker {
public:
    static constexpr int32_t kQueueCapacity = 4096;
    static constexpr int32_t kPress = 1;
    static constexpr int32_t kRelease = 2;

    CChordTracker();
    ~CChordTracker();
    CChordTracker(const CChordTracker&) = delete;
    CChordTracker& operator=(const CChordTracker&) = delete;

    // Set-up, before the audio thread runs: finds or makes the tracker and sets its range to
    // 0..127, its callback and its listener.
    CSingle_tracker_info* createTracker(int32_t index, IChordTrackerCallback* callback, ChordListener listener,
                                        void* listenerContext = nullptr);
    // A tracker with the next negative index that reports to the listener only.
    CSingle_tracker_info* addPassiveListener(ChordListener listener, void* context);
    CSingle_tracker_info* findTracker(int32_t index);
    int32_t getTrackerCount() const { return int32_t(trackers_.size()); }

    // Any thread.
    void setKeyRangeLow(int32_t index, int32_t key);
    void setKeyRangeHigh(int32_t index, int32_t key);

    // Audio thread. Events beyond the queue's capacity are dropped.
    void noteOn(int32_t key, float velocity, int32_t frameOffset);
    void noteOff(int32_t key, int32_t frameOffset);
    void advance(int32_t frames);
    // Every tracker forgets its chord and its keys.
    void reset();
    int32_t getQueuedEvents() const { return eventCount_; }

    void setTempo(float bpm) { tempo_ = bpm; }
    float getTempo() const { return tempo_; }
    // Tracker 0's recognition reports its early exits here when set; off by default.
    void setDebugSink(CChordDetector::DebugSink sink, void* context);

private:
    struct Event {
        uint8_t key;
        float velocity;
        uint32_t wait;
        uint32_t kind;
    };

    void queue(int32_t key, float velocity, int32_t frameOffset, uint32_t kind);
    void fire(const Event& event);

    int32_t nextPassiveIndex_ = -1;
    float tempo_ = 120.0f;
    std::vector<std::unique_ptr<CSingle_tracker_info>> trackers_;
    std::unique_ptr<Event[]> events_;
    int32_t eventCount_ = 0;
    // Some tracker pressed a key since the last recognition: seventeen trackers apart in memory
    // are not looked at every block for nothing.
    bool anyTrackerDirty_ = false;
    CChordDetector::DebugSink debugSink_ = nullptr;
    void* debugContext_ = nullptr;
};
