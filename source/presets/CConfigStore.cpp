/*
 * Keeps the global settings in one map and mirrors them to an XML file. registerSetting brings a
 * key's value from the file into the map, readers and writers then work on the map's text, and
 * save writes the whole map back. The other methods reach the data through store(), which
 * initialises it on first use, while staticInit and teardown go to rawStore() directly.
 */
#include "source/presets/CConfigStore.h"

#include <tinyxml.h>

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "CORE/XmlText.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"

namespace {

constexpr const char kConfigFile[] = "Brennix/KDR Quorvel/config.xml";
constexpr const char kRootElement[] = "Quorvel";

struct Store {
    CConfigStore::SettingMap settings;
    // Guards the tree itself: a late registration can meet a worker looking a setting up.
    // Entries never move once made.
    std::shared_mutex treeLock;
    std::vector<CQuorvel*> cores;
    std::string path;
    int32_t saves = 0;
    bool initialised = false;
};

Store& rawStore()
{
    // Built by the first call, so static objects may use it whatever order they are constructed
    // in.
    static Store instance;
    return instance;
}

// Saves at module unload. Built with the store, so the store outlives it.
struct UnloadSave {
    UnloadSave() { rawStore(); }
    ~UnloadSave() { CConfigStore::teardown(); }
};
const UnloadSave g_unloadSave;

Store& store()
{
    Store& s = rawStore();
    // staticInit uses rawStore(), so this does not recurse. An access after teardown starts a new,
    // empty store.
    if (!s.initialised)
        CConfigStore::staticInit();
    return s;
}

std::string configPath()
{
    char buffer[2048] = {};
    Core::get_special_folder(buffer, 3, kConfigFile, sizeof(buffer));
    return buffer;
}

// Written beside the file and moved over it, so a write cut short never leaves half a file.
bool writeDocument(TiXmlDocument& document, const std::string& path)
{
    const std::string temporary = path + ".part";
    if (!document.SaveFile(temporary.c_str())) {
        // Clears away what was written so far; the existing file has not been touched yet.
        Core::remove_file(temporary.c_str());
        return false;
    }
    if (!Core::move_file(temporary, path, true)) {
        Core::remove_file(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

void CConfigStore::staticInit()
{
    Store& s = rawStore();
    s.settings.clear();
    s.cores.clear();
    s.saves = 0;
    s.path = configPath();
    s.initialised = true;
}

void CConfigStore::registerSetting(const char* key, const char* defaultValue, const char* displayName,
                                   int32_t type, const char* options)
{
    if (!key)
        return;
    Store& s = store();
    if (findEntry(key) != s.settings.end())
        return;
    ConfigEntry entry;
    entry.key = key;
    entry.displayName = displayName ? displayName : "";
    entry.defaultValue = defaultValue ? defaultValue : "";
    entry.value = load(key, entry.defaultValue.c_str());
    entry.type = type;
    entry.options = options;
    // Taken this late because findEntry locks the same mutex, which one thread must not lock
    // twice, and because load reads the disk, which would hold up lookups.
    std::unique_lock<std::shared_mutex> guard(s.treeLock);
    entry.order = static_cast<int32_t>(s.settings.size());
    // emplace leaves an existing key alone: if two threads register the same key, the first to get
    // here wins.
    s.settings.emplace(entry.key, entry);
}

std::string CConfigStore::load(const char* key, const char* defaultValue)
{
    const std::string fallback = defaultValue ? defaultValue : "";
    if (!key || !*key)
        return fallback;
    TiXmlDocument document;
    // What the parser read before an error still counts.
    (void)Core::load_xml_file(document, store().path.c_str());
    const TiXmlElement* root = document.FirstChildElement(kRootElement);
    const TiXmlElement* element = root ? root->FirstChildElement(key) : nullptr;
    const char* value = element ? element->Attribute("value") : nullptr;
    // A missing file, root, element or attribute ends in the default; an attribute that is present
    // but empty counts as a value.
    return value ? value : fallback;
}

std::string& CConfigStore::getValue(const char* key)
{
    Store& s = store();
    auto found = findEntry(key);
    if (found != s.settings.end())
        return found->second.value;
    thread_local std::string scratch;
    scratch.clear();
    return scratch;
}

CConfigStore::SettingMap::iterator CConfigStore::findEntry(const char* key)
{
    Store& s = store();
    // The lock covers the search only. The iterator stays valid after it, since inserting into a
    // std::map invalidates none, until staticInit or teardown clears the map.
    std::shared_lock<std::shared_mutex> guard(s.treeLock);
    return key ? s.settings.find(key) : s.settings.end();
}

const CConfigStore::SettingMap& CConfigStore::getSettings() { return store().settings; }

void CConfigStore::save()
{
    Store& s = store();
    // Writing an empty map would replace the stored values with a bare root element.
    if (s.settings.empty())
        return;
    ++s.saves;
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    // LinkEndChild hands a node to its parent, which deletes it, so nothing allocated here is
    // freed by hand.
    auto* root = new TiXmlElement(kRootElement);
    document.LinkEndChild(root);
    for (const auto& [key, entry] : s.settings) {
        // The key becomes an element name, so it has to be a legal XML name, without spaces.
        auto* element = new TiXmlElement(key.c_str());
        element->SetAttribute("value", entry.value.c_str());
        root->LinkEndChild(element);
    }
    Core::create_directories(Core::get_file_directory_str(s.path.c_str()).c_str());
    writeDocument(document, s.path);
}

int32_t CConfigStore::getSaveCount() { return store().saves; }

const std::string& CConfigStore::getPath() { return store().path; }

void CConfigStore::addCore(CQuorvel* core)
{
    std::vector<CQuorvel*>& cores = store().cores;
    // A core is listed once however often it is added, so a broadcast reaches it once and one
    // removal is enough.
    if (std::find(cores.begin(), cores.end(), core) == cores.end())
        cores.push_back(core);
}

void CConfigStore::removeCore(CQuorvel* core)
{
    std::vector<CQuorvel*>& cores = store().cores;
    auto found = std::find(cores.begin(), cores.end(), core);
    if (found != cores.end())
        cores.erase(found);
}

const std::vector<CQuorvel*>& CConfigStore::getCores() { return store().cores; }

void CConfigStore::broadcastConfigChanged()
{
    // A handler must not add or remove cores, as that would change the vector under this loop.
    for (CQuorvel* core : store().cores)
        core->notify(Notify::ConfigChanged);
}

void CConfigStore::teardown()
{
    // Not store(), which would initialise an unused store just to close it. The save has to come
    // before the clearing, and a second call finds the store closed and saves nothing.
    Store& s = rawStore();
    if (s.initialised)
        save();
    s.settings.clear();
    s.cores.clear();
    s.initialised = false;
}

// 0 gives 0.1, 0.5 gives 2.1 and 1 gives 4.1, so the result stays above zero over the normalised
// range.
float normalizedToQ(float x) { return static_cast<float>(static_cast<double>(x * 4.0f) + 0.1); }
