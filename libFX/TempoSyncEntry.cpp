/*
 * Turns note lengths in bars into labelled entries and converts them to milliseconds at a tempo.
 * BuildTempoSyncLabels fills a list set by set, so an index has meaning only together with the
 * divisions and flags used to build it. tempoSyncToMs needs no list and works from its own table
 * of beats.
 */
#include "libFX/TempoSyncEntry.h"

#include <cstdio>

namespace libFX {

namespace {

TempoSyncEntry makeEntry(float bars, TempoSyncEntry::Kind kind)
{
    // A length below one bar is written as a fraction, 0.0625 giving 1/16; a longer one as a count
    // of bars. A 2-bar triplet reads "2T Bars" and "2/1T", with factor 1.333.
    const int32_t perBar = bars < 1.0f ? static_cast<int32_t>(1.0f / bars) : 1;
    const int32_t count = bars > 1.0f ? static_cast<int32_t>(bars + 0.02f) : 1;
    const char* plural = bars > 1.0f && count > 1 ? "s" : "";
    const char* suffix = kind == TempoSyncEntry::kTriplet ? "T" : kind == TempoSyncEntry::kDotted ? "D" : "";

    TempoSyncEntry entry{};
    if (perBar < 2)
        std::snprintf(entry.label, sizeof entry.label, "%i%s Bar%s", count, suffix, plural);
    else
        std::snprintf(entry.label, sizeof entry.label, "%i/%i%s", count, perBar, suffix);
    std::snprintf(entry.shortLabel, sizeof entry.shortLabel, "%i/%i%s", count, perBar, suffix);

    entry.factor = kind == TempoSyncEntry::kTriplet ? bars * 0.6666666666666666
                 : kind == TempoSyncEntry::kDotted  ? bars * 1.5
                                                    : double(bars);
    entry.kind = kind;
    return entry;
}

void appendSet(TempoSyncList& list, const float* divisions, TempoSyncEntry::Kind kind)
{
    // The array must end with a value that is not positive, since no length is passed.
    for (const float* bars = divisions; *bars > 0.0f; ++bars)
        list.push_back(makeEntry(*bars, kind));
}

double entryFactor(const TempoSyncList& list, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return 1.0;
    return static_cast<float>(list[static_cast<size_t>(index)].factor);
}

}  // namespace

TempoSyncList& BuildTempoSyncLabels(TempoSyncList& list, const float* divisions, uint32_t flags)
{
    list.clear();
    if (!divisions)
        return list;
    if (flags & TempoSyncEntry::kPlain)
        appendSet(list, divisions, TempoSyncEntry::kPlain);
    if (flags & TempoSyncEntry::kTriplet)
        appendSet(list, divisions, TempoSyncEntry::kTriplet);
    if (flags & TempoSyncEntry::kDotted)
        appendSet(list, divisions, TempoSyncEntry::kDotted);
    return list;
}

double TempoSyncEntryToMs(const TempoSyncList& list, int32_t index, double tempo)
{
    // Written as a negated comparison so that a tempo that is not a number is caught too.
    if (!(tempo > 0.0))
        tempo = 1.0;  // keeps the length finite; callers pass a positive tempo
    // A bar lasts four beats: at 120 BPM that is 2 s, so a factor of 0.25 gives 500 ms.
    return entryFactor(list, index) * (60.0 / tempo * 4.0) * 1000.0;
}

double TempoSyncEntryToMsScaled(const TempoSyncList& list, int32_t index, double tempo, double scale)
{
    // The 0.001 turns milliseconds into seconds before scaling: 500 ms with a scale of 44100 gives
    // 22050.
    return TempoSyncEntryToMs(list, index, tempo) * scale * 0.001;
}

float tempoSyncToMs(uint32_t division, float tempo)
{
    if (tempo == 0.0f)
        tempo = 1.0f;
    const float beatMs = 60000.0f / tempo;
    static constexpr float kBeats[] = {0.125f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
    if (division < 6)
        return beatMs * kBeats[division];
    // At 120 BPM, division 8 is 0.5 x 1.5 beats, or 375 ms; division 14 is 0.5 x 2/3 beats, about
    // 167 ms.
    if (division < 12)
        return beatMs * (kBeats[division - 6] * 1.5f);
    if (division < 18)
        return beatMs * (kBeats[division - 12] * (2.0f / 3.0f));
    return 100.0f;
}

}  // namespace libFX
