#pragma once

// Which presets the user marked as rated, kept from run to run in "rating.qvdb" in the
// expansions folder. Only a 64-bit hash of each rated name is stored, so names can be tested but
// not listed.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CRatingDatabase {
public:
    static uint64_t hashName(const char* name);
    // The expansions folder's "rating.qvdb".
    static std::string defaultFilePath();

    // 1 when the name is rated, 0 otherwise.
    int getRating(const char* name);
    // Sets or clears the mark, then writes the file (also when nothing changed).
    void setRating(const char* name, bool rated);

    // Replaces the list with the file's; a missing or unreadable file leaves it empty. Runs on
    // the scanning thread, beside the editor's changes.
    void load();
    // Writes the list; a failed write is not reported, and the next write stores the change.
    void save();
    // The same on another file.
    void loadFrom(const std::string& path);
    void saveTo(const std::string& path);

    bool isRated(const char* name);
    void setRated(const char* name, bool rated);

    std::vector<uint64_t> getRatedHashes();
    std::string getFilePath();

private:
    bool isRatedLocked(uint64_t hash) const;
    void setRatedLocked(uint64_t hash, bool rated);
    void loadLocked(const std::string& path);
    void saveLocked(const std::string& path);

    // Keeps a scan's load and the editor's changes apart.
    std::mutex lock;
    std::vector<uint64_t> ratedHashes;  // in the order the items were rated
    std::string filePath;
};
