#pragma once

// The message boxes an editor is asked for while a recorder lives, in order, from any thread.

#include <mutex>
#include <vector>

#include "source/editor/CQuorvelEditor.h"

namespace testsupport {

class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(CQuorvelEditor& editor) : editor_(editor)
    {
        editor_.setMessageBoxListener([this](const Merra::MessageBoxRequest& request) {
            std::lock_guard<std::mutex> guard(lock_);
            requests_.push_back(request);
        });
    }
    ~MessageBoxRecorder() { editor_.setMessageBoxListener(nullptr); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<Merra::MessageBoxRequest> requests() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return requests_;
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(lock_);
        requests_.clear();
    }

private:
    CQuorvelEditor& editor_;
    mutable std::mutex lock_;
    std::vector<Merra::MessageBoxRequest> requests_;
};

}  // namespace testsupport
