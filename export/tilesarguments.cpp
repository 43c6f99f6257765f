/*
 * Walks the words once, setting the options straight into the request and gathering the rest as
 * names, then checks what only the whole line can tell: that there are two names, and a quality
 * only with JPEG. The first fault found ends the reading with its text. The format and quality may
 * have been changed by then, so a refused request is not to be used.
 */
#include "export/tilesarguments.h"

#include "export/wholenumber.h"

std::optional<std::string> ReadTilesArguments(const std::vector<std::string>& words, TilesRequest& request) {
    std::vector<std::string> names;
    bool qualityGiven = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // "--name value" or "--name=value".
        const auto valueOf = [&](const std::string& option) -> std::optional<std::string> {
            // Moving i on keeps the loop from taking the value for a name. As the last word the
            // option gives none; "--format=" gives an empty text instead, refused as a format.
            if (word == option) return i + 1 < words.size() ? std::optional(words[++i]) : std::optional<std::string>();
            return word.substr(option.size() + 1);
        };
        const auto is = [&](const std::string& option) { return word == option || word.rfind(option + "=", 0) == 0; };
        if (is("--format")) {
            const std::optional<std::string> format = valueOf("--format");
            if (!format) return "после --format нужен формат плиток: png или jpeg";
            if (*format == "png") request.Format = TileFormat::Png;
            else if (*format == "jpeg" || *format == "jpg") request.Format = TileFormat::Jpeg;
            else return "формат «" + *format + "» не подходит: нужен png или jpeg";
        } else if (is("--quality")) {
            const std::optional<std::string> text = valueOf("--quality");
            if (!text) return "после --quality нужно качество JPEG";
            const std::optional<int> quality = WholeNumberIn(*text, 3, kLeastQuality, kMostQuality);
            if (!quality)
                return "качество «" + *text + "» не подходит: нужно целое число от " + std::to_string(kLeastQuality) +
                       " до " + std::to_string(kMostQuality);
            request.Quality = *quality;
            // A typed 85 equals the default, so only this flag tells that the option was there.
            qualityGiven = true;
        } else if (word.rfind("--", 0) == 0) {
            return "неизвестный параметр " + word;
        } else {
            names.push_back(word);
        }
    }
    if (names.size() < 2) return "нужны карта и папка для плиток";
    if (names.size() > 2) return "лишний параметр " + names[2];
    // Checked after the loop, since "--quality 90 --format jpeg" is as good as the other order.
    if (qualityGiven && request.Format != TileFormat::Jpeg)
        return "--quality задаёт качество JPEG: укажите и --format jpeg (PNG сжимается без потерь)";
    request.Map = names[0];
    request.Folder = names[1];
    if (request.Map.empty()) return "имя карты пусто";
    if (request.Folder.empty()) return "имя папки пусто";
    return std::nullopt;
}
