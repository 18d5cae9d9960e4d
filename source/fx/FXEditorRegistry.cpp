/*
 * Keeps a list of kind names with their makers, plus one listener pointer, and finds a maker by
 * comparing the text of the effect's name with the stored kinds.
 */
#include "source/fx/FXEditorRegistry.h"

#include <cstring>
#include <vector>

#include "source/fx/CInsertFX.h"

namespace FXEditorRegistry {
namespace {

struct Entry {
    const char* kind;  // a static text of the editor layer
    Maker maker;
};

std::vector<Entry>& entries()
{
    // Built at the first call, so add also works while other static objects are still being set
    // up.
    static std::vector<Entry> all;
    return all;
}

IFXHostListener* hostListener = nullptr;

}  // namespace

void add(const char* kind, Maker maker)
{
    if (!kind)
        return;
    for (Entry& entry : entries())
        if (std::strcmp(entry.kind, kind) == 0) {
            // Replacing in place keeps kinds unique, so createEditor can stop at the first match.
            entry.maker = maker;
            return;
        }
    entries().push_back({kind, maker});
}

IFXEditor* createEditor(CInsertFX& effect)
{
    const char* kind = effect.getName();
    if (!kind)
        return nullptr;
    for (const Entry& entry : entries())
        if (std::strcmp(entry.kind, kind) == 0)
            return entry.maker ? entry.maker(effect) : nullptr;
    return nullptr;
}

void setHostListener(IFXHostListener* listener) { hostListener = listener; }

IFXHostListener* getHostListener() { return hostListener; }

}  // namespace FXEditorRegistry
