#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/fx/ParameterTableEffect.h"
#include "source/fx/effects/SyncedLfoPair.h"

// A table effect swept by a SyncedLfoPair, as the flanger and the phaser are: the pair follows
// the tempo and the transport, and runs the effect's handler again for one parameter.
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
    SyncedLfoEffect(SyncedLfoPair::Ids ids, bool hasSecond, bool restartAtZeroPhase)
        : pair_(*this, *this, ids, hasSecond, restartAtZeroPhase)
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
    void resetSyncAndPhase(int32_t syncId, int32_t phaseId)
    {
        for (int32_t id : {syncId, phaseId})
            if (Ostra::ParameterProperty* property = this->getProperty(id))
                property->resetToDefault();
    }

    SyncedLfoPair pair_;

private:
    void onLfoRestart() override {}
    void reapplyParameter(int32_t id) override
    {
        if (Ostra::ParameterProperty* property = this->getProperty(id))
            this->parameterChanged(property);
    }
};
