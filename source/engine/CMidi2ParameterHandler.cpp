/*
 * Keeps a list of parameters for each of the 128 MIDI controller numbers and sets the parameters
 * on a controller's list when that controller moves. The lists are edited, searched, exported and
 * replaced under the core's processing lock. The row table is a separate copy under its own mutex,
 * so an edit or a load shows there only after rebuildAssignmentTable. Text from a preset or a file
 * takes one path: loadMapXml has parseInto check and resolve it into local lists, then swaps them
 * in.
 */
#include "source/engine/CMidi2ParameterHandler.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "CORE/CDataStore.h"
#include "CORE/CFastFile.h"
#include "CORE/Lock.h"
#include "CORE/XmlText.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/IEditorServices.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace {

// Both kind numbers are written into the map text as the "type" attribute and read back by
// parseInto, so changing one changes the meaning of maps already saved.
constexpr int32_t kKindHost = 0;
constexpr int32_t kKindEditor = 1;
constexpr const char* kChunkKey = "xml_mca";

// Like strtol in base 10; out-of-range values saturate at the int32 limits instead of wrapping
// back into a valid number.
int32_t readNumber(const char* text)
{
    // TinyXML gives null for an absent attribute, and that counts as 0: an element without
    // "cc_index" therefore fills controller 0.
    if (!text)
        return 0;
    // With a 64-bit long, "4294967297" would become 1 through the cast alone; clamped it is
    // 2147483647, which the range check on controllers then refuses.
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// Turns an absent attribute into an empty text, so that callers can look at the first character
// without a null check.
const char* attributeText(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text ? text : "";
}

}  // namespace

// Registers with the core, which from then on calls onMidiEvent; the destructor takes the
// registration back through the same pointer, so the core has to outlive this object.
CMidi2ParameterHandler::CMidi2ParameterHandler(CQuorvel* core) : core_(core)
{
    if (core_)
        core_->addMidiListener(this);
}

CMidi2ParameterHandler::~CMidi2ParameterHandler()
{
    if (core_)
        core_->removeMidiListener(this);
}

// Walks the list without taking a lock here and relies on the caller being inside the processing
// lock. An assignment made from within setNormalized could reallocate the vector under this loop.
void CMidi2ParameterHandler::onMidiEvent(const Ostra::MidiRecord& record)
{
    if (record.kind != Ostra::MidiRecord::kController)
        return;
    // The number indexes an array of 128 lists, so anything outside 0..127 ends here.
    const int32_t controller = record.valueB.controllerNumber;
    if (controller < 0 || controller > 127)
        return;
    // The value goes to every target as it came with the event, with no scaling or curve in
    // between.
    const double value = static_cast<double>(record.valueA.valueFloat);
    for (const Target& target : lists_[controller]) {
        Ostra::IPluginParameter* parameter =
            target.kind == kKindHost ? static_cast<Ostra::IPluginParameter*>(target.hostParameter) : target.parameter;
        if (parameter)
            parameter->setNormalized(value, 4);
    }
}

// ---- Editing the lists ----------------------------------------------------------------------

void CMidi2ParameterHandler::append(uint8_t controller, const Target& target)
{
    // Other methods use target.parameter without a null check, so a null one is refused here, as
    // parseInto does on its side. Duplicates are accepted: a parameter assigned twice to a
    // controller is set twice per event and takes two removals.
    if (controller > 127 || !target.parameter)
        return;
    Core::Threads::ScopedLock guard(core_->getProcessingLock());
    lists_[controller].push_back(target);
}

void CMidi2ParameterHandler::assignPluginParam(uint8_t controller, Ostra::IPluginParameter* parameter)
{
    // hostParameter stays null for this kind; removeAssignment tells the two kinds apart by it.
    append(controller, Target{parameter, kKindEditor, nullptr});
}

void CMidi2ParameterHandler::assignQuorvelParam(uint8_t controller, CQuorvelParam* parameter)
{
    append(controller, Target{parameter, kKindHost, parameter});
}

