// The window's caption, shared by the window backends (private to the platform layer).
#pragma once

#include <string>

// The caption for a program started as `path`: the file's name without its directory and
// without its extension ("quillmere" when that leaves nothing). A name whose only dot leads it
// ("./.quill") keeps that dot. On Windows a backslash separates folders as well.
std::string windowCaption(const char* path);
