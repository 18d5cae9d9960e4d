// Fuzz target of the host application's audio-region drag text: the region reader on the bytes
// as a zero-ended text, and the drop filter that judges such a text by the file it names.
#include <map>
#include <string>
#include <vector>

#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_HostRegionDrag.h"
#include "fuzz/FuzzTargets.h"
#include "platform/gui/dnd/DragData.h"

QV_FUZZ_TARGET(hostRegionDrag, "host-region-drag")
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string fileName;
    int32_t start = 0, end = 0;
    (void)Merra::parseHostRegionDrag(text.c_str(), fileName, &start, &end);
    gui::MemoryDragData dropped;
    dropped.setText(data, size);
    Merra::CDragContainer drag(&dropped);
    (void)Merra::CDragContainer::matchFileExtension(&drag, "wav|aiff|aif|zip", true, false);
}

namespace fuzz {

void addEditorSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds)
{
    const std::string regions[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vst-xml version=\"1.0\">\n  <region>\n"
        "    <filename>/home/user/Audio/Take 3.wav</filename>\n    <start>44100</start>\n"
        "    <end>88200</end>\n  </region>\n</vst-xml>\n",
        "<vst-xml><region><filename>C:\\Audio\\loop.aif</filename><start>  12</start></region></vst-xml>",
        "<vst-xml><other/><region><end>-5</end><filename/></region><region><filename>b.zip</filename></region>"
        "</vst-xml>",
    };
    for (const std::string& region : regions)
        seeds["host-region-drag"].emplace_back(region.begin(), region.end());
}

}  // namespace fuzz
