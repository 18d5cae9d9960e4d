/*
 * Walks a TinyXML tree from root to region to its children and turns it into a file name and two
 * sample positions; a missing root or region ends the walk with nothing written.
 */
#include "Controls/Merra_HostRegionDrag.h"

#include <tinyxml.h>

#include <climits>
#include <cstdlib>

#include "CORE/XmlText.h"

namespace Merra {

namespace {

int32_t readPosition(const TiXmlElement* element)
{
    const char* text = element->GetText();
    if (!text)
        return 0;
    // Parsing in 64 bits lets the clamp see values beyond int32_t: "3000000000" becomes
    // 2147483647, and text without a leading number gives 0.
    const long long value = std::strtoll(text, nullptr, 10);
    return int32_t(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

}  // namespace

bool parseHostRegionDrag(const char* xml, std::string& fileName, int32_t* start, int32_t* end)
{
    if (!xml)
        return false;
    TiXmlDocument document;
    (void)Core::parse_xml_text(document, xml);
    const TiXmlElement* root = document.FirstChildElement("vst-xml");
    const TiXmlElement* region = root ? root->FirstChildElement("region") : nullptr;
    if (!region)
        return false;
    const TiXmlElement* file = region->FirstChildElement("filename");
    if (const TiXmlElement* element = region->FirstChildElement("start"); element && start)
        *start = readPosition(element);
    if (const TiXmlElement* element = region->FirstChildElement("end"); element && end)
        *end = readPosition(element);
    if (!file)
        return false;
    const char* name = file->GetText();
    // An empty element has null text, which a std::string must not be assigned from.
    fileName = name ? name : "";
    return true;
}

}  // namespace Merra
