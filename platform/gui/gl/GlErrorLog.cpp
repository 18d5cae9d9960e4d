#include "platform/gui/gl/GlErrorLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/gui/gl/GlLibrary.h"

namespace gl {

namespace {

// A context that has lost its device may report errors for ever; a step reports at most these.
constexpr int kMaxErrorsPerStep = 16;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string stateHome()
{
    const std::string configured = environment("XDG_STATE_HOME");
    // Relative values are to be ignored.
    if (!configured.empty() && configured[0] == '/')
        return configured;
    const std::string home = environment("HOME");
    return home.empty() ? std::string() : home + "/.local/state";
}

// "w+" on the path, except that a link there is not followed.
FILE* openLog(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    FILE* file = ::fdopen(fd, "w+");
    if (!file)
        ::close(fd);
    return file;
}

}  // namespace

std::string glErrorLogPath()
{
    const std::string configured = environment("QUORVEL_GL_ERROR_LOG");
    if (!configured.empty())
        return configured;
    const std::string state = stateHome();
    return state.empty() ? std::string() : state + "/KDR Quorvel/QuorvelErrorLog.txt";
}

void reportGlError(unsigned code, const char* step)
{
    if (!step)
        step = "";
    const std::string path = glErrorLogPath();
    if (!path.empty()) {
        // The default folder is ours to make; a configured path is taken as it is.
        if (environment("QUORVEL_GL_ERROR_LOG").empty()) {
            std::error_code ignored;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        }
        if (FILE* log = openLog(path)) {
            // The space flag does nothing for %x: the line reads as the one on standard output.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
            std::fprintf(log, "Error % 08x after %s\n", code, step);
#pragma GCC diagnostic pop
            std::fclose(log);
        }
    }
    std::printf("Error %08x after %s\n", code, step);
    std::fflush(stdout);
}

int checkGlErrors(const char* step)
{
    const GlLibrary* library = glLibrary();
    if (!library)
        return 0;
    const GlLibrary& lib = *library;
    int found = 0;
    for (GLenum error = lib.glGetError(); error != GL_NO_ERROR && found < kMaxErrorsPerStep; error = lib.glGetError()) {
        reportGlError(unsigned(error), step);
        ++found;
    }
    return found;
}

}  // namespace gl
