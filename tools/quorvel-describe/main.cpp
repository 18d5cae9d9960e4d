// Prints the module's plug-in description and the output pairs of a fresh instance.
#include <cstdio>

#include "CORE/CString.h"
#include "framework/OstraCallback.h"
#include "framework/PluginFactory.h"
#include "framework/PluginInfo.h"

namespace {

void printFourCharCode(uint32_t code)
{
    // Prints the most significant byte first, since each cast to char keeps only the low eight
    // bits of the shifted value: 0x41424344 comes out as ABCD.
    std::printf("%c%c%c%c", char(code >> 24), char(code >> 16), char(code >> 8), char(code));
}

const char* kindName(int32_t kind)
{
    switch (kind) {
    case Ostra::PluginInfo::kInstrument: return "instrument";
    case Ostra::PluginInfo::kEffectWithMidi: return "effect with MIDI";
    // Every other value ends up here, so printRecord prints the raw number beside the name to keep
    // such kinds distinguishable.
    default: return "effect";
    }
}

void printRecord(const Ostra::PluginInfo& info)
{
    std::printf("Plug-in:        %s\n", info.name);
    std::printf("Family:         %s\n", info.familyName);
    std::printf("Vendor:         %s\n", info.vendorName);
    std::printf("Unique id:      ");
    printFourCharCode(info.uniqueId);
    std::printf(" (0x%08X)\n", info.uniqueId);
    std::printf("Version:        %s (0x%X)\n", info.versionText, info.versionNumber);
    std::printf("Kind:           %s (%d)\n", kindName(info.kind), info.kind);
    std::printf("Stereo pairs:   %d in, %d out%s\n", info.inputPairs, info.outputPairs,
                info.hasSidechain ? ", side-chain" : "");
    std::printf("Programs:       %d\n", info.numPrograms);
    std::printf("MIDI channels:  %d\n", info.midiChannels);
}

void printOutputs(Ostra::PluginInfo& info)
{
    // Declared before the core is created, so it outlives the core, which is deleted at the end of
    // this function.
    Ostra::OstraCallback noHost;
    Ostra::IPluginBase* core = Ostra::createPluginInstance(&noHost, info.uniqueId);
    if (!core) {
        std::printf("Could not create the plug-in core.\n");
        return;
    }
    std::printf("Outputs:\n");
    for (int32_t pair = 0; pair < info.outputPairs; ++pair) {
        Core::CStringBufferd<64> name;
        // Names are asked for by channel, two to a pair, so pair 3 asks for index 6. A pair for
        // which the call returns false is skipped, which can leave gaps in the printed numbers.
        if (core->getOutputName(pair * 2, &name))
            std::printf("  %2d  %s\n", pair, name.get());
    }
    delete core;
}

}  // namespace

int main()
{
    Ostra::PluginInfoList list;
    Ostra::getPluginInfoList(list);
    std::printf("%s\n", list.makerText);
    for (int32_t i = 0; i < list.getCount(); ++i) {
        std::printf("\n");
        printRecord(*list.get(i));
        printOutputs(*list.get(i));
    }
    // A core that could not be created is reported only in the text; the loop goes on and the exit
    // status stays 0.
    return 0;
}
