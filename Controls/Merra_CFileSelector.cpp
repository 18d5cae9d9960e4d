#include "Controls/Merra_CFileSelector.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

#include "CORE/PathUtils.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_IFrame.h"
#include "platform/gui/window/WindowSystem.h"
#include "platform/os/OsWindow.h"
#include "platform/os/OsProcess.h"

namespace Merra {

namespace {

// The dialogs' text limits: longer texts are cut, never written past a buffer.
constexpr size_t kTextBytes = 2047;
constexpr size_t kFilterEntryBytes = 1023;
constexpr size_t kFileNameBytes = 259;

std::mutex backendLock;
CFileSelector::Backend& installedBackend()
{
    static CFileSelector::Backend backend;
    return backend;
}

// Cut to at most the bytes, at a character boundary of UTF-8.
std::string bounded(std::string text, size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

std::string withoutTrailingSlash(std::string folder)
{
    Core::add_trailing_slash(folder);
    // The root keeps its one separator.
    if (folder.size() > 1)
        folder.pop_back();
    return folder;
}

}  // namespace

// file_type_t ---------------------------------------------------------------------------------

CFileSelector::file_type_t::file_type_t(const char* text, int32_t count, ...) : description(text ? text : "")
{
    va_list list;
    va_start(list, count);
    for (int32_t i = 0; i < count; ++i)
        extensions.push_back(va_arg(list, const char*));
    va_end(list);
    secondExtensions = extensions;
}

CFileSelector::file_type_t CFileSelector::file_type_t::fromExtension(const char* description, const char* extension,
                                                                    const char* second)
{
    file_type_t type;
    type.description = description ? description : "";
    type.extensions.push_back(extension ? extension : "");
    type.secondExtensions.push_back(second ? second : "");
    return type;
}

const char* CFileSelector::file_type_t::getExtension(int32_t index) const
{
    if (index < 0 || index >= int32_t(extensions.size()) || !extensions[size_t(index)])
        return "";
    return extensions[size_t(index)];
}

void CFileSelector::file_type_t::clear()
{
    description.clear();
    extensions.clear();
    secondExtensions.clear();
}

// CFileSelector -------------------------------------------------------------------------------

void CFileSelector::installBackend(Backend backend)
{
    std::lock_guard<std::mutex> guard(backendLock);
    installedBackend() = std::move(backend);
}

CFileSelector::CFileSelector(CFrame* frame) : frame_(frame) {}

CFileSelector::~CFileSelector() = default;

void CFileSelector::addFileType(file_type_t type) { types_.push_back(std::move(type)); }

void CFileSelector::setTitle(const char* title) { title_ = title ? title : ""; }

void CFileSelector::setInitialPath(const char* path, bool alwaysStart)
{
    initialPath_ = path ? path : "";
    Core::add_trailing_slash(initialPath_);
    alwaysStart_ = alwaysStart;
}

void CFileSelector::setDefaultFileName(const char* name) { defaultFileName_ = name ? name : ""; }

void CFileSelector::clear()
{
    types_.clear();
    selectedPaths_.clear();
}

std::string CFileSelector::buildPatterns(const file_type_t& type)
{
    std::string patterns;
    for (int32_t i = 0; i < type.getExtensionCount(); ++i) {
        if (i > 0)
            patterns += ';';
        patterns += "*.";
        patterns += type.getExtension(i);
    }
    return patterns;
}

std::string CFileSelector::buildFilter(const std::vector<file_type_t>& types)
{
    std::string filter;
    for (size_t i = 0; i < types.size(); ++i) {
        const std::string patterns = buildPatterns(types[i]);
        std::string entry = types[i].description + " (" + patterns + ")";
        entry += '\0';
        entry += patterns;
        filter += bounded(entry, kFilterEntryBytes);
        // A pattern list followed by the joint keeps its ';'.
        if (i + 1 < types.size())
            filter += ';';
        filter += '\0';
    }
    filter += '\0';
    if (types.empty())
        filter += '\0';
    return filter;
}

std::vector<std::string> CFileSelector::parseMultiSelect(const char* buffer, size_t size)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < size && buffer[start]) {
        const size_t length = strnlen(buffer + start, size - start);
        parts.emplace_back(buffer + start, length);
        start += length + 1;
    }
    if (parts.size() <= 1)
        return parts;
    std::vector<std::string> paths;
    for (size_t i = 1; i < parts.size(); ++i)
        paths.push_back(withoutTrailingSlash(parts[0]) + "/" + parts[i]);
    return paths;
}

std::string CFileSelector::getStartFolder() const
{
    std::string folder = startFolder_;
    if (alwaysStart_ || folder.empty())
        folder = Core::get_file_directory_str(initialPath_.c_str());
    if (folder.empty())
        return folder;
    return withoutTrailingSlash(folder);
}

