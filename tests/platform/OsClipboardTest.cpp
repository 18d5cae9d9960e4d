// The os clipboard with and without a shared backend: texts always kept in process, the
// backend's answer preferred while it gives one, the in-process text when it cannot serve.
#include "platform/os/OsClipboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

class ScriptedBackend : public os::ClipboardBackend {
public:
    bool setText(const std::string& text) override
    {
        sets.push_back(text);
        return serving;
    }
    bool text(std::optional<std::string>& out) override
    {
        ++reads;
        if (!serving)
            return false;
        out = shared;
        return true;
    }
    bool serving = true;
    std::optional<std::string> shared;
    std::vector<std::string> sets;
    int reads = 0;
};

}  // namespace

TEST(OsClipboard, ABackendIsAskedFirstAndTheProcessTextStandsIn)
{
    ScriptedBackend backend;
    os::installClipboardBackend(&backend);
    os::setClipboardText("mine");
    EXPECT_EQ(backend.sets, (std::vector<std::string>{"mine"}));
    // Another program's text, or none at all, is what the backend says.
    backend.shared = "theirs";
    EXPECT_EQ(os::clipboardText(), std::optional<std::string>("theirs"));
    backend.shared.reset();
    EXPECT_EQ(os::clipboardText(), std::nullopt);
    // A backend that cannot serve now leaves the process's own text.
    backend.serving = false;
    EXPECT_EQ(os::clipboardText(), std::optional<std::string>("mine"));
    os::removeClipboardBackend(&backend);
    EXPECT_EQ(os::clipboardText(), std::optional<std::string>("mine"));
    os::setClipboardText("");
    EXPECT_EQ(backend.sets.size(), 1u);
    EXPECT_EQ(os::clipboardText(), std::optional<std::string>(""));
    EXPECT_EQ(backend.reads, 3);
}

TEST(OsClipboard, ASecondBackendGoingLeavesTheFirstServing)
{
    // Two display connections: the first one's clipboard serves while both are there, and keeps
    // serving when the second one goes, in either order of their making.
    ScriptedBackend first, second;
    first.shared = "first";
    second.shared = "second";
    os::installClipboardBackend(&first);
    os::installClipboardBackend(&second);
    EXPECT_EQ(os::clipboardText(), std::optional<std::string>("first"));
    os::removeClipboardBackend(&second);
    EXPECT_EQ(os::clipboardText(), std::optional<std::string>("first"));
    os::installClipboardBackend(&second);
    os::removeClipboardBackend(&first);
    EXPECT_EQ(os::clipboardText(), std::optional<std::string>("second"));
    os::removeClipboardBackend(&second);
    os::setClipboardText("alone");
    EXPECT_EQ(os::clipboardText(), std::optional<std::string>("alone"));
    EXPECT_TRUE(first.sets.empty());
    EXPECT_TRUE(second.sets.empty());
}
