#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"

class TiXmlElement;

namespace Merra {

class CView;
class CViewContainer;

// Builds a view tree from a layout document: the children of the root element "UI" become views
// through createView and go into the target container. The framework knows one element,
// "CViewContainer" (rectangle, background colour and bitmap, render layer, children); owners
// add their own elements by overriding createView.
class CXmlLayout {
public:
    explicit CXmlLayout(CViewContainer* target = nullptr) : targetContainer(target) {}
    virtual ~CXmlLayout() = default;

    // A new view for the element, or null to skip it. The base builds "CViewContainer" elements.
    virtual CView* createView(const TiXmlElement* element);

    // False (and nothing built) without a target, for text that does not parse and without "UI".
    bool parseMemory(const char* text, unsigned int length);
    // False when the file cannot be read; otherwise as parseMemory.
    bool parseFile(const char* path);

    // A container for a "CViewContainer" element with its children built; null for other tags.
    CViewContainer* buildContainer(const TiXmlElement* element);
    void addChildren(const TiXmlElement* element, CViewContainer* container);
    CViewContainer* createContainer(const TiXmlElement* element);
    void parseRect(const TiXmlElement* element, CRect& rect);
    // Opaque black when the attribute is absent.
    void parseColor(const TiXmlElement* element, const char* name, CColor& colour);

    // Tags are recognised by this hash of their characters, last to first.
    static uint32_t hashTag(const char* text);

    CViewContainer* targetContainer;  // not owned
};

}  // namespace Merra
