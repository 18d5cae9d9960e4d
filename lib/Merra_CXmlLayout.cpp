/*
 * Turns layout XML into a tree of views inside targetContainer. parseFile reads the bytes and
 * hands them to parseMemory, which finds the "UI" root and walks its child elements. Each element
 * passes through the virtual createView, and a container element builds its own children the same
 * way, so an override also sees nested elements. A subtree is complete before it is added to its
 * parent.
 */
#include "lib/Merra_CXmlLayout.h"

#include <tinyxml.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "CORE/CFastFile.h"
#include "CORE/XmlText.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"

namespace Merra {

namespace {

const uint32_t kContainerHash = CXmlLayout::hashTag("CViewContainer");

// The children are the run of elements from the first child element up to the first node of
// another kind (a comment or a text ends the list).
template <class Visit>
void forEachChildElement(const TiXmlElement* element, Visit visit)
{
    for (const TiXmlNode* node = element ? element->FirstChildElement() : nullptr; node; node = node->NextSibling()) {
        const TiXmlElement* child = node->ToElement();
        if (!child)
            break;
        visit(child);
    }
}

void addBuilt(CViewContainer* container, CView* view)
{
    // A successful addView takes over the new view's reference. On refusal the reference is still
    // held here and must be dropped, or the view would leak.
    if (view && !container->addView(view))
        view->forget();
}

}  // namespace

uint32_t CXmlLayout::hashTag(const char* text)
{
    uint32_t h = 5381;
    if (!text)
        return h;
    // Each step multiplies by 33 and XORs in the sign-extended character, wrapping at 32 bits: "A"
    // gives 5381 * 33 = 177573, XOR 65 = 177636. Changing the order or the signedness would change
    // the hashes that tags are compared by.
    for (size_t i = std::char_traits<char>::length(text); i-- > 0;)
        h = uint32_t(int32_t(static_cast<signed char>(text[i]))) ^ (33u * h);
    return h;
}

CView* CXmlLayout::createView(const TiXmlElement* element)
{
    return buildContainer(element);
}

bool CXmlLayout::parseMemory(const char* text, unsigned int length)
{
    if (!text || !targetContainer)
        return false;
    TiXmlDocument document;
    if (!Core::parse_xml_text(document, std::string_view(text, length)))
        return false;
    const TiXmlElement* root = document.FirstChildElement("UI");
    if (!root)
        return false;
    // Views are appended to what the target already holds, and a root without usable children
    // still counts as success.
    addChildren(root, targetContainer);
    return true;
}

bool CXmlLayout::parseFile(const char* path)
{
    if (!path)
        return false;
    Core::CFastFile file;
    uint64_t size = 0;
    // The path is passed as an argument to "%s", so a percent sign in it is not read as a format.
    void* data = file.read_all("%s", &size, path);
    if (!data)
        return false;
    bool built = false;
    // parseMemory takes an unsigned int length; a larger file is refused rather than cut short by
    // the cast.
    if (size <= std::numeric_limits<unsigned int>::max())
        built = parseMemory(static_cast<const char*>(data), static_cast<unsigned int>(size));
    std::free(data);
    return built;
}

CViewContainer* CXmlLayout::buildContainer(const TiXmlElement* element)
{
    if (!element || !element->Value() || !*element->Value() || hashTag(element->Value()) != kContainerHash)
        return nullptr;
    CViewContainer* container = createContainer(element);
    addChildren(element, container);
    return container;
}

void CXmlLayout::addChildren(const TiXmlElement* element, CViewContainer* container)
{
    if (!container)
        return;
    forEachChildElement(element, [&](const TiXmlElement* child) { addBuilt(container, createView(child)); });
}

void CXmlLayout::parseRect(const TiXmlElement* element, CRect& rect)
{
    const char* x = element->Attribute("x");
    const char* y = element->Attribute("y");
    const char* w = element->Attribute("w");
    const char* h = element->Attribute("h");
    const char* x2 = element->Attribute("x2");
    const char* y2 = element->Attribute("y2");
    rect = CRect();
    if (x)
        rect.left = std::atoi(x);
    if (y)
        rect.top = std::atoi(y);
    // Width and height are relative to left and top, so x and y must be read first. An explicit x2
    // or y2 is applied last and wins: x=10, w=50 gives right 60, but adding x2=40 makes it 40.
    if (w)
        rect.right = rect.left + std::atoi(w);
    if (h)
        rect.bottom = rect.top + std::atoi(h);
    if (x2)
        rect.right = std::atoi(x2);
    if (y2)
        rect.bottom = std::atoi(y2);
}

void CXmlLayout::parseColor(const TiXmlElement* element, const char* name, CColor& colour)
{
    colour = CColor(0, 0, 0, 255);
    const char* text = element && name ? element->Attribute(name) : nullptr;
    if (!text)
        return;
    if (*text == '#')
        ++text;
    uint8_t* components[] = {&colour.red, &colour.green, &colour.blue, &colour.alpha};
    for (uint8_t* component : components) {
        if (!*text)
            break;
        // Two hex digits fill one component, and components without digits keep their default:
        // "#FF8000" gives 255, 128, 0 with alpha still 255. A lone last digit is read by itself,
        // so "F" gives 15, and the step of 1 stops at the terminator.
        const char pair[3] = {text[0], text[1], 0};
        *component = uint8_t(std::strtol(pair, nullptr, 16));
        text += text[1] ? 2 : 1;
    }
}

CViewContainer* CXmlLayout::createContainer(const TiXmlElement* element)
{
    CRect rect;
    parseRect(element, rect);
    CColor colour;
    parseColor(element, "bg_color", colour);
    auto* container = new CViewContainer(rect);
    if (const char* name = element->Attribute("background")) {
        if (CBitmap* bitmap = getSkinFile()->getBitmap(name))
            container->setBackground(bitmap);
    }
    container->setBackgroundColor(colour);
    const char* layer = element->Attribute("layer");
    container->setBlendMode(layer ? std::atoi(layer) : 0);
    return container;
}

}  // namespace Merra
