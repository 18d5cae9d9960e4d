#pragma once

#include <cmath>
#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/ParameterTableEffect.h"
#include "source/fx/effects/SyncedLfoPair.h"

// A table effect swept by a SyncedLfoPair, as the flanger and the phaser are: the pair follows
// the tempo and the transport, takes the sync, start phase and synced division rows, and runs
// the effect's handler again for one parameter. The tail lasts while the swept signal sounds.
template <int32_t Count>
class SyncedLfoEffect : public ParameterTableEffect<Count>, private SyncedLfoPair::Owner {
public:
    void setTempo(float bpm) override
    {
        CInsertFX::setTempo(bpm);
        pair_.onTempo();
    }

    // For inspection.
    SyncedLfoPair& lfoPair() { return pair_; }

protected:
    // The rows the pair takes.
    struct SweepRows {
        int32_t sync;
        int32_t phase;
    };

    SyncedLfoEffect(int32_t sendMixRow, SyncedLfoPair::Ids ids, SweepRows rows, bool hasSecond,
                    bool restartAtZeroPhase)
        : ParameterTableEffect<Count>(sendMixRow), pair_(*this, *this, ids, hasSecond, restartAtZeroPhase),
          rows_(rows), divisionRow_(ids.division)
    {
    }

    // The pair takes the block's transport, then a bypassed block copies its inputs; true when
    // the block needs no processing.
    bool startBlock(float** inputs, float** outputs, FXTransport* transport, int32_t frames)
    {
        if (frames <= 0)
            return true;
        pair_.beginBlock(transport);
        return this->passedThrough(inputs, outputs, frames);
    }

    // A state from before sync and phase existed loads with both off.
    void resetSyncAndPhase()
    {
        for (int32_t id : {rows_.sync, rows_.phase})
            if (Ostra::ParameterProperty* property = this->getProperty(id))
                property->resetToDefault();
    }

    // The sync, start phase and synced division rows go to the pair; false for any other id.
    bool applySweepParameter(int32_t id, float value)
    {
        if (id == rows_.sync)
            pair_.setSync(value);
        else if (id == rows_.phase)
            pair_.setPhaseDegrees(value);
        else if (id == divisionRow_)
            pair_.setDivision(value);
        else
            return false;
        return true;
    }

    struct StereoSample {
        float left;
        float right;
    };

    // After startBlock, for every frame: frame(left, right, outLeft, outRight) writes the
    // frame's outputs and returns its swept signal, which decides the tail: a sample above
    // silence starts the count again, a silent frame adds one.
    template <class Frame>
    void sweepFrames(float** inputs, float** outputs, int32_t frames, Frame frame)
    {
        int32_t& counter = this->tailCounter_;
        for (int32_t n = 0; n < frames; ++n) {
            const StereoSample swept = frame(inputs[0][n], inputs[1][n], outputs[0][n], outputs[1][n]);
            if (std::fabs(swept.left) > EffectSkeleton::kSilence || std::fabs(swept.right) > EffectSkeleton::kSilence)
                counter = 0;
            else if (counter < INT32_MAX)
                ++counter;
        }
    }

    SyncedLfoPair pair_;

private:
    SweepRows rows_;
    int32_t divisionRow_;

    void onLfoRestart() override {}
    void reapplyParameter(int32_t id) override
    {
        if (Ostra::ParameterProperty* property = this->getProperty(id))
            this->parameterChanged(property);
    }
};
