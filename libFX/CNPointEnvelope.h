#pragma once

#include <atomic>
#include <cstdint>

#include "platform/os/OsVirtualMemory.h"

namespace Core::Threads {
struct Lock;
}

namespace libFX {

// A breakpoint of an envelope shape as modules, presets and editors see it.
struct NPoint {
    int32_t index = 0;    // position in the list, rewritten by every renumbering
    double timeMs = 0.0;  // duration of the segment from the previous point (table fraction for shapes)
    float level = 0.0f;
    float curve = 0.0f;   // bend of the segment leading here; 0 is a straight line
    int32_t flag = 0;     // kept and saved with the point, no meaning to the envelope
};

// One node of the envelope's point list, with the segment values that playback reads.
struct NPointNode {
    NPointNode* prev = nullptr;
    NPointNode* next = nullptr;
    NPointNode* loopReturn = nullptr;  // same in every node
    NPointNode* loopEnd = nullptr;     // same in every node
    NPoint point;
    float startLevel = 0.0f;
    float levelChange = 0.0f;
    float curve = 0.0f;
    double rate = 0.0;  // phase increment per step at speed 1
};

// A cursor that walks an envelope shape one sample step at a time; one per voice.
struct NPointVoiceState {
    bool active = false;
    double phase = 0.0;  // in the direction of travel: 0 at the entry, 1 at the exit
    NPointNode* segment = nullptr;
    float direction = 0.0f;
    int32_t releaseCountdown = 0;  // -1: no release pending
    bool released = false;
    NPointNode releaseSegment;  // private copy played right after a release
    int32_t samplePosition = 0;
};

// The breakpoint envelope: one shape (a start level and a list of curved segments), a play mode
// with loop points, and any number of per-voice play states walking through it.
//
// Edits run on the editor or a loader thread under the lock the owner attaches; playback runs on
// the audio thread without locking, while the owner holds that same lock for the whole block.
class CNPointEnvelope {
public:
    enum Mode : int32_t {
        kModeOneShot = 0,
        kModeSustain = 0x1001,
        kModeSustainReleaseJump = 0x1006,
        kModeLoop = 2,
        kModeLoopRelease = 0x1003,
        kModePingPong = 4,
        kModePingPongRelease = 0x1005,
    };
    static constexpr int32_t kTimedReleaseBit = 0x1000;
    static constexpr int32_t kNumModeSlots = 7;
    // Formatters write at most this many bytes, terminator included.
    static constexpr int32_t kFormatTextCapacity = 64;

    explicit CNPointEnvelope(int32_t voiceCount = 0);
    CNPointEnvelope(float minLevel, float maxLevel, float minTime, float maxTime, float minCurve,
                    float maxCurve, uint32_t flags, int32_t voiceCount);
    virtual ~CNPointEnvelope();

    CNPointEnvelope(const CNPointEnvelope&) = delete;
    CNPointEnvelope& operator=(const CNPointEnvelope&) = delete;

    // Existing points are not clamped again.
    virtual void setRanges(float minLevel, float maxLevel, float minTime, float maxTime, float minCurve,
                           float maxCurve);
    virtual void setSampleRate(float rate);
    virtual float getSampleRate();
    // Clamps the node's time and prepares its segment values.
    virtual void updatePoint(NPointNode* node);
    // Renumbers and updates every node, then places looping play states again.
    virtual void updateAllPoints();
    virtual void formatPointLevel(const NPoint* point, char* text);
    virtual void formatLevel(float level, char* text);
    virtual void formatCurve(const NPoint* point, char* text);
    virtual void formatTime(const NPoint* point, float baseMs, char* text);
    virtual double getPointTime(NPointNode* node);

    void setMode(int32_t newMode);
    void setModeOption(int32_t value);
    void setLoopStartPoint(int32_t index);
    void setLoopEndPoint(int32_t index);

    // Before the point at index, or appended when the index is out of range.
    void insertPoint(int32_t index, const NPoint& source);
    // The same as appending each point with insertPoint, with one renumbering for all of them.
    void appendPoints(const NPoint* points, int32_t count);
    void removePoint(int32_t index);
    void clearPoints();
    // Changes through the record must be followed by updateAllPoints, under the lock.
    NPoint* getPoint(int32_t index);

    // Divides every time by newScale / oldScale (tempo-synchronised envelopes). Takes no lock.
    void scaleTimes(float newScale, float oldScale);

    float levelToNormalized(float level) const { return (level - minLevel) / (maxLevel - minLevel); }
    float normalizedToLevel(float value) const { return minLevel + (maxLevel - minLevel) * value; }
    float curveToNormalized(float value) const { return (value - minCurve) / (maxCurve - minCurve); }
    float normalizedToCurve(float value) const { return minCurve + (maxCurve - minCurve) * value; }

