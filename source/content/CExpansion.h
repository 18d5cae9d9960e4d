#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "source/content/ContentMask.h"

// One installed expansion: its name, how it is stored and its conversion folders.
class CExpansion {
public:
    enum Kind { kFolder = 0, kContainer = 1 };

    CExpansion(std::string name, int kind) : name(std::move(name)), kind(kind) {}
    CExpansion(int64_t id, std::string name, int kind, std::string root)
        : name(std::move(name)), kind(kind), id(id), root(std::move(root))
    {
    }

    const std::string& getName() const { return name; }
    int getKind() const { return kind; }
    int64_t getId() const { return id; }
    // The expansion's folder, with '/' separators and no trailing slash.
    const std::string& getRoot() const { return root; }

    // Where converted shapes, samples, granular files and resampler files go.
    const std::string& getConversionFolder1() const { return conversionFolders[0]; }
    const std::string& getConversionFolder2() const { return conversionFolders[1]; }
    const std::string& getConversionFolder3() const { return conversionFolders[2]; }
    const std::string& getConversionFolder4() const { return conversionFolders[3]; }

    // Called with the form of the container file the expansion was opened from: a masked
    // ("TCVQ") container switches the content mask on with the fixed mask table, so entries read
    // through the expansion can be unmasked with applyContentMask.
    void setContainerForm(bool reversedForm)
    {
        reversedContainer = reversedForm ? 1 : 0;
        contentMaskOn = reversedForm ? 1 : 0;
        if (reversedForm)
            fillContentMask(contentMask);
    }

    // A container expansion's entries by name (the relative path without its leading '/'). The
    // container file reader is not built: whoever registers the expansion hands the entries over.
    void setContainerEntries(std::map<std::string, std::string> entries) { containerEntries = std::move(entries); }
    // Null when the container has no such entry.
    const std::string* findContainerEntry(const std::string& name) const
    {
        const auto found = containerEntries.find(name);
        return found == containerEntries.end() ? nullptr : &found->second;
    }

    // Read directly by the content readers; the mask acts only while contentMaskOn is not 0.
    uint8_t reversedContainer = 0;
    uint64_t contentMaskOn = 0;
    uint8_t contentMask[kContentMaskLength] = {};

private:
    std::string name;
    int kind;
    int64_t id = 0;
    std::string root;
    std::string conversionFolders[4];
    std::map<std::string, std::string> containerEntries;
};
