#pragma once

#include <cstdint>
#include <map>
#include <string>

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

    // A container expansion's entries by name (the relative path without its leading '/'). The
    // container file reader is not built: whoever registers the expansion hands the entries over.
    void setContainerEntries(std::map<std::string, std::string> entries) { containerEntries = std::move(entries); }
    // Null when the container has no such entry.
    const std::string* findContainerEntry(const std::string& name) const
    {
        const auto found = containerEntries.find(name);
        return found == containerEntries.end() ? nullptr : &found->second;
    }

private:
    std::string name;
    int kind;
    int64_t id = 0;
    std::string root;
    std::string conversionFolders[4];
    std::map<std::string, std::string> containerEntries;
};
