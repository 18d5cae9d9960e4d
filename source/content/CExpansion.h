#pragma once

#include <string>

// One installed expansion: its name, how it is stored and its conversion folders.
class CExpansion {
public:
    enum Kind { kFolder = 0, kContainer = 1 };

    CExpansion(std::string name, int kind) : name(std::move(name)), kind(kind) {}

    const std::string& getName() const { return name; }
    int getKind() const { return kind; }

    // Where converted shapes, samples, granular files and resampler files go.
    const std::string& getConversionFolder1() const { return conversionFolders[0]; }
    const std::string& getConversionFolder2() const { return conversionFolders[1]; }
    const std::string& getConversionFolder3() const { return conversionFolders[2]; }
    const std::string& getConversionFolder4() const { return conversionFolders[3]; }

private:
    std::string name;
    int kind;
    std::string conversionFolders[4];
};
