/*
 * Builds the Russian text of each notice about a map or catalogue file and shows it in a message
 * box. The public functions differ in their wording; the private helpers turn a ReadProblem or a
 * TextListWrite into a cause, a loss or a remedy that fits into the surrounding sentence. Literals
 * are written in UTF-8 and pass through In1251 just before display, while the path arrives in 1251
 * and is joined between the converted pieces untouched. No state is kept here, so saying a thing
 * only once is up to the callers.
 */
#include "windows/common/filenotices.h"

#include "lib/messagebox.h"
#include "platform/text1251.h"

#include <QString>

namespace {

constexpr uint8_t kWarning = 1;
constexpr uint8_t kQuestion = 3;

// Texts here are UTF-8; the path between them is 1251.
std::string In1251(const std::string& utf8) { return Text1251(utf8.c_str()); }

// What the user can do about it.
std::string RemedyText(ReadProblem problem) {
    // These phrases carry no full stop, because the callers go on with "и откройте карту снова" or
    // "и запустите Землевид снова".
    switch (problem) {
    case ReadProblem::HeldByOtherProgram: return "Закройте другую программу";
    case ReadProblem::NoReadPermission: return "Получите право на чтение файла";
    case ReadProblem::NotOpenable:
    case ReadProblem::ReadError: return "Проверьте файл";
    case ReadProblem::ZeroByte: return "Уберите из файла нулевой байт";
    }
    return {};
}

// The cause as a sentence of its own.
std::string CauseSentence(ReadProblem problem) {
    // The first letter is raised through QString because a Cyrillic letter takes two bytes in
    // UTF-8, and changing case byte by byte would miss it.
    const QString cause = QString::fromStdString(CauseText(problem));
    return (cause.left(1).toUpper() + cause.mid(1) + ".").toStdString();
}

// What a save would have done to a file read in part, or to one not read at all.
const char* Loss(ReadProblem problem) {
    // Also without a full stop: the callers continue the sentence with a comma and what happens to
    // the change.
    return ReadInPart(problem) ? "Запись стёрла бы непрочитанную часть" : "Запись стёрла бы файл";
}

// Unlike the remedies, each cause is a finished sentence with its full stop, since the callers
// start a new sentence right after it.
std::string WriteCause(TextListWrite why) {
    switch (why) {
    case TextListWrite::Held: return "Файл занят другой программой.";
    case TextListWrite::ReadOnlyFile: return "Файл только для чтения.";
    case TextListWrite::ReadOnlyFolder:
        return "В папку файла нельзя записывать: нет прав на запись, или папка защищена от изменений.";
    case TextListWrite::FolderMissing: return "Папки этого файла нет: её удалили или переименовали.";
    case TextListWrite::NotAFile: return "На месте файла стоит не обычный файл (папка, канал или устройство).";
    case TextListWrite::BadName: return "Файл с таким именем создать нельзя.";
    case TextListWrite::DiskFull: return "На диске не хватило места.";
    case TextListWrite::Changed: return "Файл изменила другая программа.";
    case TextListWrite::NotWhole: return "Файл сейчас не удаётся прочитать целиком.";
    case TextListWrite::Written:
    case TextListWrite::Failed: break;
    }
    // Reached for Failed and for Written, which name no particular cause.
    return "Система не дала записать файл.";
}

// The remedy ends without punctuation because the callers add a colon and say which later save
// will keep the change.
std::string WriteRemedy(TextListWrite why) {
    switch (why) {
    case TextListWrite::Held: return "Закройте другую программу";
    case TextListWrite::ReadOnlyFile: return "Разрешите запись в файл";
    case TextListWrite::ReadOnlyFolder: return "Разрешите запись в папку";
    case TextListWrite::FolderMissing: return "Верните папку на место";
    case TextListWrite::NotAFile: return "Уберите то, что стоит на месте файла";
    case TextListWrite::BadName: return "Выберите другое имя";
    case TextListWrite::DiskFull: return "Освободите место на диске";
    case TextListWrite::NotWhole: return "Проверьте файл";
    case TextListWrite::Written:
    // Changed has a cause of its own above but no special remedy, so it shares the general one
    // below.
    case TextListWrite::Changed:
    case TextListWrite::Failed: break;
    }
    return "Проверьте файл и его папку";
}

}  // namespace

void TellMapNotOpened(const std::string& mapPath, ReadProblem problem) {
    // The words other copies of the program have always used for a held map.
    const std::string why = problem == ReadProblem::HeldByOtherProgram ? "Она занята другой программой."
                                                                       : CauseSentence(problem);
    // The path must stay outside In1251: it is in 1251 already, and converting it as UTF-8 would
    // garble any Cyrillic in it.
    MessageOk("", In1251("Не удалось прочитать карту:\r") + mapPath + In1251("\r" + why + " Карта не открыта."));
}

