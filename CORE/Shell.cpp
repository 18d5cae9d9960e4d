#include "CORE/Shell.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "CORE/CString.h"
#include "CORE/PathUtils.h"
#include "platform/os/OsClipboard.h"
#include "platform/os/OsMessageBox.h"
#include "platform/os/OsPath.h"
#include "platform/os/OsProcess.h"

namespace Core {

namespace {

constexpr const char* kOpener = "xdg-open";
constexpr const char* kExplorerPrefix = "explorer ";
constexpr size_t kMessageTextBytes = 265;
constexpr size_t kMessageTextUnits = 1024;
constexpr size_t kCaptionUnits = 255;

// A leading '-' would make the opener read the path as one of its options.
std::string as_operand(std::string path)
{
    if (!path.empty() && path[0] == '-')
        path.insert(0, "./");
    return path;
}

bool open_with_desktop(const std::string& target) { return os::startProcess({kOpener, as_operand(target)}); }

bool has_url_scheme(const char* text)
{
    const char* at = text;
    while ((*at >= 'a' && *at <= 'z') || (*at >= 'A' && *at <= 'Z') || (*at >= '0' && *at <= '9') ||
           *at == '+' || *at == '-' || *at == '.')
        ++at;
    if (at == text || *at != ':')
        return false;
    // "C:" is a drive, not a scheme; "mailto:" and "x://" are addresses.
    return std::strncmp(at, "://", 3) == 0 || (at - text == 6 && std::strncmp(text, "mailto", 6) == 0);
}

// The folder of "explorer <folder>", quotes around it removed.
std::string explorer_folder(const char* rest)
{
    std::string folder(rest);
    if (!folder.empty() && folder.front() == '"')
        folder.erase(0, 1);
    if (!folder.empty() && folder.back() == '"')
        folder.pop_back();
    return os::nativePath(folder.c_str());
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::u16string wide_cut(const char* text, size_t units)
{
    char16_t* converted = utf8_to_wide(text, nullptr, -1);
    std::u16string wide(converted);
    free_converted_text(converted);
    if (wide.size() > units - 1)
        wide.resize(units - 1);
    return wide;
}

uint32_t style_of_kind(int32_t kind)
{
    switch (kind) {
    case 0: return os::kMessageBoxOk | os::kMessageBoxIconError;
    case 1: return os::kMessageBoxOkCancel | os::kMessageBoxIconWarning;
    default: return os::kMessageBoxYesNo | os::kMessageBoxIconQuestion;
    }
}

}  // namespace

void run_process(const char* folderPath)
{
    if (!folderPath)
        return;
    std::string folder = folderPath;
    add_trailing_slash(folder);
    open_with_desktop(os::nativePath(folder.c_str()));
}

std::vector<std::string> split_command_line(const char* commandLine)
{
    std::vector<std::string> arguments;
    if (!commandLine)
        return arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (const char* at = commandLine; *at; ++at) {
        if (*at == '"') {
            quoted = !quoted;
            inArgument = true;  // "" is an argument of its own
        } else if (is_blank(*at) && !quoted) {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += *at;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

bool run_command_line(const char* commandLine)
{
    if (!commandLine)
        return false;
    const size_t prefixLength = std::strlen(kExplorerPrefix);
    if (std::strncmp(commandLine, kExplorerPrefix, prefixLength) == 0)
        return open_with_desktop(explorer_folder(commandLine + prefixLength));
    const std::vector<std::string> arguments = split_command_line(commandLine);
    if (arguments.empty())
        return false;
    return os::startProcess(arguments);
}

void shell_open(const char* pathOrAddress)
{
    if (!pathOrAddress || !*pathOrAddress)
        return;
    open_with_desktop(has_url_scheme(pathOrAddress) ? std::string(pathOrAddress) : os::nativePath(pathOrAddress));
}

void copy_text_to_clipboard(const std::string& text) { os::setClipboardText(text); }

bool message_box(void* owner, int32_t kind, const char* caption, const char* format, ...)
{
    if (kind < 0 || kind > 2)
        return false;
    char text[kMessageTextBytes] = {};
    if (format) {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
    }
    const os::MessageBoxRequest request{owner, wide_cut(text, kMessageTextUnits),
                                        wide_cut(caption ? caption : "", kCaptionUnits), style_of_kind(kind)};
    const int32_t answer = os::showMessageBox(request);
    if (kind == 0)
        return true;
    return answer == (kind == 1 ? os::kAnswerOk : os::kAnswerYes);
}

}  // namespace Core