    bool consumeChanged(bool clear);
    // Replaces the voice-state array with count zeroed states; takes no lock.
    NPointVoiceState* allocVoiceStates(int32_t count);
    // The same in zero pages, for states most of which may never play: a state costs memory once
    // it is handed out, and the envelope's own passes over the states skip those never handed
    // out. False, with no states, when the pages are refused.
    bool reserveVoiceStates(int32_t count);
    // Handing a state out counts it as written: the caller may write through the pointer.
    NPointVoiceState* getVoiceState(int32_t index);
    int32_t getNumVoiceStates() const { return m_NumVoiceStates; }
    // The states from here on were never handed out and still hold zero bytes.
    int32_t getWrittenVoiceStates() const { return m_WrittenStates.load(std::memory_order_relaxed); }
    NPointVoiceState* getBuiltInState() { return &m_BuiltInState; }
    NPointNode* getSustainPoint() const { return m_SustainPoint; }
    void setSpeed(float value) { speed = value; }

    // Samples at the current speed: part 0 the whole shape, 1 the lead-in before the loop,
    // 2 one pass through the loop.
    double measureLength(int32_t part);
    // The sum of the segments that have a time.
    double getLengthSamples();

    static bool isLoopingMode(int32_t mode);
    static bool isTimedReleaseMode(int32_t mode);

    // Playback, audio thread only; none of these locks.
    void trigger(double offset);
    void triggerVoice(NPointVoiceState* voice, double offset);
    float tickVoice(NPointVoiceState* voice);
    // tickVoice for a caller that does not use this step's level: the state moves on alike.
    void stepVoice(NPointVoiceState* voice);
    // steps of stepVoice; a state parked at the end of a one-shot run moves on in one go.
    void stepVoiceRun(NPointVoiceState* voice, int32_t steps);
    // A run of steps for per-block sources: lands where that many single steps would.
    float tickVoiceTimed(NPointVoiceState* voice, int32_t steps);
    void releaseVoice(NPointVoiceState* voice);
    void setVoiceReleaseCountdown(NPointVoiceState* voice, int32_t steps);
    void seekVoice(double position, NPointVoiceState* voice);
    void getVoicePosition(NPointVoiceState* voice, int32_t* index, float* position);

    // The shape: 0 at w = 0, 1 at w = 1; negative curves rise early, positive ones late.
    static float curveShape(float w, float curve);

    float speed = 1.0f;
    uint32_t flags = 0;  // for the editors
    float startLevel = 0.0f;
    NPointNode* firstPoint = nullptr;
    NPointNode* lastPoint = nullptr;
    int32_t loopStart = -1;
    int32_t loopEnd = -1;
    int32_t numPoints = 0;
    bool looping = false;
    bool timedRelease = false;
    int32_t modeOptions[kNumModeSlots] = {};
    int32_t mode = 0;
    int32_t modeSlot = 0;
    float sampleRate = 44100.0f;
    float minLevel = 0.0f;
    float maxLevel = 1.0f;
    float minTime = 0.0f;
    float maxTime = 80000.0f;
    float minCurve = -10.0f;
    float maxCurve = 10.0f;
    Core::Threads::Lock* lock = nullptr;  // owned elsewhere; edits take it when set
    bool changed = false;
    float minSegmentTime = 0.01f;

protected:
    // The base renumbering and resynchronisation without taking the lock.
    void renumberAndUpdate();
    void resyncStates();

private:
    enum class SegmentEnd { kMoved, kHold, kStopped };

    NPointNode* nodeAt(int32_t index) const;
    // A node holding the point clamped to the ranges; none when memory runs out.
    NPointNode* makeNode(const NPoint& source) const;
    void linkAtEnd(NPointNode* node);
    // Whether resyncStates would move a play state.
    bool placesStatesAgain() const;
    void relinkLoop();
    void reseatSustain();
    void resetVoiceStatesToStart();
    void zeroVoiceStates();
    void releaseVoiceStates();
    void freeNodes();
    void detachFromNode(NPointNode* removed);
    void placeState(NPointVoiceState& state, double position, double leadIn, double loopLength);
    double foldLoopLength();
    SegmentEnd moveOn(NPointVoiceState& state);
    float finishSegment(NPointVoiceState& state, float level);
    // A timed release counts down one step per call and releases the voice when it runs out.
    void countDownTimedRelease(NPointVoiceState* voice);
    double segmentSteps(const NPointNode& node) const;
    float restingLevel() const;
    double sumSegments(int32_t first, int32_t last, bool timedOnly) const;

    NPointNode* m_SustainPoint = nullptr;
    NPointVoiceState m_BuiltInState;
    NPointVoiceState* m_VoiceStates = nullptr;
    int32_t m_NumVoiceStates = 0;
    // Raised on the audio thread as voices start; the editor's passes over the states read it.
    std::atomic<int32_t> m_WrittenStates{0};
    os::ZeroPageArray<NPointVoiceState> m_ReservedStates;  // holds m_VoiceStates when reserved
};

}  // namespace libFX
