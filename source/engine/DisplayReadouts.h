#pragma once

#include <cstdint>

#include "CORE/PublishedRecord.h"
#include "source/engine/drumkit/DrumKitDisplayValues.h"
#include "source/engine/oscillator/GranularDisplayValues.h"
#include "source/engine/oscillator/OscillatorDisplayValues.h"
#include "source/engine/wavetable/EnvelopeSequencerDisplayValues.h"

// The values the editor's ticking displays show of the voices, published by the render once per
// block (and by a load when it resets the voices): the envelope lights, the oscillator scopes,
// the voice counts, the table position and the spectrum views read them here from their timers
// and idle passes without the processing lock, so a display never makes a block find the engine
// held. Published under the processing lock only: one writer at a time.
class DisplayReadouts {
public:
    static constexpr int32_t kOscillators = 8;
    static constexpr int32_t kEnvelopeLights = 4;

    // What the lights beside the amplifiers' and the filters' envelope dials glow with.
    struct EnvelopeLevels {
        float amplifier[kEnvelopeLights] = {};
        float filter[kEnvelopeLights] = {};
        int32_t countedVoices = 0;
        // The process's sound starts counted by the block's end (Core::getSoundStartCount): a
        // light that rests for want of a voice wakes at the next start after this block.
        uint32_t soundStarts = 0;
    };

    // The wavetable envelope page's marks and step previews.
    void publishEnvelopeSequencer(int32_t index, const EnvelopeSequencerDisplayValues& values)
    {
        if (index >= 0 && index < kOscillators)
            envelopeSequencers_[index].publish(values);
    }
    bool readEnvelopeSequencer(int32_t index, EnvelopeSequencerDisplayValues& values) const
    {
        return index >= 0 && index < kOscillators && envelopeSequencers_[index].read(values);
    }

    void publishEnvelopeLevels(const EnvelopeLevels& levels) { envelopeLevels_.publish(levels); }
    void publishOscillator(int32_t index, OscillatorDisplayValues values)
    {
        if (index < 0 || index >= kOscillators)
            return;
        positionResets_[index] += values.tablePositionReset ? 1u : 0u;
        values.positionResets = positionResets_[index];
        oscillators_[index].publish(values);
    }

    // False (nothing read) before the first block, or when the render kept writing meanwhile.
    bool readEnvelopeLevels(EnvelopeLevels& levels) const { return envelopeLevels_.read(levels); }
    bool readOscillator(int32_t index, OscillatorDisplayValues& values) const
    {
        return index >= 0 && index < kOscillators && oscillators_[index].read(values);
    }

    // The granular sample view's grains and the drum-kit pages' cursors. An oscillator that makes
    // no grains is published once more after it did, so that its grains go.
    bool wantsGranular(int32_t index, bool granular) const
    {
        return index >= 0 && index < kOscillators && (granular || grainsPublished_[index]);
    }
    void publishGranular(int32_t index, const GranularDisplayValues& values)
    {
        if (index < 0 || index >= kOscillators)
            return;
        grainsPublished_[index] = values.sounding;
        granular_[index].publish(values);
    }
    void publishDrumKit(const DrumKitDisplayValues& values) { drumKit_.publish(values); }
    bool readGranular(int32_t index, GranularDisplayValues& values) const
    {
        return index >= 0 && index < kOscillators && granular_[index].read(values);
    }
    bool readDrumKit(DrumKitDisplayValues& values) const { return drumKit_.read(values); }

private:
    Core::PublishedRecord<EnvelopeSequencerDisplayValues> envelopeSequencers_[kOscillators];
    Core::PublishedRecord<EnvelopeLevels> envelopeLevels_;
    Core::PublishedRecord<OscillatorDisplayValues> oscillators_[kOscillators];
    // The writer's own count, under the processing lock like every publication.
    uint32_t positionResets_[kOscillators] = {};

    Core::PublishedRecord<GranularDisplayValues> granular_[kOscillators];
    Core::PublishedRecord<DrumKitDisplayValues> drumKit_;
    bool grainsPublished_[kOscillators] = {};
};
