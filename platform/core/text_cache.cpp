// A bounded cache of rendered strings on their opaque boxes, in front of the system's text
// engine: a frame of unchanged texts renders no glyph.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/core/glyphs.h"
#include "platform/testing.h"  // renderedTextCount
#include "platform/text.h"

namespace {

// A frame draws a few dozen strings, some with numbers that change every frame; the strings in
// use are a small part of this, so dropping the whole cache now and then costs only a few
// renderings.
constexpr std::size_t MAX_CACHED_TEXTS = 4096;
constexpr std::size_t MAX_CACHED_PIXELS = std::size_t{4} << 20;  // 16 MB

struct TextCache {
    std::unordered_map<std::string, GlyphBox> boxes;
    std::size_t pixels = 0;
    std::string key;  // reused, so a cache hit allocates nothing
    long rendered = 0;
};

TextCache cache;

}  // namespace

long renderedTextCount() {
    return cache.rendered;
}

RenderedText renderText(const std::string& face, int height, COLORREF color, const char* text) {
    std::string& key = cache.key;
    key.assign(face);
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(&height), sizeof height);
    key.append(reinterpret_cast<const char*>(&color), sizeof color);
    key.append(text);
    auto it = cache.boxes.find(key);
    if (it == cache.boxes.end()) {
        GlyphBox box = rasterizeText(face, height, color, text);
        cache.rendered++;
        if (cache.boxes.size() >= MAX_CACHED_TEXTS ||
            cache.pixels + box.pixels.size() > MAX_CACHED_PIXELS) {
            cache.boxes.clear();
            cache.pixels = 0;
        }
        cache.pixels += box.pixels.size();
        it = cache.boxes.emplace(key, std::move(box)).first;
    }
    GlyphBox& b = it->second;
    return {b.pixels.empty() ? nullptr : b.pixels.data(), b.width, b.height, b.inkOutsideCell};
}
