// The folder view's batch jobs on a folder's files: wavetables beside described WAV files, one
// multisample of note-named WAV files, granular and resampler batches, and trimming of
// multisamples in place.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CDirectoryIterator.h"
#include "CORE/CResult.h"
#include "CORE/CTaskThread.h"
#include "CORE/PathUtils.h"
#include "CORE/ThreadFunctions.h"
#include "lib/Merra_CFrame.h"
#include "source/content/CExpansionManager.h"
#include "source/content/browser/CFileView.h"
#include "source/content/browser/CFolderView.h"
#include "source/content/browser/FolderJobState.h"
#include "source/editor/ViewMessageBox.h"
#include "source/engine/CoreNotifications.h"
#include "source/files/CMultiSample.h"
#include "source/files/QrvlWavetableFile.h"
#include "source/files/SampleToMultisample.h"
#include "source/files/WavetableAudioImport.h"
#include "source/files/wavetable_data_t.h"

namespace Merra {

namespace {

std::string formatted(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Works on its own copy, so the caller's text keeps its form and a file name can be appended
// straight to the result.
std::string withTrailingSlash(std::string folder)
{
    Core::add_trailing_slash(folder);
    return folder;
}

// A hint for the frame, shown on the GUI loop while the view lives.
void postHint(const std::shared_ptr<FolderJobState>& state, const std::string& text)
{
    // An early way out for the job's thread. The posted call looks the view up again, because the
    // view may go between this test and the GUI loop's turn.
    if (!state->alive)
        return;
    state->handOver.post([state, text] {
        if (CFrame* frame = state->view ? state->view->getFrame() : nullptr)
            frame->setHintText(text.c_str());
    });
}

// The content lists read again and the browsers told, under the frame lock.
void refreshContentAndTell(CFolderView* view)
{
    // Without a view or frame the lists are still read again, just without the lock and the
    // notification.
    CFrame* frame = view ? view->getFrame() : nullptr;
    if (frame)
        frame->lock();
    CExpansionManager::getInstance().refreshContentLists();
    if (frame) {
        frame->notify(view, Notify::ExpansionsChanged);
        frame->unlock();
    }
}

// Runs the job on a thread of its own after the jobs started before it.
void startJob(const std::shared_ptr<FolderJobState>& state, std::function<void()> job)
{
    // Counted here, before the thread exists, so a job still waiting for jobLock is already one
    // the view's destructor waits for.
    state->jobStarted();
    auto* task = new Core::Threads::CTaskThread;
    Core::Threads::run_async(
        task,
        [state, job = std::move(job)] {
            {
                std::lock_guard<std::mutex> serial(state->jobLock);
                job();
            }
            // The inner block has released jobLock by now. The captured state keeps the mutex
            // alive up to here even when the view has gone.
            state->jobEnded();
        },
        Core::Threads::kTaskDeleteWhenDone);
}

}  // namespace

// Loads the WAV files one by one until the first with a wavetable description, so a folder without
// one costs a load of each WAV file in it.
bool CFolderView::containsWavetableSamples(const std::string& folder)
{
    std::vector<std::string> names;
    Core::list_files(withTrailingSlash(folder).c_str(), names);
    for (const std::string& name : names) {
        if (name.empty() || name[0] == '/' || !Core::has_extension(name.c_str(), "wav"))
            continue;
        wavetable_data_t record(true);
        if (loadRawAudioFile(record, (withTrailingSlash(folder) + name).c_str()) && record.hasWavetableInfo)
            return true;
    }
    return false;
}

bool CFolderView::containsMultisamples(const std::string& folder)
{
    std::vector<std::string> names;
    Core::list_files_recursive(withTrailingSlash(folder).c_str(), names, kJobListingDepth);
    for (const std::string& name : names)
        if (Core::has_extension(name.c_str(), "qvms"))
            return true;
    return false;
}

// The work is done inside the call, so the GUI waits for the whole folder; the hint is cleared at
// the end whether or not a table was written.
void CFolderView::createWaveTables(const std::string& folder)
{
    const std::string base = withTrailingSlash(folder);
    std::vector<std::string> names;
    Core::list_files(base.c_str(), names);
    CFrame* frame = getFrame();
    int32_t wavs = 0;
    for (const std::string& name : names) {
        if (name.empty() || name[0] == '/' || !Core::has_extension(name.c_str(), "wav"))
            continue;
        ++wavs;
        if (frame) {
            char hint[64];
            std::snprintf(hint, sizeof hint, "Converting file %i/%i", int(wavs), int(names.size()));
            frame->setHintText(hint);
        }
        // A sample that does not load or describes no wavetable leaves no ".table" behind.
        wavetable_data_t record(true);
        if (!loadRawAudioFile(record, (base + name).c_str()) || !record.hasWavetableInfo)
            continue;
        writeQrvlWavetable(record, (base + Core::get_file_title_str(name.c_str()) + ".table").c_str());
    }
    if (frame)
        frame->setHintText("");
}

void CFolderView::createMultisample(const std::string& targetFolder, const char* extension)
{
    // The multisample is named after the job folder. A trailing separator goes first, because the
    // title would otherwise be taken from the empty text behind it: "/samples/Keys/" becomes
    // "/samples/Keys".
    std::string name = jobFolder_;
    if (!name.empty() && (name.back() == '/' || name.back() == '\\'))
        name.pop_back();
    const std::string output =
        withTrailingSlash(targetFolder) + Core::get_file_title_str(name.c_str()) + (extension ? extension : ".qvms");
    // Zero means success here. On failure the user is told and the content lists stay as they
    // were.
    if (convertSampleToMultisample(jobFolder_.c_str(), output.c_str()) != 0) {
        showMessageBoxWithHandler(this, "OK", nullptr, 0, nullptr, "Error!", "%s",
                                  "Some error occurred while creating the multi sample.\n"
                                  "Make sure that file name are like: Synth C1.wav");
        return;
    }
    refreshContentAndTell(this);
}

void CFolderView::_convert_granular_samples(const std::string& targetFolder)
{
    startBatchConversion(targetFolder, &CFileView::convert_to_granular);
}

void CFolderView::_convert_resampler_samples(const std::string& targetFolder)
{
    startBatchConversion(targetFolder, &CFileView::convert_to_resampler);
}

void CFolderView::startBatchConversion(const std::string& targetFolder, SingleConversion convert)
{
    // The job gets copies of the state pointer and both paths: jobFolder_ belongs to the GUI
    // thread and may name another folder by the time the job gets its turn.
    std::shared_ptr<FolderJobState> state = jobs_;
    const std::string folder = withTrailingSlash(jobFolder_);
    const std::string target = withTrailingSlash(targetFolder);
    startJob(state, [state, folder, target, convert] {
        std::vector<std::string> names;
        Core::list_files(folder.c_str(), names);
        const size_t count = names.size();
        for (size_t k = 0; k < count; ++k) {
            const std::string& name = names[k];
            if (name.empty() || name[0] == '/' || !Core::has_extension(name.c_str(), "wav"))
                continue;
            // The result is not looked at: a file that fails does not stop the batch.
            convert(folder + name, target, nullptr);
            // The share counts listed names of any kind, WAV or not: the third of four names gives
            // 3 / 4 * 100, shown as "75%".
            postHint(state, formatted("converting done: %.0f%%", float(k + 1) / float(count) * 100.0f));
        }
        // With the view gone there is nobody to tell, and the pause would just hold up the
        // destructor waiting for this job.
        if (!state->alive)
            return;
        postHint(state, "Updating content, this may take a moment");
        // The refresh occupies the GUI loop, so the pause gives the loop time to show the hint
        // first.
        Core::Threads::sleep_ms(kUpdatePauseMs);
        state->handOver.post([state] {
            refreshContentAndTell(state->view);
            if (CFrame* frame = state->view ? state->view->getFrame() : nullptr)
                frame->setHintText("");
        });
    });
}

void CFolderView::_resave_multisample(const std::string& folder)
{
    jobFolder_ = folder;
    std::shared_ptr<FolderJobState> state = jobs_;
    const std::string base = withTrailingSlash(folder);
    startJob(state, [state, base] {
        std::vector<std::string> names;
        Core::list_files_recursive(base.c_str(), names, kJobListingDepth);
        const size_t count = names.size();
        for (size_t k = 0; k < count; ++k) {
            const std::string& name = names[k];
            if (Core::has_extension(name.c_str(), "qvms")) {
                // A listed name may begin with a slash and base ends with one, so one is dropped:
                // "/lib/" and "/a/x.qvms" give "/lib/a/x.qvms".
                const std::string path = base + (name[0] == '/' ? name.substr(1) : name);
                Core::CResult result;
                std::unique_ptr<CMultiSample> multisample(CMultiSample::createFromFile(path.c_str(), &result));
                // A file that does not load gives null and is skipped; one without untrimmed zones
                // is not rewritten.
                if (multisample && multisample->hasUntrimmedZones())
                    multisample->save(path.c_str());
            }
            postHint(state, formatted("re-save done: %.2f%%", float(k + 1) / float(count) * 100.0f));
        }
        // Just the hint is cleared. No content refresh follows, as the files are saved back under
        // their own paths.
        postHint(state, "");
    });
}

}  // namespace Merra
