// Fuzz target of the tooltip text file: the line reader on the bytes, then the shown form of
// every value.
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "source/editor/ToolTipText.h"

QV_FUZZ_TARGET(toolTipText, "tooltip-text")
{
    const std::string file(reinterpret_cast<const char*>(data), size);
    ToolTipTexts texts;
    parseToolTipText(file, texts);
    for (const auto& entry : texts)
        (void)cutToCharacters(formatToolTipText(entry.second), 1024);
}

namespace fuzz {

void addToolTipSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds)
{
    const std::string files[] = {
        "\"OSC_%2i_Volume\"=\"osc volume|sets the volume level for this oscillator\"\r\n"
        "\"ENV_%2i_Attack\"=\"env attack|this sets the attack phase of the envelope|attack 0 means the envelope "
        "will start immediately, a higher attack value fades smoothly to the next phase (hold)\"\r\n\r\n",
        "a==b=c\rno equals here\n=empty key\n\"q\"\"uote\"=\"x\"\"\"\"y\"\nlast=line without a break",
    };
    for (const std::string& file : files)
        seeds["tooltip-text"].emplace_back(file.begin(), file.end());
}

}  // namespace fuzz
