#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Core {

// Bridges from the plug-in to the desktop, called on the editor thread. Programs are started
// with an argument vector, never through a shell; folders, documents and web addresses open
// with the desktop's opener (xdg-open).

// Opens the folder in the file browser ('\' becomes '/', a trailing '/' is added).
void run_process(const char* folderPath);

// Starts the command and returns whether it started. "explorer " followed by a folder (the
// form the preset browser uses) opens that folder; any other text is split into an argument
// vector by split_command_line.
bool run_command_line(const char* commandLine);

// Whitespace separates arguments; double quotes group, and are removed.
std::vector<std::string> split_command_line(const char* commandLine);

// Opens a document, folder or web address with its associated program.
void shell_open(const char* pathOrAddress);

// The bytes as they are, UTF-8 unconverted.
void copy_text_to_clipboard(const std::string& text);

// Kinds: 0 OK with an error icon (always true), 1 OK and Cancel with a warning icon (true on
// OK), 2 Yes and No with a question icon (true on Yes). Any other kind shows nothing and gives
// false. The formatted text is cut at 264 bytes, the caption at 254 UTF-16 units.
bool message_box(void* owner, int32_t kind, const char* caption, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

}  // namespace Core
