#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CResult.h"

namespace Core {

// An SFZ instrument text read into one global record, its groups and their regions, each holding
// the values of the 17 opcodes that the sample import uses, as texts. Sample paths become
// absolute against the SFZ file's folder, note names become key numbers, and every region
// inherits what it did not set from its group and then from the global record.
class CSFZFile {
public:
    // Opcode ids, as the accessors take them.
    enum Opcode : int {
        kSample,
        kLoKey,
        kHiKey,
        kLoVel,
        kHiVel,
        kOffset,
        kEnd,
        kLoopMode,
        kLoopStart,
        kLoopEnd,
        kTune,
        kPitchKeyCenter,
        kVolume,
        kGroupVolume,
        kPan,
        kGroupLabel,
        kKey,
        kNumOpcodes
    };

    // Opcode values by name.
    struct opcode_target_t {
        virtual ~opcode_target_t() = default;
        void setOpcode(const std::string& name, const std::string& value) { opcodes[name] = value; }
        std::map<std::string, std::string> opcodes;
    };
    // Holds every one of the 17 opcodes, empty until set or inherited.
    struct Region : opcode_target_t {
        Region();
    };
    struct Group : opcode_target_t {
        std::string label;
        std::vector<std::unique_ptr<Region>> regions;
    };
    struct Global : opcode_target_t {
        std::vector<std::unique_ptr<Group>> groups;
    };

    // Reads the whole file (the path taken literally) and splits it into lines.
    explicit CSFZFile(const char* path);
    CSFZFile(const CSFZFile&) = delete;
    CSFZFile& operator=(const CSFZFile&) = delete;

    // Parses the lines and applies the inheritance; code 1 "no input file set" when the file gave
    // no lines.
    CResult load();

    int getNumGroups() const;
    int getNumRegions(int group) const;
    // The region's text for the opcode, valid while the reader lives; empty when nothing set or
    // inherited it, and for indexes outside the counts.
    const std::string& getRegionValue(int opcode, int group, int region) const;
    const Global& getGlobal() const { return global; }

    // Tokenises one line and parses every token into the current target.
    void parseLineOpcodes(const std::string& line);

    static const char* getOpcodeName(int opcode);
    // A sharp-only note name ("C-1" is key 0, "G9" key 127; -1 for a name outside 0..127), or
    // else the text's leading decimal number (0 without digits), limited to 32 bits.
    static int32_t parseNoteName(const std::string& value);
    // Backslashes become slashes and each "folder/../" is removed; a "/../" with no folder
    // before it stays, and resolution ends there.
    static std::string resolvePath(std::string path);

private:
    void parse();
    void applyInheritance();
    static void inheritOpcodes(Region& region, const opcode_target_t& source);
    static std::string stripComment(const std::string& line);
    static std::vector<std::string> tokenizeLine(const std::string& line);
    static std::vector<std::string> removeEmptyTokens(const std::vector<std::string>& tokens);
    void parseToken(const std::string& token);
    std::string parseOpcode(int opcode, const std::string& value) const;

    std::vector<std::string> lines;
    std::string path;
    std::string folder;
    opcode_target_t* current;
    Global global;
};

}  // namespace Core
