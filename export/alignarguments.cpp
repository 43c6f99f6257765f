/*
 * Walks the words once, left to right, writing each option into the request as it is met and
 * collecting the other words as map names, which are judged after the loop. The first error ends
 * the walk, so the request is complete only when no message comes back. A repeated option keeps
 * its last value.
 */
#include "export/alignarguments.h"

#include "export/wholenumber.h"

namespace {

// A whole number of map pixels within the radius the alignment takes.
std::optional<int> RadiusOf(const std::string& text) { return WholeNumberIn(text, 5, kLeastRadius, kMostRadius); }

}  // namespace

std::optional<std::string> ReadAlignArguments(const std::vector<std::string>& words, AlignRequest& request) {
    std::vector<std::string> names;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // "--name value" or "--name=value" for the options that take one.
        const auto valueOf = [&](const std::string& option) -> std::optional<std::string> {
            // Taking the next word moves i on, so the loop skips it; the word after --fixed is
            // taken as its value even when it starts with two dashes.
            if (word == option) return i + 1 < words.size() ? std::optional(words[++i]) : std::optional<std::string>();
            if (word.rfind(option + "=", 0) == 0) return word.substr(option.size() + 1);
            return std::nullopt;
        };
        const bool fixedOption = word == "--fixed" || word.rfind("--fixed=", 0) == 0;
        const bool radiusOption = word == "--radius" || word.rfind("--radius=", 0) == 0;
        if (fixedOption) {
            const std::optional<std::string> name = valueOf("--fixed");
            // "--fixed=" yields an empty name rather than none, and an empty Fixed would read as
            // no picture asked for.
            if (!name || name->empty()) return "после --fixed нужно имя картинки";
            request.Fixed = *name;
        } else if (radiusOption) {
            const std::optional<std::string> text = valueOf("--radius");
            if (!text) return "после --radius нужен радиус в точках";
            const std::optional<int> radius = RadiusOf(*text);
            if (!radius)
                return "радиус «" + *text + "» не подходит: нужно целое число точек от " + std::to_string(kLeastRadius) +
                       " до " + std::to_string(kMostRadius);
            request.Radius = *radius;
        } else if (word == "--dry-run") {
            request.DryRun = true;
        } else if (word.rfind("--", 0) == 0) {
            return "неизвестный параметр " + word;
        } else {
            // A word with a single dash also lands here, as a map name.
            names.push_back(word);
        }
    }
    if (names.empty()) return "нужна карта";
    if (names.size() > 1) return "лишний параметр " + names[1];
    request.Map = names[0];
    if (request.Map.empty()) return "имя карты пусто";
    return std::nullopt;
}
