// Conversions between UTF-8 and UTF-16 with the system's own converter; invalid sequences
// become U+FFFD.
#include "platform/windows/unicode.h"

#include "platform/windows/windows_api.h"

// Each direction calls the converter twice: without a buffer to learn the length, then to fill a
// string of that size.
std::wstring toUtf16(const std::string& utf8) {
    // The converter fails on a length of 0, so empty text returns first.
    if (utf8.empty())
        return {};
    // The explicit length leaves out the terminator: the three bytes of "宋" give n = 1.
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string toUtf8(const std::wstring& utf16) {
    if (utf16.empty())
        return {};
    // With CP_UTF8 the last two arguments must be null, or the call fails.
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}
