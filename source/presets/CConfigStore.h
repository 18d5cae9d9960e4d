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

// The process-wide global settings, shared by every instance. This build keeps them in memory
// only: a registration takes the default, and save writes nothing but is counted.
class CConfigStore {
public:
    using SettingMap = std::map<std::string, ConfigEntry>;

    // An existing key keeps its first registration.
    static void registerSetting(const char* key, const char* defaultValue, const char* displayName, int32_t type,
                                const char* options);
    // The current text; for a key never registered, a scratch text emptied on every such call.
    static std::string& getValue(const char* key);
    static SettingMap::iterator findEntry(const char* key);
    static const SettingMap& getSettings();
    static void save();
    static int32_t getSaveCount();

    static void addCore(CQuorvel* core);
    static void removeCore(CQuorvel* core);
    static const std::vector<CQuorvel*>& getCores();
    // "Notify:ConfigChanged" to every registered instance, in list order.
    static void broadcastConfigChanged();

    // Module unload: the settings go (a fresh configuration follows).
    static void teardown();
};
