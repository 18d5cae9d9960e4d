// Solo and mute of the eight oscillators and twelve drum slots, kept as one group of 20 channels.
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"

namespace {

// Oscillators take channels 0 to 7 and drum slots 8 to 19, so drum slot 3 is channel 11.
constexpr int32_t kOscChannels = 8;
constexpr int32_t kDrumChannels = 12;

// First channel and count of a kind (3 oscillators, 4 drum slots); count 0 for any other kind.
void channelRange(int32_t kind, int32_t& first, int32_t& count)
{
    first = kind == 4 ? kOscChannels : 0;
    count = kind == 3 ? kOscChannels : kind == 4 ? kDrumChannels : 0;
}

}  // namespace

// Calls step once for each channel, the kind that holds c first and ascending within a kind: c =
// 10 gives 8 to 19, then 0 to 7.
template <typename Step>
void CQuorvel::forEachChannelFrom(int32_t c, Step step)
{
    const bool oscFirst = c < kOscChannels;
    for (int32_t pass = 0; pass < 2; ++pass) {
        const bool osc = (pass == 0) == oscFirst;
        const int32_t first = osc ? 0 : kOscChannels;
        const int32_t count = osc ? kOscChannels : kDrumChannels;
        for (int32_t i = first; i < first + count; ++i)
            step(i);
    }
}

int32_t CQuorvel::countSoloedChannels()
{
    int32_t n = 0;
    for (int32_t c = 0; c < kNumSoloMuteChannels; ++c)
        n += soloMuteChannel(c).solo ? 1 : 0;
    return n;
}

// Passes on the stored mute alone, since solo reaches the dispatcher only as the mutes it causes.
// Channel 11 goes out as drum slot 3; without a dispatcher the flag is just kept.
void CQuorvel::sendChannelMute(int32_t c)
{
    if (!dispatcher_)
        return;
    if (c < kOscChannels)
        dispatcher_->setGeneratorMuted(c, soloMuteChannel(c).mute);
    else
        dispatcher_->setDrumSlotMuted(c - kOscChannels, soloMuteChannel(c).mute);
}

// While muteGuard_ is set, a nested call only stores and sends, so the restore started by
// setChannelSolo below can't trigger the solo rules again.
void CQuorvel::setChannelMute(int32_t c, bool mute)
{
    SoloMute& channel = soloMuteChannel(c);
    const bool old = channel.mute;
    channel.mute = mute;
    if (!muteGuard_) {
        muteGuard_ = 1;
        const int32_t soloed = countSoloedChannels();
        if (old && !mute && soloed > 0) {
            // Unmuting a channel while others are soloed makes it one of them.
            channel.solo = true;
            soloGuard_ = 0;
        } else if (!old && mute && soloed == 1 && channel.solo) {
            // Muting the only soloed channel ends the solo, then the channel stays muted.
            setChannelSolo(c, false);
            // The restore has just written savedMute into this channel, which may be false.
            channel.mute = true;
        }
        muteGuard_ = 0;
    }
    sendChannelMute(c);
}

// The flag is stored before the guard test and before any mute changes, because setChannelMute
// counts the soloed channels to choose its case.
void CQuorvel::setChannelSolo(int32_t c, bool solo)
{
    soloMuteChannel(c).solo = solo;
    if (soloGuard_)
        return;
    soloGuard_ = 1;
    bool others = false;
    for (int32_t i = 0; i < kNumSoloMuteChannels; ++i)
        others = others || (i != c && soloMuteChannel(i).solo);
    // With only channel 5 muted, soloing channel 2 saves that state, then mutes all but channel 2.
    // Ending the solo brings back the one mute on 5.
    if (solo && !others) {
        forEachChannelFrom(c, [&](int32_t i) {
            SoloMute& channel = soloMuteChannel(i);
            channel.savedMute = channel.mute;
            setChannelMute(i, i != c);
        });
    } else if (solo) {
        // savedMute is left alone here, as the current mutes come from the solo already running.
        setChannelMute(c, false);
    } else if (!others) {
        forEachChannelFrom(c, [&](int32_t i) { setChannelMute(i, soloMuteChannel(i).savedMute); });
    } else {
        setChannelMute(c, true);
    }
    soloGuard_ = 0;
}

// An index of -1 means the whole kind, and a negative mute or solo leaves that state unchanged.
// Mute goes first, so a solo in the same call saves the new mute.
void CQuorvel::setSoloMute(int32_t kind, int32_t index, int32_t mute, int32_t solo)
{
    int32_t first = 0;
    int32_t count = 0;
    channelRange(kind, first, count);
    if (count == 0 || index < -1 || index >= count)
        return;
    const int32_t begin = index < 0 ? first : first + index;
    const int32_t end = index < 0 ? first + count : begin + 1;
    if (mute >= 0)
        for (int32_t c = begin; c < end; ++c)
            setChannelMute(c, mute != 0);
    if (solo >= 0)
        for (int32_t c = begin; c < end; ++c)
            setChannelSolo(c, solo != 0);
}

// A whole kind reads as muted or soloed only if all its channels are; one clear flag turns the
// result to 0. An unknown kind or index gives 0 for both, and either pointer may be null.
void CQuorvel::getSoloMute(int32_t kind, int32_t index, int32_t* mute, int32_t* solo) const
{
    int32_t first = 0;
    int32_t count = 0;
    channelRange(kind, first, count);
    int32_t muted = 0;
    int32_t soloed = 0;
    if (count > 0 && index >= -1 && index < count) {
        const int32_t begin = index < 0 ? first : first + index;
        const int32_t end = index < 0 ? first + count : begin + 1;
        muted = soloed = 1;
        for (int32_t c = begin; c < end; ++c) {
            const SoloMute& channel = c < kOscChannels ? oscSoloMute[c] : drumSoloMute[c - kOscChannels];
            muted &= channel.mute ? 1 : 0;
            soloed &= channel.solo ? 1 : 0;
        }
    }
    if (mute)
        *mute = muted;
    if (solo)
        *solo = soloed;
}

// Writes the flags directly, because ending the last solo through setChannelSolo would bring saved
// mutes back.
void CQuorvel::clearSoloMute(int32_t /*flags*/)
{
    for (int32_t c = 0; c < kNumSoloMuteChannels; ++c) {
        soloMuteChannel(c).solo = false;
        soloMuteChannel(c).mute = false;
        sendChannelMute(c);
    }
}

void CQuorvel::removeOscSoloMuteSlot(int32_t slot)
{
    if (slot < 0 || slot >= kOscChannels)
        return;
    // Ascending order reads each neighbour before it is overwritten: removing slot 5 copies 6 to
    // 5, then 7 to 6.
    for (int32_t c = slot; c + 1 < kOscChannels; ++c) {
        oscSoloMute[c].solo = oscSoloMute[c + 1].solo;
        oscSoloMute[c].mute = oscSoloMute[c + 1].mute;
    }
    for (int32_t c = 0; c < kOscChannels; ++c)
        sendChannelMute(c);
}
