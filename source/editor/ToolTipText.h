#pragma once

#include <cstddef>
#include <map>
#include <string>

// The tooltip text file: one "key"="value" pair a line. Lines end at CR or LF; a line without
// "=" is ignored; the first "=" splits, quotes are removed, nothing is trimmed; a key given again
// replaces the earlier value; the last line counts without a break too.
using ToolTipTexts = std::map<std::string, std::string>;
void parseToolTipText(const std::string& fileText, ToolTipTexts& texts);

// The shown form of a value: a doubled quote or "=" gives one, a single one is dropped; "|"
// breaks the line; a space breaks it once more than 60 characters stand on it (its break
// counted).
std::string formatToolTipText(const std::string& value);

// The text cut to at most maxBytes, never inside a UTF-8 sequence.
std::string cutToCharacters(const std::string& text, size_t maxBytes);
