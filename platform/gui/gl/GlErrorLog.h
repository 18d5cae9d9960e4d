#pragma once

// The OpenGL error log of the debug renderer: each error found after a drawing step is written
// to the log file, which is rewritten for every error and so holds the last one, and printed to
// standard output. GUI thread only.

#include <string>

namespace gl {

// $QUORVEL_GL_ERROR_LOG, else "KDR Quorvel/QuorvelErrorLog.txt" in $XDG_STATE_HOME (or
// ~/.local/state); empty when there is neither a setting nor a home folder.
std::string glErrorLogPath();

// Writes "Error <code> after <step>" to the log (not following a link at its path; nothing when
// it cannot be opened) and to standard output.
void reportGlError(unsigned code, const char* step);

// Reports every error the current context has pending; returns how many.
int checkGlErrors(const char* step);

}  // namespace gl
