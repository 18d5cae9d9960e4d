#include "source/engine/parameters/HostIdentifierTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One block of the list: for each instance, the prefix printed with it, then each suffix.
struct Block {
    const char* prefix;  // "%2i" / "%i" take the instance, "%s" a note name
    int32_t instances;
    std::vector<const char*> suffixes;
};

const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// clang-format off
std::vector<Block> blocks()
{
    return {
        {"OSC_%2i_", 8, {"Volume", "Gain", "Pan", "Transpose", "FineTune", "StartPhase", "Noise", "NoiseType",
            "NoiseColor", "NoiseRate", "RandomPitch", "XCite", "Crusher", "Formant", "Sync", "SyncEnvAmount",
            "SyncEnvCurve", "SyncEnvLength", "LPF", "HPF", "LP_HP_Slope", "SPRECTRAL", "SPRECTRAL_flip",
            "sp.var.speed", "sp.var.streght", "FMAmnt", "FMShape", "AMAmnt", "AMShape", "FMAMRate", "SuperMix",
            "SuperTune", "SuperSpread", "SuperVoices", "SuperOctaves", "SuperVibFreq", "SuperVibLevel",
            "SuperVibFadeIn", "Chorder1Enabled", "Chorder2Enabled", "Chorder3Enabled", "Chorder4Enabled",
            "Chorder1Offset", "Chorder2Offset", "Chorder3Offset", "Chorder4Offset", "Chorder1Tune", "Chorder2Tune",
            "Chorder3Tune", "Chorder4Tune", "Chorder1Pan", "Chorder2Pan", "Chorder3Pan", "Chorder4Pan",
            "Chorder1Vol", "Chorder2Vol", "Chorder3Vol", "Chorder4Vol", "SubOscVolume", "SubOscShape",
            "SubOscOctave", "SampleStart", "SampleDelay", "SampleRandomOffset", "SampleKeytrack", "SampleRootShift",
            "SampleStackSlot1Vol", "SampleStackSlot2Vol", "SampleStackSlot3Vol", "SampleStackSlot4Vol",
            "SampleStackSlot1Transpose", "SampleStackSlot2Transpose", "SampleStackSlot3Transpose",
            "SampleStackSlot4Transpose", "SampleStackSlot1Pan", "SampleStackSlot2Pan", "SampleStackSlot3Pan",
            "SampleStackSlot4Pan", "SampleStackSlot1RootShift", "SampleStackSlot2RootShift",
            "SampleStackSlot3RootShift", "SampleStackSlot4RootShift", "Microfade", "WTEnvEnabled", "WTEnvStrength",
            "WTEnvPhase", "WTEnvSmooth", "WTEnvFlip", "WTEnvSeqSpeed", "WTEnvSeqSpeedSync", "WTOFFSET"}},
        {"AMP_%2i_", 4, {"Volume", "Velocity", "Pan", "Spread", "Spike", "SpikeCurve", "KeytrackPan", "Velo2Spike"}},
        {"FLT_%2i_", 4, {"Cutoff", "CutoffEnvAmount", "CutoffVelAmount", "Resonance", "ResonanceVel", "Additional",
            "VelToAdditional", "VelToEnvAmount", "Keytrack"}},
        {"ENV_%2i_", 8, {"Attack", "AttackCrv", "Hold", "Decay", "DecayCrv", "Sustain", "Release", "ReleaseCrv"}},
        {"MODENV_%i_", 8, {"Enabled", "TIMESCALE", "OFFSET"}},
        {"ARP_%i_", 8, {"Speed", "Octaves", "Gate", "PattLen", "PattIndex", "Enabled", "VeloAmount"}},
        {"PITCH_%i_", 8, {"Range", "Steps", "Flip", "Keytrack", "PBInertia", "PortaMode", "PortaTime", "PortaCurve",
            "ENVEnabled", "TIMESCALE"}},
        {"LFO_%i_", 4, {"Shape", "Phase", "Offset", "Sync", "Rate", "Fadein", "Delay"}},
        {"SHP_%i_", 4, {"Level", "EQ1Gain", "EQ1Freq", "EQ1Q", "EQ2Gain", "EQ2Freq", "EQ2Q", "Velo"}},
        {"", 1, {"SEQ_Enabled", "SEQ_(null)_Length", "SEQ_(null)_Speed", "SEQ_(null)_null_Velocity"}},
        {"TG%i_", 8, {"Enabled", "Speed", "Length", "Mix", "Contour", "Width", "Gate", "Decay", "Delay", "FadeIn"}},
        {"", 1, {"MixMasterVolume", "MixOscillatorsVolume", "MixDrumKitVolume", "MasterFLT_Enable",
            "MasterFLT_Cutoff", "MasterFLT_Resonance", "MasterFLT_Additional", "MasterFLT_Gain", "GlobalShuffle",
            "Macro1", "Macro2", "Macro3", "Macro4", "Macro5"}},
        {"DRUM_%s_", 12, {"transpose", "volume", "pan", "spike", "delay", "lpf", "hpf", "start", "end", "gain"}},
        {"OSC_%2i_", 8, {"SampleStackSlot1Fine", "SampleStackSlot2Fine", "SampleStackSlot3Fine",
            "SampleStackSlot4Fine", "GrainPosition", "GrainSpeed", "GrainDensity", "GrainSize", "GrainRndPos",
            "GrainRndPitch", "GrainRndDir", "GrainSprdPitch", "GrainSprdPan", "GrainEnvShape", "GranularEnvEnabled",
            "GranularEnvSpeedSync", "GranularEnvSpeed", "GranularEnvtrength", "GranularEnvFlip",
            "GranularRangeStart", "GranularRangeEnd", "GranularTransient"}},
        {"OSC_%2i_", 8, {"EndlessSubEnabled"}},
        {"FLT_%2i_", 4, {"ResoMode"}},
        {"ARP_%i_", 8, {"Humanize", "Shift", "StrumStrgth"}},
        {"", 1, {"MasterFLT_Keytrack"}},
    };
}
// clang-format on

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string printPrefix(const char* prefix, int32_t instance)
{
    char buffer[32];
    const std::string format = prefix;
    if (format.find("%s") != std::string::npos)
        std::snprintf(buffer, sizeof buffer, prefix, kNoteNames[instance]);
    else
        std::snprintf(buffer, sizeof buffer, prefix, instance);
    return buffer;
}
#pragma GCC diagnostic pop

