#pragma once

#include <cstdint>

#include "libFX/CLfo.h"

class CInsertFX;
struct FXTransport;

// The sweep control of the phaser and the flanger: a free rate or a tempo-synced division, a
// start phase, a stereo spread placing the second LFO later in its cycle, and restarts locked
// to the song position while synced. Held inside its owner; no heap memory of its own.
class SyncedLfoPair {
public:
    // What the pair asks of its owner.
    class Owner {
    public:
        // Before the LFOs restart on a phase or spread change and when sync goes off.
        virtual void onLfoRestart() = 0;
        // Runs the owner's parameter handler once for that parameter id.
        virtual void reapplyParameter(int32_t id) = 0;
        // The rate the LFOs were just given.
        virtual void onLfoRate(float /*hz*/) {}

    protected:
        ~Owner() = default;
    };

    struct Ids {
        int32_t freeRate;
        int32_t division;
        int32_t spread;
    };

    // hasSecond: the phaser's right-channel LFO; restartAtZeroPhase: an LFO set to phase 0
    // restarts at once.
    SyncedLfoPair(CInsertFX& effect, Owner& owner, Ids ids, bool hasSecond, bool restartAtZeroPhase);

    void setShape(uint32_t shape);
    void setSampleRate(float rate);

    void setFreeRate(float hz);
    void setDivision(float value);
    void setSync(float value);
    void setPhaseDegrees(float degrees);
    void setSpread(float value);
    // The owner's setTempo: the base has stored bpm; a synced rate follows it.
    void onTempo();

    // Start of each process call: a changed tempo goes through the owner's setTempo; while synced
    // at a usable tempo the restart countdown is taken from the song position.
    void beginBlock(const FXTransport* transport);
    // After the owner took this frame's LFO values.
    void endFrame()
    {
        if (countdown_ == 1)
            restartAll();
        --countdown_;
    }

    DSP::FX::CLfo& firstLfo() { return first_; }
    DSP::FX::CLfo* secondLfo() { return hasSecond_ ? &second_ : nullptr; }

    bool isSynced() const { return synced_; }
    int32_t getDivision() const { return division_; }
    float getPhase() const { return phase_; }
    float getSpread() const { return spread_; }
    float getFreeRate() const { return freeRate_; }
    float getRate() const { return rate_; }
    int32_t getCountdown() const { return countdown_; }

    // Restart period in frames of a division at a tempo: straight divisions once per division,
    // dotted and triplet ones once per bar; 1 at a tempo that is not usable.
    static int32_t restartPeriod(float bpm, int32_t division, float sampleRate);
    // Label of a division index, clamped to 0..29; the labels are built once per process.
    static const char* divisionLabel(int32_t index);
    // Value text of a division parameter: the label of (value + 0.01) cut to an index.
    static void divisionValueText(float value, char* text, bool withUnit);

private:
    void applyRate();
    void restartAll();
    void applyPhases();

    CInsertFX& effect_;
    Owner& owner_;
    Ids ids_;
    bool hasSecond_;
    bool restartAtZeroPhase_;
    DSP::FX::CLfo first_;
    DSP::FX::CLfo second_;
    float freeRate_ = 0.0f;
    float rate_ = 10.0f;
    bool synced_ = false;
    int32_t division_ = 0;
    float phase_ = 0.0f;
    float spread_ = 0.0f;
    int32_t countdown_ = -1;
};
