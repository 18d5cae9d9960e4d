#pragma once

#include <string>

namespace Core {
class CDataStore;
}

// The MIDI controller map as the preset tree keeps it: its XML text under "xml_mca" of the root
// folder. The controller assignments themselves come with the MIDI intake.
class CMidi2ParameterHandler {
public:
    void saveToChunk(Core::CDataStore* store) const;
    // A tree without the key leaves the map empty.
    void loadFromChunk(Core::CDataStore* store);
    void loadMapXml(const char* text) { xml_ = text ? text : ""; }
    const std::string& getMapXml() const { return xml_; }

private:
    std::string xml_;
};