void TellMapReadInPart(const std::string& mapPath, ReadProblem problem) {
    // Appended, not prepended: gcc 12 at -O3 misreads a string put in front.
    std::string why = "\r";
    why += CauseSentence(problem);
    why += " Изменения этой карты не будут записаны, пока она не откроется целиком.";
    MessageOk("", In1251("Карта прочитана не полностью:\r") + mapPath + In1251(why));
}

void TellCatalogueNotRead(const std::string& cataloguePath, ReadProblem problem) {
    const std::string head = ReadInPart(problem) ? "Список карт прочитан не полностью:\r"
                                                 : "Не удалось прочитать список карт:\r";
    // The held case is worded apart here too, with "Он" to agree with "список" where the map's
    // notice says "Она".
    const std::string why = problem == ReadProblem::HeldByOtherProgram ? "Он занят другой программой."
                                                                       : CauseSentence(problem);
    MessageOk("", In1251(head) + cataloguePath + In1251("\r" + why + " Список карт в этот раз не будет изменён."));
}

void TellMapNotSaved(const std::string& mapPath, ReadProblem problem) {
    const std::string state = ReadInPart(problem) ? "Карта открыта не полностью: " : "Карту не удалось прочитать: ";
    // CauseText is used as it comes, not through CauseSentence, because here it follows a colon in
    // the middle of a sentence.
    const std::string why = "\r" + state + CauseText(problem) + ". " + Loss(problem) +
                            ", и изменение пропадёт при следующем открытии.\r" + RemedyText(problem) +
                            " и откройте карту снова.";
    ShowMessageBox("", In1251("Изменение не записано в карту:\r") + mapPath + In1251(why), "OK", "", "", kWarning);
}

void TellCatalogueNotSaved(const std::string& cataloguePath, ReadProblem problem) {
    const std::string state = ReadInPart(problem) ? "Список прочитан при запуске не полностью: "
                                                  : "Список не удалось прочитать при запуске: ";
    const std::string why = "\r" + state + CauseText(problem) + ". " + Loss(problem) +
                            ", и изменение пропадёт при следующем запуске.\r" + RemedyText(problem) +
                            " и запустите Землевид снова.";
    ShowMessageBox("", In1251("Изменение не записано в список карт:\r") + cataloguePath + In1251(why), "OK", "", "",
                   kWarning);
}

void TellMapNotWritten(const std::string& mapPath, TextListWrite why) {
    std::string text = "\r";
    // For DiskFull this gives "На диске не хватило места. Изменение осталось в редакторе.", then
    // on a new line "Освободите место на диске: следующая запись карты сохранит и его."
    text += WriteCause(why) + " Изменение осталось в редакторе.\r" + WriteRemedy(why) +
            ": следующая запись карты сохранит и его.";
    ShowMessageBox("", In1251("Изменение не записано в карту:\r") + mapPath + In1251(text), "OK", "", "", kWarning);
}

void TellCatalogueNotWritten(const std::string& cataloguePath, TextListWrite why) {
    std::string text = "\r";
    // Built like the map's notice, but the promise differs: the catalogue is written again at the
    // next change of the list.
    text += WriteCause(why) + " Изменение осталось в списке.\r" + WriteRemedy(why) +
            ": следующее изменение списка карт сохранит и его.";
    ShowMessageBox("", In1251("Изменение не записано в список карт:\r") + cataloguePath + In1251(text), "OK", "",
                   "", kWarning);
}

// Only asks and reports the choice; writing over or opening again is left to the caller.
ChangedMapAnswer AskAboutChangedMap(const std::string& mapPath) {
    const std::string text =
        "\rПосле открытия её файл изменила другая программа.\r"
        "«Записать» — записать карту из этого окна поверх того, что записала другая программа.\r"
        "«Открыть» — открыть карту заново; изменения, которые не записаны, пропадут.\r"
        "«Отмена» — ничего не записывать; изменения остаются в этом окне.";
    // The button captions need In1251 as much as the text does; the plain "OK" of the other
    // notices is ASCII and the same in both encodings.
    switch (ShowMessageBox("", In1251("Карта изменена другой программой:\r") + mapPath + In1251(text),
                           In1251("Записать"), In1251("Открыть"), In1251("Отмена"), kQuestion)) {
    case 1: return ChangedMapAnswer::WriteOver;
    case 2: return ChangedMapAnswer::OpenAgain;
    // Whatever is not the first or second button counts as Neither, so an unexpected result never
    // chooses to overwrite the file or drop unsaved changes.
    default: return ChangedMapAnswer::Neither;
    }
}
