#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Merra {

class CFrame;

// The editor's one way to ask the user for files or a folder: the owner describes the file
// types, title, start folder and proposed name, runs an open dialog, a save dialog or a folder
// browser and reads back the chosen paths ('/' separators). The run is modal; GUI thread only.
class CFileSelector {
public:
    // One file type: a description and its extensions without the dot ("*": every file). The
    // extension texts are not owned and must outlive the selector.
    struct file_type_t {
        file_type_t() = default;
        // Description, count, then count extension texts.
        file_type_t(const char* description, int32_t count, ...);
        static file_type_t fromExtension(const char* description, const char* extension, const char* second);

        const char* getDescription() const { return description.c_str(); }
        // Empty for an index outside the list.
        const char* getExtension(int32_t index) const;
        int32_t getExtensionCount() const { return int32_t(extensions.size()); }
        void clear();

        std::string description;
        std::vector<const char*> extensions;
        std::vector<const char*> secondExtensions;  // the dialogs do not read these
    };

    // What a dialog backend is asked to show.
    struct Request {
        int32_t kind = 1;  // 0 save, 1 open, 2 folder
        std::vector<file_type_t> types;
        std::string title;
        std::string startFolder;  // no trailing separator; may be empty
        std::string fileName;     // proposed name; may be empty
        bool multiple = false;
        // The native top-level window holding the frame (the host's), which the dialog is
        // transient for; 0 for none.
        uintptr_t ownerWindow = 0;
    };
    // Shows the dialog and fills the chosen paths; false when cancelled or failed.
    using Backend = std::function<bool(const Request& request, std::vector<std::string>& paths)>;
    // Replaces the desktop's dialogs (a scripted or other chooser); an empty function restores them.
    static void installBackend(Backend backend);

    explicit CFileSelector(CFrame* frame);
    virtual ~CFileSelector();

    void addFileType(file_type_t type);
    void setTitle(const char* title);
    // A folder: stored ending in '/'; the flag says whether every run starts there.
    void setInitialPath(const char* path, bool alwaysStart);
    const char* getInitialPath() const { return initialPath_.c_str(); }
    void setDefaultFileName(const char* name);
    // Kind 0 save, 1 open, 2 folder browser (other values open); true when the user chose.
    bool run(int32_t kind);
    void getSelectedPaths(std::vector<std::string>& paths) const { paths = selectedPaths_; }
    // False when nothing was chosen.
    bool getFirstSelectedPath(std::string& path) const
    {
        if (selectedPaths_.empty())
            return false;
        path = selectedPaths_.front();
        return true;
    }
    void clear();
    void clearSelectedPaths() { selectedPaths_.clear(); }

    // Description and pattern pairs, each ended by a NUL, the list by a second NUL.
    static std::string buildFilter(const std::vector<file_type_t>& types);
    // "*.wav;*.aif" for the type ("*" gives "*.*").
    static std::string buildPatterns(const file_type_t& type);
    // A folder followed by names (NUL after each, a second NUL at the end) gives folder/name
    // per name; a single string is one path.
    static std::vector<std::string> parseMultiSelect(const char* buffer, size_t size);
    // The folder the next dialog opens in, without a trailing separator.
    std::string getStartFolder() const;
    // The native top-level window holding the frame's window; 0 without one.
    static uintptr_t ownerWindowOf(CFrame* frame);

    bool multipleSelection = false;  // set by the owner

private:
    CFrame* frame_;  // not owned
    std::vector<file_type_t> types_;
    std::vector<std::string> selectedPaths_;
    std::string startFolder_;
    std::string defaultFileName_;
    std::string initialPath_;
    std::string title_;
    bool alwaysStart_ = true;
};

// The desktop's dialogs: zenity, else kdialog, run as programs whose standard output is the
// choice; with neither, the dialog counts as cancelled.
bool runDesktopFileDialog(const CFileSelector::Request& request, std::vector<std::string>& paths);
// The argument vector for a dialog program ("zenity" or "kdialog").
std::vector<std::string> buildDialogArguments(const std::string& program, const CFileSelector::Request& request);

}  // namespace Merra
