#include "platform/os/OsRegistry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace os {

namespace {

struct Value {
    std::string name;
    std::string text;
};

struct Key {
    std::string path;
    std::vector<Value> values;
};

using Store = std::vector<Key>;

std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}

std::string& rootSetting()
{
    static std::string root;
    return root;
}

constexpr const char* kNameSpecials = "%=[\r\n";
constexpr const char* kValueSpecials = "%\r\n";
constexpr const char* kKeySpecials = "%]\r\n";

std::string escape(const std::string& text, const char* specials)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != 0 && std::string_view(specials).find(c) != std::string_view::npos) {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    return true;
}

std::string_view withoutTrailingSeparators(std::string_view path)
{
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    return path;
}

bool sameKey(const std::string& a, const std::string& b)
{
    return equalsNoCase(withoutTrailingSeparators(a), withoutTrailingSeparators(b));
}

Store parse(std::istream& in)
{
    Store store;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            store.push_back({unescape(std::string_view(line).substr(1, line.size() - 2)), {}});
            continue;
        }
        const size_t separator = line.find('=');
        if (separator == std::string::npos || store.empty())
            continue;  // not a value line, or a value outside any key
        store.back().values.push_back({unescape(std::string_view(line).substr(0, separator)),
                                       unescape(std::string_view(line).substr(separator + 1))});
    }
    return store;
}

Store load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return parse(in);
}

std::string format(const Store& store)
{
    std::ostringstream out;
    for (const Key& key : store) {
        out << '[' << escape(key.path, kKeySpecials) << "]\n";
        for (const Value& value : key.values)
            out << escape(value.name, kNameSpecials) << '=' << escape(value.text, kValueSpecials) << '\n';
    }
    return out.str();
}

const Value* findValue(const Store& store, const std::string& keyPath, const std::string& name)
{
    for (const Key& key : store)
        if (sameKey(key.path, keyPath))
            for (const Value& value : key.values)
                if (equalsNoCase(value.name, name))
                    return &value;
    return nullptr;
}

void setValue(Store& store, const std::string& keyPath, const std::string& name, const std::string& text)
{
    Key* target = nullptr;
    for (Key& key : store)
        if (sameKey(key.path, keyPath)) {
            target = &key;
            break;
        }
    if (!target) {
        store.push_back({keyPath, {}});
        target = &store.back();
    }
    for (Value& value : target->values)
        if (equalsNoCase(value.name, name)) {
            value.text = text;
            return;
        }
    target->values.push_back({name, text});
}

// Writes the whole file beside the target and renames it over, so a reader never sees half a
// file and a failed write leaves the old one.
bool replaceFile(const std::string& path, const std::string& content)
{
    const std::string temporary = path + ".tmp." + std::to_string(getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    const bool complete = written == content.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !complete || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Serialises writers of other processes too (several hosts may load the module at once).
class FileLock {
public:
    explicit FileLock(const std::string& path)
        : fd(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd >= 0)
            ::flock(fd, LOCK_EX);
    }
    ~FileLock()
    {
        if (fd >= 0)
            ::close(fd);  // releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd;
};

std::string defaultRoot()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/KDR Quorvel/registry";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/KDR Quorvel/registry";
    return "/tmp/KDR Quorvel/registry";
}

}  // namespace

void setRegistryRoot(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(registryLock());
    rootSetting() = folder;
}

std::string registryRoot()
{
    {
        std::lock_guard<std::mutex> guard(registryLock());
        if (!rootSetting().empty())
            return rootSetting();
    }
    if (const char* root = std::getenv("QUORVEL_REGISTRY_ROOT"); root && *root)
        return root;
    return defaultRoot();
}

std::string registryFilePath(RegistryHive hive)
{
    return registryRoot() + (hive == RegistryHive::kCurrentUser ? "/user.reg" : "/machine.reg");
}

std::optional<std::string> registryReadValue(RegistryHive hive, const std::string& keyPath,
                                             const std::string& name)
{
    const std::string path = registryFilePath(hive);
    std::lock_guard<std::mutex> guard(registryLock());
    const Store store = load(path);
    if (const Value* value = findValue(store, keyPath, name))
        return value->text;
    return std::nullopt;
}

bool registryWriteValue(const std::string& keyPath, const std::string& name, const std::string& value,
                        RegistryWrite mode)
{
    const std::string path = registryFilePath(RegistryHive::kCurrentUser);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::lock_guard<std::mutex> guard(registryLock());
    FileLock fileLock(path);
    Store store = load(path);
    if (mode == RegistryWrite::kOnlyIfAbsent && findValue(store, keyPath, name))
        return false;
    setValue(store, keyPath, name, value);
    return replaceFile(path, format(store));
}

}  // namespace os