// Looks for an entry where both the kind and the pointer match, so a core parameter assigned in
// the editor form is not found by a host removal.
void CMidi2ParameterHandler::removeFirst(uint8_t controller, int32_t kind, Ostra::IPluginParameter* parameter)
{
    Core::Threads::ScopedLock guard(core_->getProcessingLock());
    // Controller 20 gives the range 20..20, while 255 gives 0..127.
    const int32_t first = controller > 127 ? 0 : controller;
    const int32_t last = controller > 127 ? 127 : controller;
    for (int32_t c = first; c <= last; ++c) {
        std::vector<Target>& list = lists_[c];
        auto found = std::find_if(list.begin(), list.end(), [kind, parameter](const Target& target) {
            return target.kind == kind && target.parameter == parameter;
        });
        if (found != list.end()) {
            list.erase(found);
            // One call removes one entry. Leaving here also matters because erase has invalidated
            // the iterators into this list.
            return;
        }
    }
}

void CMidi2ParameterHandler::unassignPluginParam(uint8_t controller, Ostra::IPluginParameter* parameter)
{
    removeFirst(controller, kKindEditor, parameter);
}

void CMidi2ParameterHandler::unassignQuorvelParam(uint8_t controller, CQuorvelParam* parameter)
{
    removeFirst(controller, kKindHost, parameter);
}

bool CMidi2ParameterHandler::isAssigned(int32_t kind, Ostra::IPluginParameter* parameter)
{
    Core::Threads::ScopedLock guard(core_->getProcessingLock());
    for (const std::vector<Target>& list : lists_)
        for (const Target& target : list)
            if (target.kind == kind && target.parameter == parameter)
                return true;
    return false;
}

bool CMidi2ParameterHandler::isPluginParamAssigned(Ostra::IPluginParameter* parameter)
{
    return isAssigned(kKindEditor, parameter);
}

bool CMidi2ParameterHandler::isQuorvelParamAssigned(CQuorvelParam* parameter)
{
    return isAssigned(kKindHost, parameter);
}

std::vector<CMidi2ParameterHandler::Target> CMidi2ParameterHandler::getTargets(int32_t controller)
{
    if (controller < 0 || controller > 127)
        return {};
    // The returned copy is made before the guard is released, so the caller can walk it without a
    // lock.
    Core::Threads::ScopedLock guard(core_->getProcessingLock());
    return lists_[controller];
}

// ---- The assignment table --------------------------------------------------------------------

int32_t CMidi2ParameterHandler::getAssignmentCount()
{
    // The count holds for this moment only: a rebuild may shrink the table before the next call,
    // which is why the row getters check their index again.
    std::lock_guard<std::mutex> guard(tableLock_);
    return static_cast<int32_t>(table_.size());
}

int32_t CMidi2ParameterHandler::getAssignmentController(int32_t row)
{
    std::lock_guard<std::mutex> guard(tableLock_);
    return row >= 0 && size_t(row) < table_.size() ? table_[size_t(row)].controller : 0;
}

std::string CMidi2ParameterHandler::getAssignmentName(int32_t row)
{
    std::lock_guard<std::mutex> guard(tableLock_);
    return row >= 0 && size_t(row) < table_.size() ? table_[size_t(row)].name : std::string();
}

// Copies the row and releases the table lock before removeFirst takes the processing lock; no
// method here holds both at once. The entry is found again by its target, not by its place, so an
// entry removed since the last rebuild is simply not found.
void CMidi2ParameterHandler::removeAssignment(int32_t row)
{
    Row described;
    {
        std::lock_guard<std::mutex> guard(tableLock_);
        if (row < 0 || size_t(row) >= table_.size())
            return;
        described = table_[size_t(row)];
    }
    if (described.target.hostParameter)
        removeFirst(described.controller, kKindHost, described.target.hostParameter);
    else
        removeFirst(described.controller, kKindEditor, described.target.parameter);
}

// The lock is given up before the rebuild, which takes it itself.
void CMidi2ParameterHandler::clearAssignments()
{
    {
        Core::Threads::ScopedLock guard(core_->getProcessingLock());
        for (std::vector<Target>& list : lists_)
            list.clear();
    }
    rebuildAssignmentTable();
}

void CMidi2ParameterHandler::rebuildAssignmentTable()
{
    // Collected under the processing lock and swapped in under the table lock, so a reader of rows
    // waits only for the swap. The old rows end up in this vector and are freed after the table
    // lock is released.
    std::vector<Row> rows;
    {
        Core::Threads::ScopedLock guard(core_->getProcessingLock());
        for (int32_t c = 0; c < 128; ++c)
            for (const Target& target : lists_[c]) {
                // A parameter without a name still gets a row, with an empty text, so it can be
                // removed through the table.
                Core::IString* name = target.parameter->getName();
                const char* text = name ? name->get() : nullptr;
                rows.push_back(Row{static_cast<uint8_t>(c), text ? text : "", target});
            }
    }
    std::lock_guard<std::mutex> guard(tableLock_);
    table_.swap(rows);
}

