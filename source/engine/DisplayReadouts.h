#pragma once

#include <cstdint>

#include "CORE/PublishedRecord.h"
#include "source/engine/ReadoutReaders.h"
#include "source/engine/drumkit/DrumKitDisplayValues.h"
#include "source/engine/oscillator/GranularDisplayValues.h"
#include "source/engine/oscillator/OscillatorDisplayValues.h"
#include "source/engine/wavetable/EnvelopeSequencerDisplayValues.h"

// The values the editor's ticking displays show of the voices, published by the render once per
// block (and by a load when it resets the voices): the envelope lights, the oscillator scopes,
// the voice counts, the table position and the spectrum views read them here from their timers
// and idle passes without the processing lock, so a display never makes a block find the engine
// held. Published under the processing lock only: one writer at a time. The render fills a
// readout only while a view holds a reader of it (`watch...`): a view reads nothing published
// before it came, and gets the render's values from its next block (while no block renders, at
// once: see FirstReaderListener).
class DisplayReadouts {
public:
    static constexpr int32_t kOscillators = 8;
    static constexpr int32_t kEnvelopeLights = 4;

    // Told on the reader's thread when a readout gets its first reader, so that its values can be
    // there at once while no block renders.
    class FirstReaderListener {
    public:
        virtual void firstReaderCame() = 0;

    protected:
        ~FirstReaderListener() = default;
    };
    void setFirstReaderListener(FirstReaderListener* listener) { firstReaderListener_ = listener; }

    // What the lights beside the amplifiers' and the filters' envelope dials glow with.
    struct EnvelopeLevels {
        float amplifier[kEnvelopeLights] = {};
        float filter[kEnvelopeLights] = {};
        int32_t countedVoices = 0;
        // The process's sound starts counted by the block's end (Core::getSoundStartCount): a
        // light that rests for want of a voice wakes at the next start after this block.
        uint32_t soundStarts = 0;
    };

    // A reader of each readout, held by the view for as long as it reads; an index out of range
    // gives a reader that holds nothing.
    ReadoutReader watchEnvelopeLevels() { return watch(envelopeLevelsReaders_); }
    ReadoutReader watchOscillator(int32_t index) { return watch(oscillatorReaders_, index); }
    ReadoutReader watchEnvelopeSequencer(int32_t index) { return watch(envelopeSequencerReaders_, index); }
    ReadoutReader watchGranular(int32_t index) { return watch(granularReaders_, index); }
    ReadoutReader watchDrumKit() { return watch(drumKitReaders_); }

    // Whether a view reads the readout now: the render leaves the others be.
    bool envelopeLevelsRead() const { return envelopeLevelsReaders_.anyReader(); }
    bool oscillatorRead(int32_t index) const { return isRead(oscillatorReaders_, index); }
    bool envelopeSequencerRead(int32_t index) const { return isRead(envelopeSequencerReaders_, index); }
    bool granularRead(int32_t index) const { return isRead(granularReaders_, index); }
    bool drumKitRead() const { return drumKitReaders_.anyReader(); }

    // The wavetable envelope page's marks and step previews.
    void publishEnvelopeSequencer(int32_t index, const EnvelopeSequencerDisplayValues& values)
    {
        if (index >= 0 && index < kOscillators)
            publishTo(envelopeSequencers_[index], envelopeSequencerReaders_[index], values);
    }
    bool readEnvelopeSequencer(int32_t index, EnvelopeSequencerDisplayValues& values) const
    {
        return index >= 0 && index < kOscillators &&
               readFrom(envelopeSequencers_[index], envelopeSequencerReaders_[index], values);
    }

    void publishEnvelopeLevels(const EnvelopeLevels& levels)
    {
        publishTo(envelopeLevels_, envelopeLevelsReaders_, levels);
    }
    void publishOscillator(int32_t index, OscillatorDisplayValues values)
    {
        if (index < 0 || index >= kOscillators)
            return;
        positionResets_[index] += values.tablePositionReset ? 1u : 0u;
        values.positionResets = positionResets_[index];
        publishTo(oscillators_[index], oscillatorReaders_[index], values);
    }

    // False (nothing read) before the first block its readers were there for, or when the render
    // kept writing meanwhile.
    bool readEnvelopeLevels(EnvelopeLevels& levels) const
    {
        return readFrom(envelopeLevels_, envelopeLevelsReaders_, levels);
    }
    bool readOscillator(int32_t index, OscillatorDisplayValues& values) const
    {
        return index >= 0 && index < kOscillators && readFrom(oscillators_[index], oscillatorReaders_[index], values);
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
        publishTo(granular_[index], granularReaders_[index], values);
    }
    void publishDrumKit(const DrumKitDisplayValues& values) { publishTo(drumKit_, drumKitReaders_, values); }
    bool readGranular(int32_t index, GranularDisplayValues& values) const
    {
        return index >= 0 && index < kOscillators && readFrom(granular_[index], granularReaders_[index], values);
    }
    bool readDrumKit(DrumKitDisplayValues& values) const { return readFrom(drumKit_, drumKitReaders_, values); }

private:
    ReadoutReader watch(ReadoutReaders (&readers)[kOscillators], int32_t index)
    {
        return index >= 0 && index < kOscillators ? watch(readers[index]) : ReadoutReader();
    }
    ReadoutReader watch(ReadoutReaders& readers)
    {
        const bool first = !readers.anyReader();
        ReadoutReader reader(readers);
        if (first && firstReaderListener_)
            firstReaderListener_->firstReaderCame();
        return reader;
    }
    static bool isRead(const ReadoutReaders (&readers)[kOscillators], int32_t index)
    {
        return index >= 0 && index < kOscillators && readers[index].anyReader();
    }
    template <typename Record>
    static void publishTo(Core::PublishedRecord<Record>& record, ReadoutReaders& readers, const Record& values)
    {
        const uint32_t opening = readers.opening();
        record.publish(values);
        readers.publishedFor(opening);
    }
    template <typename Record>
    static bool readFrom(const Core::PublishedRecord<Record>& record, const ReadoutReaders& readers, Record& values)
    {
        return readers.publishedForTheseReaders() && record.read(values);
    }

    ReadoutReaders envelopeLevelsReaders_;
    ReadoutReaders oscillatorReaders_[kOscillators];
    ReadoutReaders envelopeSequencerReaders_[kOscillators];
    ReadoutReaders granularReaders_[kOscillators];
    ReadoutReaders drumKitReaders_;
    FirstReaderListener* firstReaderListener_ = nullptr;

    Core::PublishedRecord<EnvelopeSequencerDisplayValues> envelopeSequencers_[kOscillators];
    Core::PublishedRecord<EnvelopeLevels> envelopeLevels_;
    Core::PublishedRecord<OscillatorDisplayValues> oscillators_[kOscillators];
    // The writer's own count, under the processing lock like every publication.
    uint32_t positionResets_[kOscillators] = {};

    Core::PublishedRecord<GranularDisplayValues> granular_[kOscillators];
    Core::PublishedRecord<DrumKitDisplayValues> drumKit_;
    bool grainsPublished_[kOscillators] = {};
};
