#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CQuorvel;

// One global setting: every value is text, each reader converts what it needs.
struct ConfigEntry {
    std::string key;
    std::string displayName;
    std::string defaultValue;
    std::string value;
    int32_t order = 0;  // settings registered before this one
    int32_t type = 0;   // how the settings page shows it; 0 keeps it off the page
    const char* options = nullptr;  // choices joined by '|'; not owned
};

// The process-wide global settings, shared by every instance, kept as text in memory and in
// "config.xml" under the common application-data folder. A registration reads its value from
// the file once; save rewrites the whole file. Registrations and lookups of the tree take a
// reader-writer lock (a window can register a setting while a worker looks one up); values
// and saves take none: they come from instance construction and destruction and the editor.
class CConfigStore {
public:
    using SettingMap = std::map<std::string, ConfigEntry>;

    // An existing key keeps its first registration; a new one reads the file's value.
    static void registerSetting(const char* key, const char* defaultValue, const char* displayName, int32_t type,
                                const char* options);
    // The file's value of the key, or the default; reads the file anew every time.
    static std::string load(const char* key, const char* defaultValue);
    // The current text; for a key never registered, a scratch text of the calling thread that
    // is emptied on every such call.
    static std::string& getValue(const char* key);
    static SettingMap::iterator findEntry(const char* key);
    static const SettingMap& getSettings();
    // Rewrites the file from the settings; nothing when none is registered. A failed write is
    // not reported: the settings stay in memory for the next save.
    static void save();
    // Saves attempted since the store was (re)initialised.
    static int32_t getSaveCount();
    static const std::string& getPath();

    static void addCore(CQuorvel* core);
    static void removeCore(CQuorvel* core);
    static const std::vector<CQuorvel*>& getCores();
    // "Notify:ConfigChanged" to every registered instance, in list order.
    static void broadcastConfigChanged();

    // Module load: no settings, no instances, the file's path fixed from the current data root,
    // nothing saved. Runs on first use.
    static void staticInit();
    // Module unload: saves and frees the settings.
    static void teardown();
};

// A filter quality from a normalised value: x * 4 in single precision, + 0.1 in double.
float normalizedToQ(float x);
