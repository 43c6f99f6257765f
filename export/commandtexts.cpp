/*
 * Builds the shared wording of the command-line runs from paths, errno values and unread map
 * lines.
 */
#include "export/commandtexts.h"

#include "map/mapline.h"
#include "platform/shownpaths.h"

#include <QString>

#include <cerrno>
#include <cstring>

std::string Shown(const std::string& path1251) { return ShownText(path1251).toStdString(); }

std::string ErrorText(int error) {
    switch (error) {
    case ENOSPC: return "на диске нет места";
    case EDQUOT: return "исчерпана дисковая квота";
    case EACCES:
    case EPERM: return "нет права писать в эту папку";
    case EROFS: return "диск только для чтения";
    case ENOENT:
    case ENOTDIR: return "нет такой папки";
    case EIO: return "ошибка ввода-вывода";
    case EFBIG: return "файл слишком велик для этого диска";
    // Zero means that the write failed without a system reason, where strerror would report
    // success.
    case 0: return "ошибка записи";
    default: return std::strerror(error);
    }
}

std::string UnreadText(const std::string& line, const UnreadPicture& unread) {
    // The order matters: a nameless line is reported as such before an empty RealPath is taken to
    // mean that no file was found.
    if (MapLineName(line).empty()) return "в строке нет имени картинки";
    if (unread.RealPath.empty()) return "нет файла изображения: " + Shown(unread.Path);
    return "не удалось прочитать картинку: " + Shown(unread.RealPath);
}
