/*
 * Reads an SFZ text into a tree of one global record, its groups and their regions. The
 * constructor loads and splits the file, and load() then parses the lines and fills the gaps in
 * the regions; until then the accessors find no groups. Parsing keeps a pointer to the record that
 * the last header opened, and opcodes go to that record as normalised text. An empty text means
 * "not set", which is what the inheritance step looks for.
 */
#include "source/files/CSFZFile.h"

#include <climits>
#include <cstdlib>

#include "CORE/CFastFile.h"
#include "CORE/CStringOps.h"
#include "CORE/PathUtils.h"

namespace Core {

namespace {

// Indexed by the Opcode enum, so both must keep the same order: findOpcode returns the position as
// the id, and the accessors turn an id back into the map key.
constexpr const char* kOpcodeNames[CSFZFile::kNumOpcodes] = {
    "sample", "lokey", "hikey",           "lovel",  "hivel",        "offset", "end",         "loop_mode", "loopstart",
    "loopend", "tune", "pitch_keycenter", "volume", "group_volume", "pan",    "group_label", "key"};

// getRegionValue returns a reference, so its empty answer needs an object that outlives the call.
const std::string kEmpty;

int findOpcode(const std::string& name)
{
    for (int id = 0; id < CSFZFile::kNumOpcodes; ++id) {
        if (name == kOpcodeNames[id])
            return id;
    }
    return -1;
}

bool isKeyOpcode(int id)
{
    return id == CSFZFile::kLoKey || id == CSFZFile::kHiKey || id == CSFZFile::kPitchKeyCenter || id == CSFZFile::kKey;
}

// "C-1" for key 0 up to "G9" for key 127.
std::vector<std::string> makeKeyNames()
{
    static const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    std::vector<std::string> names;
    // Key 60 gives 60 % 12 = 0 and 60 / 12 - 1 = 4, so it is named "C4".
    for (int key = 0; key < 128; ++key)
        names.push_back(std::string(kNoteNames[key % 12]) + std::to_string(key / 12 - 1));
    return names;
}

// The whole text matches "[A-Ga-g]#?-?[0-9]": a letter, an optional sharp, an optional minus
// and one digit.
bool looksLikeNoteName(const std::string& text)
{
    size_t at = 0;
    if (at >= text.size() || !((text[at] >= 'A' && text[at] <= 'G') || (text[at] >= 'a' && text[at] <= 'g')))
        return false;
    ++at;
    if (at < text.size() && text[at] == '#')
        ++at;
    if (at < text.size() && text[at] == '-')
        ++at;
    // Exactly one character may be left, which also keeps the index in range: "C#-1" passes, while
    // "C10" and "C" do not.
    return at + 1 == text.size() && text[at] >= '0' && text[at] <= '9';
}

// Carriage returns go wherever they are; the text after the last line feed is a line too.
std::vector<std::string> splitLines(const char* text, uint64_t size)
{
    std::vector<std::string> lines;
    std::string line;
    for (uint64_t i = 0; i < size; ++i) {
        if (text[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (text[i] != '\r') {
            line += text[i];
        }
    }
    // "a\nb" gives two lines, and so does "a\nb\n": a final line feed adds no empty line.
    if (size > 0 && text[size - 1] != '\n')
        lines.push_back(line);
    return lines;
}

}  // namespace

// Puts in all opcode names with empty values, because getRegionValue looks them up with at(),
// which throws on a missing key.
CSFZFile::Region::Region()
{
    for (const char* name : kOpcodeNames)
        opcodes[name] = std::string();
}

// Members are initialised in the order of their declaration, so path must stay declared before
// folder, which is worked out from it. Only the address of global is taken here, as global itself
// is constructed after current.
CSFZFile::CSFZFile(const char* path) : path(path ? path : ""), folder(get_file_directory_str(this->path.c_str())), current(&global)
{
    CFastFile file;
    uint64_t size = 0;
    char* text = static_cast<char*>(file.read_all_path(this->path.c_str(), &size));
    if (text) {
        lines = splitLines(text, size);
        std::free(text);
    }
}

CResult CSFZFile::load()
{
    if (lines.empty())
        return CResult(1, 0, "no input file set");
    // Inheritance runs over the finished tree, so an opcode of a group or the global record also
    // reaches regions that stand before it in the file.
    parse();
    applyInheritance();
    return CResult::ok_result;
}

int CSFZFile::getNumGroups() const { return int(global.groups.size()); }

int CSFZFile::getNumRegions(int group) const
{
    if (group < 0 || group >= getNumGroups())
        return 0;
    return int(global.groups[size_t(group)]->regions.size());
}

const std::string& CSFZFile::getRegionValue(int opcode, int group, int region) const
{
    // getNumRegions gives 0 for a group out of range, so the region test rejects a bad group as
    // well.
    if (opcode < 0 || opcode >= kNumOpcodes || region < 0 || region >= getNumRegions(group))
        return kEmpty;
    const Region& target = *global.groups[size_t(group)]->regions[size_t(region)];
    return target.opcodes.at(kOpcodeNames[opcode]);
}

const char* CSFZFile::getOpcodeName(int opcode)
{
    return opcode >= 0 && opcode < kNumOpcodes ? kOpcodeNames[opcode] : "";
}

void CSFZFile::parse()
{
    current = &global;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = stripComment(lines[i]);
        CStringOps text(line.c_str());
        if (!text.has_non_space())
            continue;
        // Headers count only at the very beginning of a line.
        if (text.starts_with("<global>")) {
            // Only the target of the following opcodes changes; a region after this still joins
            // the last group.
            current = &global;
        } else if (text.starts_with("<group>")) {
            if (i + 1 < lines.size()) {
                global.groups.push_back(std::make_unique<Group>());
                // The size is taken after the push, so the numbers start at 1.
                global.groups.back()->label = "Group " + std::to_string(global.groups.size());
                current = global.groups.back().get();
            }
        } else if (text.starts_with("#include")) {
            // Skips the opcode parsing below, so nothing in an include line is taken for an
            // opcode.
            continue;
        } else if (text.starts_with("<region>")) {
            // A region before any group needs a parent, so one is made for it. It counts as a
            // group: the next "<group>" is labelled "Group 2".
            if (global.groups.empty()) {
                global.groups.push_back(std::make_unique<Group>());
                global.groups.back()->label = "Global Group 1";
            }
            Group& group = *global.groups.back();
            group.regions.push_back(std::make_unique<Region>());
            current = group.regions.back().get();
        }
        // Runs for header lines too, since opcodes may follow the header on its line; they go to
        // the record just opened.
        parseLineOpcodes(line);
    }
}

void CSFZFile::parseLineOpcodes(const std::string& line)
{
    for (const std::string& token : tokenizeLine(line))
        parseToken(token);
}

std::string CSFZFile::stripComment(const std::string& line)
{
    const size_t comment = line.find("//");
    return comment == std::string::npos ? line : line.substr(0, comment);
}

std::vector<std::string> CSFZFile::tokenizeLine(const std::string& line)
{
    // Drops the header, if there is one. "<region> sample=My Kick.wav lokey=36" gives the pieces
    // "sample=My", "Kick.wav" and "lokey=36", which join up to the tokens "sample=My Kick.wav" and
    // "lokey=36".
    const size_t header = line.find('>');
    const std::string text = header == std::string::npos ? line : line.substr(header + 1);
    std::vector<std::string> tokens;
    for (const std::string& piece : removeEmptyTokens(CStringOps(text.c_str()).split_by_char(' '))) {
        // A piece without "=" continues the value before it: values may hold spaces.
        if (piece.find('=') != std::string::npos) {
            tokens.push_back(piece);
        } else if (tokens.empty()) {
            // With no value to continue, the text is not an opcode line and gives no tokens at
            // all.
            return {};
        } else {
            tokens.back() += " " + piece;
        }
    }
    return tokens;
}

std::vector<std::string> CSFZFile::removeEmptyTokens(const std::vector<std::string>& tokens)
{
    std::vector<std::string> kept;
    for (const std::string& token : tokens) {
        if (!token.empty())
            kept.push_back(token);
    }
    return kept;
}

void CSFZFile::parseToken(const std::string& token)
{
    const std::vector<std::string> pieces = removeEmptyTokens(CStringOps(token.c_str()).split_by_char('='));
    // "lokey=" leaves one piece and is ignored, so the opcode stays unset and can still be
    // inherited.
    if (pieces.size() != 2)
        return;
    const int id = findOpcode(pieces[0]);
    if (id < 0)
        return;
    // The label is a field of the group and not an opcode value; under a global or region target
    // the cast gives null and the text is dropped.
    if (id == kGroupLabel) {
        if (Group* group = dynamic_cast<Group*>(current))
            group->label = pieces[1];
        return;
    }
    current->setOpcode(pieces[0], parseOpcode(id, pieces[1]));
}

std::string CSFZFile::parseOpcode(int opcode, const std::string& value) const
{
    if (opcode == kSample) {
        std::string full = folder;
        add_trailing_slash(full);
        return resolvePath(full + value);
    }
    if (isKeyOpcode(opcode))
        return std::to_string(parseNoteName(value));
    // Other modes are stored as "0" and not as an empty text, so a region that switches looping
    // off does not inherit a "1" from its group.
    if (opcode == kLoopMode)
        return value == "loop_continuous" ? "1" : "0";
    return value;
}

int32_t CSFZFile::parseNoteName(const std::string& value)
{
    static const std::vector<std::string> kKeyNames = makeKeyNames();
    if (looksLikeNoteName(value)) {
        std::string name = value;
        CStringOps ops(name);
        ops.make_upper();
        ops.remove_chars(" ");
        for (int key = 0; key < 128; ++key) {
            // A substring search cannot hit a wrong key here, because the sharp stands between
            // letter and digit: "C#4" does not contain "C4". "G#9" would be key 128, matches
            // nothing and gives -1.
            if (name.find(kKeyNames[size_t(key)]) != std::string::npos)
                return key;
        }
        return -1;
    }
    const long long number = std::strtoll(value.c_str(), nullptr, 10);
    // Limited before the cast, so a number too large for 32 bits ends at the limit and does not
    // wrap.
    return int32_t(number < INT32_MIN ? INT32_MIN : number > INT32_MAX ? INT32_MAX : number);
}

std::string CSFZFile::resolvePath(std::string path)
{
    convert_slashes_str(2, &path);
    for (size_t up = path.find("/../"); up != std::string::npos; up = path.find("/../")) {
        // At position 0, up - 1 would wrap to the largest value and rfind would search the whole
        // path, so that case is sorted out first.
        const size_t folderStart = up == 0 ? std::string::npos : path.rfind('/', up - 1);
        if (folderStart == std::string::npos)
            break;
        // In "/kits/a/../b.wav" up is 7 and folderStart 5, so the 5 characters "/a/.." go and
        // "/kits/b.wav" stays. The slash after the dots is kept as the separator.
        path.erase(folderStart, up + 3 - folderStart);
    }
    return path;
}

void CSFZFile::applyInheritance()
{
    for (const std::unique_ptr<Group>& group : global.groups) {
        for (const std::unique_ptr<Region>& region : group->regions) {
            // The group comes before the global record, and the nearer value wins because only
            // empty values are filled: with lovel 10 in the group and 1 in the global record, the
            // region gets 10.
            inheritOpcodes(*region, *group);
            inheritOpcodes(*region, global);
        }
    }
}

void CSFZFile::inheritOpcodes(Region& region, const opcode_target_t& source)
{
    for (const auto& [name, value] : source.opcodes) {
        std::string& own = region.opcodes[name];
        if (own.empty())
            own = value;
    }
}

}  // namespace Core