bool CFileSelector::run(int32_t kind)
{
    selectedPaths_.clear();
    try {
        Request request;
        request.kind = kind == 0 || kind == 2 ? kind : 1;
        request.types = types_;
        // A folder browser without a title of its own still says what it asks for.
        request.title = bounded(kind == 2 && title_.empty() ? std::string("Select a folder") : title_, kTextBytes);
        request.multiple = multipleSelection && request.kind == 1;
        request.fileName = bounded(defaultFileName_, kFileNameBytes);
        if (!initialPath_.empty())
            request.startFolder = bounded(getStartFolder(), kTextBytes);
        request.ownerWindow = ownerWindowOf(frame_);

        Backend backend;
        {
            std::lock_guard<std::mutex> guard(backendLock);
            backend = installedBackend();
        }
        std::vector<std::string> paths;
        const bool chosen = backend ? backend(request, paths) : runDesktopFileDialog(request, paths);
        if (!chosen || paths.empty())
            return false;
        if (!request.multiple)
            paths.resize(1);
        selectedPaths_ = std::move(paths);
        // The folder browser leaves the start folder as it was.
        if (request.kind != 2)
            startFolder_ = Core::get_file_directory_str(selectedPaths_[0].c_str());
        return true;
    } catch (const std::exception&) {
        selectedPaths_.clear();
        return false;
    }
}

// The host's top-level window around the frame's native window.
uintptr_t CFileSelector::ownerWindowOf(CFrame* frame)
{
    IFrame* platformFrame = frame ? frame->getPlatformFrame() : nullptr;
    os::WindowInfo info;
    if (!platformFrame || !os::getWindowInfo(platformFrame->getWindowHandle(), info) || !info.nativeId)
        return 0;
    return gui::activeWindowSystem().topLevelOf(info.nativeId);
}

// Desktop dialogs -----------------------------------------------------------------------------

std::vector<std::string> buildDialogArguments(const std::string& program, const CFileSelector::Request& request)
{
    std::string start = request.startFolder;
    if (!start.empty() && start.back() != '/')
        start += '/';
    start += request.fileName;

    std::vector<std::string> arguments{program};
    if (program == "kdialog") {
        arguments.push_back(request.kind == 2   ? "--getexistingdirectory"
                            : request.kind == 0 ? "--getsavefilename"
                                                : "--getopenfilename");
        arguments.push_back(start.empty() ? std::string(".") : start);
        if (request.kind != 2) {
            std::string filter;
            for (const CFileSelector::file_type_t& type : request.types) {
                std::string patterns;
                for (int32_t i = 0; i < type.getExtensionCount(); ++i)
                    patterns += (i ? " " : "") + std::string(std::strcmp(type.getExtension(i), "*") ? "*." : "") +
                                type.getExtension(i);
                filter += (filter.empty() ? "" : "\n") + type.description + " (" + patterns + ")";
            }
            if (!filter.empty())
                arguments.push_back(filter);
        }
        if (request.multiple)
            arguments.insert(arguments.end(), {"--multiple", "--separate-output"});
        if (!request.title.empty())
            arguments.insert(arguments.end(), {"--title", request.title});
        return arguments;
    }
    arguments.push_back("--file-selection");
    if (request.kind == 0)
        arguments.push_back("--save");
    if (request.kind == 2)
        arguments.push_back("--directory");
    if (request.multiple)
        arguments.insert(arguments.end(), {"--multiple", "--separator=\n"});
    if (!request.title.empty())
        arguments.push_back("--title=" + request.title);
    if (!start.empty())
        arguments.push_back("--filename=" + start);
    if (request.kind != 2)
        for (const CFileSelector::file_type_t& type : request.types) {
            std::string patterns;
            for (int32_t i = 0; i < type.getExtensionCount(); ++i)
                patterns += (i ? " " : "") + std::string(std::strcmp(type.getExtension(i), "*") ? "*." : "") +
                            type.getExtension(i);
            arguments.push_back("--file-filter=" + type.description + " | " + patterns);
        }
    return arguments;
}

bool runDesktopFileDialog(const CFileSelector::Request& request, std::vector<std::string>& paths)
{
    const bool desktop = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!desktop)
        return false;
    std::string program;
    if (os::findProgram("zenity"))
        program = "zenity";
    else if (os::findProgram("kdialog"))
        program = "kdialog";
    else
        return false;
    std::string output;
    int exitCode = -1;
    // The host's windows keep painting while the dialog is open.
    // The dialog program's windows become transient for the host's top-level window as they
    // appear (zenity's file selection does not take a parent window).
    int child = 0;
    const os::ProcessPump pump = [&child, owner = request.ownerWindow] {
        gui::WindowSystem& system = gui::activeWindowSystem();
        system.pump();
        if (owner && child > 0)
            system.makeProcessWindowsTransient(child, owner);
    };
    if (!os::runProcessForOutput(buildDialogArguments(program, request), output, exitCode, pump, &child) ||
        exitCode != 0)
        return false;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        if (end > start)
            paths.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return !paths.empty();
}

}  // namespace Merra
