#pragma once

// File dialogs answered by the test: every request is kept, and each one picks the answer set
// last (an empty answer cancels). Installed for its lifetime.

#include <string>
#include <vector>

#include "Controls/Merra_CFileSelector.h"

namespace testsupport {

class ScriptedFileDialog {
public:
    ScriptedFileDialog()
    {
        Merra::CFileSelector::installBackend(
            [this](const Merra::CFileSelector::Request& request, std::vector<std::string>& paths) {
                requests.push_back(request);
                if (answer.empty())
                    return false;
                paths.push_back(answer);
                return true;
            });
    }
    ~ScriptedFileDialog() { Merra::CFileSelector::installBackend(nullptr); }
    ScriptedFileDialog(const ScriptedFileDialog&) = delete;
    ScriptedFileDialog& operator=(const ScriptedFileDialog&) = delete;

    std::vector<Merra::CFileSelector::Request> requests;
    std::string answer;
};

}  // namespace testsupport
