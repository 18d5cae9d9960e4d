// The file paths that a text/uri-list drop carries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/dnd/XdndTarget.h"

using Strings = std::vector<std::string>;

TEST(XdndUriList, FileUrisAreDecodedAndEverythingElseIsSkipped)
{
    const struct {
        const char* list;
        Strings paths;
    } rows[] = {
        {"file:///home/u/a%20b.wav\r\nfile:///home/u/c d.wav\r\n", {"/home/u/a b.wav", "/home/u/c d.wav"}},
        {"file://localhost/tmp/x%C3%A9.aif\n", {"/tmp/x\xC3\xA9.aif"}},
        {"# a comment\nhttp://example.invalid/x.wav\nfile:///ok", {"/ok"}},
        // A bad or cut escape stays as written; an escaped NUL would cut the path, so it goes.
        {"file:///50%25%zz%4\nfile:///a%00b\n", {"/50%%zz%4"}},
        {"file://hostonly\n\n", {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(gui::decodeUriList(row.list), row.paths) << row.list;
}
