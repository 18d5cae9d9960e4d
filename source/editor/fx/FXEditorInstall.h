#pragma once

// Fills FXEditorRegistry with the maker of every effect's editor and the listener of the effect
// host (bus views, undo steps of slot edits). The editor's start-up calls it, and so does
// anything else that opens effect editors; calls after the first do nothing.
void installFXEditors();
