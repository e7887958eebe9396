// Text on Windows through GDI: the face asked for ("宋体" on every Chinese and most other
// installs), else another face with Chinese glyphs; one font per cell height with its em equal
// to the cell, each string drawn on its opaque box in a memory bitmap.
#include "platform/core/glyphs.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/fatal.h"
#include "platform/windows/bitmap.h"
#include "platform/windows/unicode.h"
#include "platform/windows/windows_api.h"

namespace {

// Faces that hold the Chinese glyphs of the program's texts, tried in turn after the one asked
// for: the Song faces first (their Latin glyphs are half as wide as their Chinese ones, as the
// layout expects), then the faces every Windows since Vista ships.
const wchar_t* const FALLBACK_FACES[] = {L"SimSun", L"NSimSun", L"Microsoft YaHei", L"SimHei"};

// Rows drawn above and below the cell, to see ink that would fall outside it.
constexpr int MARGIN = 4;

struct GdiText {
    std::map<std::string, std::wstring> faces;            // face asked for -> face used
    std::map<std::pair<std::wstring, int>, HFONT> fonts;  // (face, height) -> font
    HDC dc = nullptr;                                     // memory DC for measuring and drawing

    ~GdiText() {
        for (auto& [key, font] : fonts) DeleteObject(font);
        if (dc != nullptr)
            DeleteDC(dc);
    }
};

GdiText gdi;

HDC memoryDc() {
    if (gdi.dc == nullptr)
        gdi.dc = CreateCompatibleDC(nullptr);
    return gdi.dc;
}

HFONT createFont(const std::wstring& face, int height) {
    LOGFONTW lf{};
    lf.lfHeight = -std::max(height, 1);  // negative: the em, not the cell with its leading
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    // The user's own font smoothing, as every other program's text on this desktop.
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    const std::size_t n = std::min(face.size(), std::size(lf.lfFaceName) - 1);
    std::copy_n(face.data(), n, lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

// Whether `face` is installed with the glyphs of a Chinese text. GDI gives some font for any
// name; only the glyphs tell whether it is one that can write the program's texts.
bool hasChineseGlyphs(const std::wstring& face) {
    HFONT font = createFont(face, 16);
    if (font == nullptr)
        return false;
    HDC dc = memoryDc();
    HGDIOBJ old = SelectObject(dc, font);
    const wchar_t sample[] = L"引力常数行星";
    WORD glyphs[std::size(sample) - 1];
    const DWORD n = GetGlyphIndicesW(dc, sample, static_cast<int>(std::size(glyphs)), glyphs,
                                     GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    DeleteObject(font);
    return n != GDI_ERROR &&
           std::none_of(std::begin(glyphs), std::end(glyphs), [](WORD g) { return g == 0xFFFF; });
}

int CALLBACK collectFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM names) {
    if (lf->lfFaceName[0] != L'@')  // vertical writing variants
        reinterpret_cast<std::set<std::wstring>*>(names)->insert(lf->lfFaceName);
    return 1;
}

// Every installed face that declares the simplified Chinese character set, by name.
std::set<std::wstring> chineseFaces() {
    std::set<std::wstring> names;
    LOGFONTW lf{};
    lf.lfCharSet = GB2312_CHARSET;
    EnumFontFamiliesExW(memoryDc(), &lf, collectFace, reinterpret_cast<LPARAM>(&names), 0);
    return names;
}

const std::wstring& resolveFace(const std::string& face) {
    auto it = gdi.faces.find(face);
    if (it != gdi.faces.end())
        return it->second;
    std::vector<std::wstring> candidates;
    if (!face.empty())
        candidates.push_back(toUtf16(face));
    candidates.insert(candidates.end(), std::begin(FALLBACK_FACES), std::end(FALLBACK_FACES));
    for (const std::wstring& name : chineseFaces()) candidates.push_back(name);
    for (const std::wstring& candidate : candidates) {
        if (hasChineseGlyphs(candidate))
            return gdi.faces.emplace(face, candidate).first->second;
    }
    fatalError(
        "no font with Chinese glyphs is installed (looked for \"%s\", SimSun, Microsoft YaHei "
        "and any font for simplified Chinese); add the Chinese supplemental fonts in Settings, "
        "Apps, Optional features",
        face.c_str());
}

HFONT fontFor(const std::string& face, int height) {
    const std::wstring& used = resolveFace(face);
    const auto key = std::make_pair(used, height);
    auto it = gdi.fonts.find(key);
    if (it != gdi.fonts.end())
        return it->second;
    HFONT font = createFont(used, height);
    if (font == nullptr)
        fatalError("cannot create the font \"%s\" at %d pixels", face.c_str(), height);
    return gdi.fonts.emplace(key, font).first->second;
}

// A top-down 32-bit bitmap of width x height, black, whose pixels are 0x00RRGGBB words.
HBITMAP blackBitmap(int width, int height, std::uint32_t** pixels) {
    const BITMAPINFO info = topDownBitmapInfo(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    *pixels = static_cast<std::uint32_t*>(bits);
    if (bitmap != nullptr)
        std::fill_n(*pixels, static_cast<std::size_t>(width) * height, 0u);
    return bitmap;
}

// The face's own descent below the baseline, as its designer set it (the typographic one);
// the Windows metrics (tmDescent) may add room for the lowest glyph of any script.
int descentOf(HDC dc, const TEXTMETRICW& metrics) {
    OUTLINETEXTMETRICW outline{};
    outline.otmSize = sizeof outline;
    if (GetOutlineTextMetricsW(dc, sizeof outline, &outline) != 0)
        return std::abs(outline.otmDescent);
    return static_cast<int>(metrics.tmDescent);
}

}  // namespace

void requireTextFace(const std::string& face) {
    resolveFace(face);
}

GlyphBox rasterizeText(const std::string& face, int height, std::uint32_t color, const char* text) {
    GlyphBox out;
    HDC dc = memoryDc();
    HGDIOBJ oldFont = SelectObject(dc, fontFor(face, height));
    const std::wstring wide = toUtf16(text);
    SIZE extent{};
    GetTextExtentPoint32W(dc, wide.data(), static_cast<int>(wide.size()), &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    out.width = static_cast<int>(extent.cx);
    out.height = std::max(height, 0);
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    if (out.width == 0 || out.height == 0) {
        SelectObject(dc, oldFont);
        return out;
    }
    // The cell is the em: the baseline stands the face's descent above the cell's bottom. The
    // string is drawn with room above and below the cell, so that ink falling outside it can be
    // counted (tests show that no text of the program loses a visible part).
    const int baseline = out.height - descentOf(dc, metrics);
    const int above = std::max(0, static_cast<int>(metrics.tmAscent) - baseline) + MARGIN;
    const int rows = above + out.height + MARGIN;
    std::uint32_t* pixels = nullptr;
    HBITMAP bitmap = blackBitmap(out.width, rows, &pixels);
    if (bitmap == nullptr) {
        SelectObject(dc, oldFont);
        return out;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    SetTextColor(dc, color);  // 0x00BBGGRR, as GDI takes it
    SetBkColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, OPAQUE);
    TextOutW(dc, 0, above + baseline, wide.data(), static_cast<int>(wide.size()));
    GdiFlush();
    out = cropToCell(pixels, out.width, rows, out.width, above, out.height);
    SelectObject(dc, oldBitmap);
    SelectObject(dc, oldFont);
    DeleteObject(bitmap);
    return out;
}