// ---- The map text ----------------------------------------------------------------------------

std::string CMidi2ParameterHandler::buildMapXml()
{
    // The argument is the document's own name in TinyXML, not an element; the root that parseInto
    // looks for is "Midimap". LinkEndChild takes ownership of the nodes, so nothing is deleted
    // here.
    TiXmlDocument document("QUORVELCONFIG");
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    auto* root = new TiXmlElement("Midimap");
    document.LinkEndChild(root);
    {
        Core::Threads::ScopedLock guard(core_->getProcessingLock());
        for (int32_t c = 0; c < 128; ++c) {
            if (lists_[c].empty())
                continue;
            auto* controller = new TiXmlElement("midi_controller");
            controller->SetAttribute("cc_index", c);
            root->LinkEndChild(controller);
            for (const Target& target : lists_[c]) {
                auto* element = new TiXmlElement("parameter");
                element->SetAttribute("type", target.kind);
                // A host parameter is written as three numbers, which parseInto hands to
                // getModuleParam in the same order.
                if (target.kind == kKindHost) {
                    element->SetAttribute("op_type", target.hostParameter->getKind());
                    element->SetAttribute("op_index", target.hostParameter->getInstance());
                    element->SetAttribute("op_param_index", target.hostParameter->getIndex());
                } else {
                    Core::IString* id = target.parameter->getInternalName();
                    const char* text = id ? id->get() : nullptr;
                    // An entry without an internal name is written with its type alone, and
                    // parseInto adds nothing for it.
                    if (text && *text)
                        element->SetAttribute("param_id", text);
                }
                controller->LinkEndChild(element);
            }
        }
    }
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    document.Accept(&printer);
    return printer.Str();
}

// Counts start tags against end tags. With a limit of 1, "<a><b/></a>" passes because "<b/>" adds
// no level, while "<a><b></b></a>" reaches 2 and is refused.
bool CMidi2ParameterHandler::nestingWithin(const std::string& text, int32_t maxDepth)
{
    const size_t n = text.size();
    int32_t depth = 0;
    size_t i = 0;
    auto skipPast = [&](const char* end) {
        // Without an end marker the position moves to the end of the text, which finishes the
        // scan.
        const size_t found = text.find(end, i);
        i = found == std::string::npos ? n : found + std::strlen(end);
    };
    while (i < n) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        // Comments and CDATA come before the general "<!" case, which stops at the first '>' and
        // would take tags inside them for elements.
        if (text.compare(i, 4, "<!--") == 0) {
            skipPast("-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            skipPast("]]>");
        } else if (i + 1 < n && (text[i + 1] == '?' || text[i + 1] == '!')) {
            skipPast(">");
        } else if (i + 1 < n && text[i + 1] == '/') {
            // Kept at 0 or more: otherwise two stray end tags would let 66 open levels pass a
            // limit of 64.
            depth = std::max(0, depth - 1);
            skipPast(">");
        } else {
            // A start tag: to its '>' outside quoted attribute values; "/>" closes it at once.
            char quote = 0;
            size_t j = i + 1;
            for (; j < n; ++j) {
                const char ch = text[j];
                if (quote) {
                    if (ch == quote)
                        quote = 0;
                } else if (ch == '"' || ch == '\'') {
                    quote = ch;
                } else if (ch == '>') {
                    break;
                }
            }
            // A tag that runs to the end of the text without its '>' is not empty and counts as a
            // level.
            const bool empty = j < n && text[j - 1] == '/';
            if (!empty && ++depth > maxDepth)
                return false;
            i = j < n ? j + 1 : n;
        }
    }
    return true;
}

