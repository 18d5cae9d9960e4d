#pragma once

// The effect editors' operations heard while a recorder lives, in order, each as its name with
// its text or flag after a ':'. Operations may come from a loading thread too.

#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "source/editor/fx/CFXGenericEditor.h"

namespace testsupport {

class FXEditorOperationRecorder : public CFXGenericEditor::OperationListener {
public:
    FXEditorOperationRecorder() { CFXGenericEditor::setOperationListener(this); }
    ~FXEditorOperationRecorder() override { CFXGenericEditor::setOperationListener(nullptr); }
    FXEditorOperationRecorder(const FXEditorOperationRecorder&) = delete;
    FXEditorOperationRecorder& operator=(const FXEditorOperationRecorder&) = delete;

    void heard(const CFXGenericEditor* editor, const std::string& operation) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        heard_.push_back({editor, operation, std::this_thread::get_id()});
    }

    // The operations of one editor so far.
    std::vector<std::string> of(const CFXGenericEditor* editor) const
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<std::string> operations;
        for (const Heard& heard : heard_)
            if (heard.editor == editor)
                operations.push_back(heard.operation);
        return operations;
    }
    // Those of one editor whose names start with one of the prefixes.
    std::vector<std::string> of(const CFXGenericEditor* editor, std::initializer_list<const char*> prefixes) const
    {
        std::vector<std::string> operations;
        for (const std::string& operation : of(editor))
            for (const char* prefix : prefixes)
                if (operation.rfind(prefix, 0) == 0) {
                    operations.push_back(operation);
                    break;
                }
        return operations;
    }
    // The thread of the editor's latest operation; none when it had none.
    std::thread::id lastThreadOf(const CFXGenericEditor* editor) const
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto it = heard_.rbegin(); it != heard_.rend(); ++it)
            if (it->editor == editor)
                return it->thread;
        return {};
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(lock_);
        heard_.clear();
    }

private:
    mutable std::mutex lock_;
    struct Heard {
        const CFXGenericEditor* editor;
        std::string operation;
        std::thread::id thread;
    };
    std::vector<Heard> heard_;
};

}  // namespace testsupport
