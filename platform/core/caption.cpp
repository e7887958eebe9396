// The window's caption from the program file's name.
#include "platform/core/caption.h"

namespace {

// The caption when the program's file name is unknown.
const char* const PROGRAM_FILE = "quillmere";

#if defined(_WIN32)
const char* const SEPARATORS = "/\\";
#else
const char* const SEPARATORS = "/";
#endif

}  // namespace

std::string windowCaption(const char* path) {
    std::string name = path != nullptr ? path : "";
    const std::size_t slash = name.find_last_of(SEPARATORS);
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name.empty() ? PROGRAM_FILE : name;
}
