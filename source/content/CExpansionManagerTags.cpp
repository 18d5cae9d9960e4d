// The two-letter tags of sound categories, and their drawing.
#include <cstring>

#include "CORE/StringUtils.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CRect.h"
#include "source/content/CExpansionManager.h"
#include "source/editor/EditorFonts.h"

namespace {

struct CategoryTag {
    const char* name;
    const char* tag;
};

constexpr CategoryTag kCategoryTags[] = {
    {"Bass", "BA"},     {"Bassline", "BA"},  {"Lead", "LD"},       {"Leads", "LD"},      {"Leadsound", "LD"},
    {"Arp", "AR"},      {"Effects", "FX"},   {"Pad", "PD"},        {"Plucked", "PL"},    {"Sequence", "SQ"},
    {"Sequences", "SQ"}, {"Synth", "SY"},    {"Guitar", "GT"},     {"Organ", "OR"},      {"Woodwind", "WW"},
    {"Piano", "PN"},    {"Vocal", "VO"},     {"Drum", "DR"},       {"drum Loop", "DL"},  {"Chord", "CH"},
    {"Strings", "ST"},  {"Bell", "BL"},      {"Athmosphere", "AT"}, {"Mallet", "MA"},
};

}  // namespace

const char* CExpansionManager::getCategoryTag(const char* name)
{
    const char* text = name ? name : "";
    for (const CategoryTag& row : kCategoryTags)
        if (Core::equals_nocase(text, row.name))
            return row.tag;
    // One buffer per thread: the browsers draw on the GUI thread, the index on its job.
    thread_local char categoryTagBuffer[3];
    size_t length = 0;
    for (; length < 2 && text[length]; ++length)
        categoryTagBuffer[length] = Core::upper_ascii(text[length]);
    categoryTagBuffer[length] = 0;
    return categoryTagBuffer;
}

void CExpansionManager::drawCategoryTag(Merra::CDrawContext* context, const Merra::CRect& rect, const char* name,
                                        const Merra::CColor& colour)
{
    if (!context)
        return;
    const double size = static_cast<double>(static_cast<int>(rect.getWidth())) * 0.8;
    context->setFont(&Merra::kFontMyriadProBold, size, 0);
    context->setFontColor(colour);
    context->drawString(getCategoryTag(name), rect, true, Merra::kCenterText);
}