// Writes only to the caller's lists and returns early with nothing added when the text is refused,
// which is how loadMapXml ends up with an empty map.
void CMidi2ParameterHandler::parseInto(const std::string& text, std::vector<Target> (&lists)[128])
{
    // The parser stops at a zero byte; so does everything after it.
    const std::string parsed(text.c_str());
    // The depth is counted on the same cut text that is parsed next, so both see the same bytes.
    if (parsed.empty() || !nestingWithin(parsed, kMaxXmlDepth))
        return;
    TiXmlDocument document;
    if (!Core::parse_xml_text(document, parsed))
        return;
    const TiXmlElement* root = document.FirstChildElement("Midimap");
    if (!root)
        return;
    IEditorServices* editor = core_->getEditorServices();
    for (const TiXmlElement* cc = root->FirstChildElement(); cc; cc = cc->NextSiblingElement()) {
        const int32_t controller = readNumber(cc->Attribute("cc_index"));
        if (controller < 0 || controller > 127)
            continue;
        for (const TiXmlElement* entry = cc->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
            const char* type = attributeText(entry, "type");
            // Skipped before the conversion, which would turn a missing type into 0, the host
            // kind.
            if (!*type)
                continue;
            const int32_t kind = readNumber(type);
            if (kind == kKindHost) {
                CQuorvelParam* parameter = core_->getModuleParam(readNumber(entry->Attribute("op_type")),
                                                                 readNumber(entry->Attribute("op_index")),
                                                                 readNumber(entry->Attribute("op_param_index")));
                // An entry whose parameter the core does not know is dropped; the others still
                // load.
                if (parameter)
                    lists[controller].push_back(Target{parameter, kKindHost, parameter});
            } else if (kind == kKindEditor) {
                const char* id = attributeText(entry, "param_id");
                // "@" names the editor's preset step parameters; any other name one of the core's,
                // which an export writes so for a core parameter assigned in this form.
                Ostra::IPluginParameter* parameter = nullptr;
                if (id[0] == '@')
                    parameter = editor ? editor->findEditorParameter(id) : nullptr;
                else if (id[0])
                    parameter = coreParameterNamed(id);
                if (parameter)
                    lists[controller].push_back(Target{parameter, kKindEditor, nullptr});
            }
        }
    }
}

// Compares with each created parameter in turn, so the first of two equal names wins.
CQuorvelParam* CMidi2ParameterHandler::coreParameterNamed(const char* id) const
{
    for (int32_t i = 0; i < core_->getNumCreatedParameters(); ++i) {
        CQuorvelParam* parameter = core_->getCreatedParameter(i);
        Core::IString* name = parameter ? parameter->getInternalName() : nullptr;
        if (name && name->get() && std::strcmp(name->get(), id) == 0)
            return parameter;
    }
    return nullptr;
}

// Parsing and name lookups run on local lists before the lock is taken, so the audio thread waits
// for 128 vector swaps at most.
void CMidi2ParameterHandler::loadMapXml(const std::string& text)
{
    std::vector<Target> lists[128];
    parseInto(text, lists);
    {
        Core::Threads::ScopedLock guard(core_->getProcessingLock());
        for (int32_t c = 0; c < 128; ++c)
            lists_[c].swap(lists[c]);
    }
    // The replaced entries go here, outside the lock.
}

void CMidi2ParameterHandler::saveToChunk(Core::CDataStore* store)
{
    if (!store)
        return;
    // Stored with its terminating zero, as preset files carry it.
    const std::string text = buildMapXml();
    store->set_data(kChunkKey, text.c_str(), static_cast<uint32_t>(text.size() + 1));
}

// Clearing first also empties the table. A missing store or key leaves an empty text and thus an
// empty map; after a successful load the table stays empty until the caller rebuilds it.
void CMidi2ParameterHandler::loadFromChunk(Core::CDataStore* store)
{
    clearAssignments();
    std::string text;
    if (store && store->has_key(kChunkKey))
        store->get_string(kChunkKey, &text);
    loadMapXml(text);
}

void CMidi2ParameterHandler::saveToFile(const char* path)
{
    if (!path)
        return;
    std::string text = buildMapXml();
    Core::CFastFile file;
    // Written without the terminating zero that saveToChunk adds.
    file.write_all_path(path, text.data(), text.size(), 0);
}

void CMidi2ParameterHandler::loadFromFile(const char* path)
{
    if (!path)
        return;
    Core::CFastFile file;
    uint64_t size = 0;
    char* bytes = static_cast<char*>(file.read_all_path(path, &size));
    if (!bytes)
        return;
    // The size is given because file bytes carry no terminating zero of their own. A file that
    // reads but holds no map still replaces the current one with an empty map.
    const std::string text(bytes, size_t(size));
    std::free(bytes);
    loadMapXml(text);
}