// The identifiers in one block of text, each terminated, in list order; the lookup searches
// their positions sorted by text.
static_assert(kNumHostIdentifiers <= 65536, "positions of 16 bits");
struct Table {
    std::string texts;
    std::vector<uint32_t> starts;
    std::vector<uint16_t> byText;

    Table()
    {
        starts.reserve(kNumHostIdentifiers);
        for (const Block& block : blocks())
            for (int32_t m = 0; m < block.instances; ++m) {
                const std::string prefix = printPrefix(block.prefix, m);
                for (const char* suffix : block.suffixes) {
                    starts.push_back(uint32_t(texts.size()));
                    texts += prefix;
                    texts += suffix;
                    texts += '\0';
                }
            }
        texts.shrink_to_fit();
        byText.resize(starts.size());
        for (size_t i = 0; i < byText.size(); ++i)
            byText[i] = uint16_t(i);
        // An identifier listed twice would be found at its first position.
        std::stable_sort(byText.begin(), byText.end(),
                         [this](uint16_t a, uint16_t b) { return std::strcmp(text(a), text(b)) < 0; });
    }

    const char* text(size_t position) const { return texts.data() + starts[position]; }
};

const Table& table()
{
    static const Table instance;
    return instance;
}

}  // namespace

const char* getHostIdentifier(int32_t index)
{
    const Table& t = table();
    if (index < 0 || index >= static_cast<int32_t>(t.starts.size()))
        return nullptr;
    return t.text(static_cast<size_t>(index));
}

int32_t findHostIdentifier(const char* identifier)
{
    if (!identifier)
        return -1;
    const Table& t = table();
    const auto found = std::lower_bound(t.byText.begin(), t.byText.end(), identifier,
                                        [&t](uint16_t position, const char* text) {
                                            return std::strcmp(t.text(position), text) < 0;
                                        });
    if (found == t.byText.end() || std::strcmp(t.text(*found), identifier) != 0)
        return -1;
    return *found;
}
