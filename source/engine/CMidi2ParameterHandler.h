#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "source/engine/IQuorvelMidiListener.h"

class CQuorvel;
class CQuorvelParam;
namespace Core {
class CDataStore;
}
namespace Ostra {
class IPluginParameter;
}

// MIDI learn: for each controller number an ordered list of parameters that follow it. The map
// travels as a small XML text in presets, in assignment files and in the "DefaultMCA" setting.
//
// The controller lists change only under the core's processing lock, so the audio thread reads
// them safely. The assignment table (rows for the editor's list view) is a snapshot with its own
// lock: a background preset load may rebuild it while the editor reads rows.
class CMidi2ParameterHandler : public IQuorvelMidiListener {
public:
    // Kind 0: a host parameter of the core; kind 1: an editor parameter (next/previous preset).
    struct Target {
        Ostra::IPluginParameter* parameter = nullptr;
        int32_t kind = 0;
        CQuorvelParam* hostParameter = nullptr;
    };

    // Texts whose elements nest deeper are refused before parsing: the parser recurses per level.
    static constexpr int32_t kMaxXmlDepth = 64;

    explicit CMidi2ParameterHandler(CQuorvel* core);
    ~CMidi2ParameterHandler();
    CMidi2ParameterHandler(const CMidi2ParameterHandler&) = delete;
    CMidi2ParameterHandler& operator=(const CMidi2ParameterHandler&) = delete;

    void onMidiEvent(const Ostra::MidiRecord& record) override;

    // Controllers 128..255 add nothing.
    void assignPluginParam(uint8_t controller, Ostra::IPluginParameter* parameter);
    void assignQuorvelParam(uint8_t controller, CQuorvelParam* parameter);
    // Removes the first matching entry of the controller's list; for 128..255 (callers pass
    // 255) the first one found scanning controllers 0..127.
    void unassignPluginParam(uint8_t controller, Ostra::IPluginParameter* parameter);
    void unassignQuorvelParam(uint8_t controller, CQuorvelParam* parameter);
    bool isPluginParamAssigned(Ostra::IPluginParameter* parameter);
    bool isQuorvelParamAssigned(CQuorvelParam* parameter);

    // The table as last rebuilt. A row outside it gives controller 0 and an empty name.
    int32_t getAssignmentCount();
    int32_t getAssignmentController(int32_t row);
    std::string getAssignmentName(int32_t row);
    // Removes the list entry the row describes; the table stays as it is. Nothing for a row
    // outside the table.
    void removeAssignment(int32_t row);
    void clearAssignments();
    void rebuildAssignmentTable();

    // The text under "xml_mca" of the store's current folder.
    void saveToChunk(Core::CDataStore* store);
    void loadFromChunk(Core::CDataStore* store);
    std::string buildMapXml();
    // Replaces the map; a text that is not a map (or nests too deep) leaves it empty.
    void loadMapXml(const std::string& text);
    void saveToFile(const char* path);
    // An unreadable file changes nothing.
    void loadFromFile(const char* path);

    // The entries of one controller (tests and the assignment view); empty outside 0..127.
    std::vector<Target> getTargets(int32_t controller);

    // Whether the text's elements nest at most maxDepth levels, counted without parsing.
    static bool nestingWithin(const std::string& text, int32_t maxDepth);

private:
    // The core's parameter of the internal name, or null.
    CQuorvelParam* coreParameterNamed(const char* id) const;
    struct Row {
        uint8_t controller = 0;
        std::string name;
        Target target;
    };
    using Lists = std::vector<Target>[128];

    void append(uint8_t controller, const Target& target);
    void removeFirst(uint8_t controller, int32_t kind, Ostra::IPluginParameter* parameter);
    bool isAssigned(int32_t kind, Ostra::IPluginParameter* parameter);
    void parseInto(const std::string& text, std::vector<Target> (&lists)[128]);

    CQuorvel* core_;
    std::vector<Target> lists_[128];  // under the core's processing lock
    std::mutex tableLock_;
    std::vector<Row> table_;  // under tableLock_
};
