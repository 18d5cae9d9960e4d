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
    os::installClipboardBackend(nullptr);
    EXPECT_EQ(os::clipboardText(), std::optional<std::string>("mine"));
    os::setClipboardText("");
    EXPECT_EQ(backend.sets.size(), 1u);
    EXPECT_EQ(os::clipboardText(), std::optional<std::string>(""));
    EXPECT_EQ(backend.reads, 3);
}
