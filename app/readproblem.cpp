#include "app/readproblem.h"

#include "lib/messagebox.h"
#include "platform/text1251.h"

#include <QString>

namespace {

// The cause as a sentence of its own.
std::string CauseSentence(ReadProblem problem) {
    const QString cause = QString::fromStdString(CauseText(problem));
    return (cause.left(1).toUpper() + cause.mid(1) + ".").toStdString();
}

}  // namespace

std::optional<ReadProblem> ProblemOf(TextListRead how) {
    switch (how) {
    case TextListRead::Whole:
    case TextListRead::Missing: return std::nullopt;
    case TextListRead::StoppedAtZero: return ReadProblem::ZeroByte;
    case TextListRead::ReadFailed: return ReadProblem::ReadError;
    case TextListRead::Held: return ReadProblem::HeldByOtherProgram;
    case TextListRead::NoPermission: return ReadProblem::NoReadPermission;
    case TextListRead::NotOpenable: return ReadProblem::NotOpenable;
    }
    return ReadProblem::NotOpenable;
}

bool ReadInPart(ReadProblem problem) {
    return problem == ReadProblem::ZeroByte || problem == ReadProblem::ReadError || problem == ReadProblem::BadLine;
}

std::string CauseText(ReadProblem problem) {
    switch (problem) {
    case ReadProblem::HeldByOtherProgram: return "файл держала другая программа";
    case ReadProblem::NoReadPermission: return "нет прав на чтение этого файла";
    case ReadProblem::NotOpenable: return "это не обычный файл, или его не удалось открыть";
    case ReadProblem::ZeroByte: return "в файле есть нулевой байт: текст за ним до конца его куска в 61 440 байт не прочитан";
    case ReadProblem::ReadError: return "часть файла не удалось прочитать из-за ошибки";
    case ReadProblem::BadLine: return "открытие остановила строка с ошибкой";
    }
    return {};
}

std::string RemedyText(ReadProblem problem) {
    switch (problem) {
    case ReadProblem::HeldByOtherProgram: return "Закройте другую программу";
    case ReadProblem::NoReadPermission: return "Получите право на чтение файла";
    case ReadProblem::NotOpenable:
    case ReadProblem::ReadError: return "Проверьте файл";
    case ReadProblem::ZeroByte: return "Уберите из файла нулевой байт";
    case ReadProblem::BadLine: return "Исправьте строку";
    }
    return {};
}

void TellMapNotOpened(const std::string& mapPath, ReadProblem problem) {
    // The words other copies of the program have always used for a held map.
    const std::string why = problem == ReadProblem::HeldByOtherProgram ? "Она занята другой программой."
                                                                       : CauseSentence(problem);
    MessageOk("", Text1251("Не удалось прочитать карту:\r") + mapPath +
                      Text1251(("\r" + why + " Карта не открыта.").c_str()));
}

void TellMapReadInPart(const std::string& mapPath, ReadProblem problem) {
    MessageOk("", Text1251("Карта прочитана не полностью:\r") + mapPath +
                      Text1251((std::string("\r").append(CauseSentence(problem)) +
                                " Изменения этой карты не будут записаны, пока она не откроется целиком.")
                                   .c_str()));
}

void TellCatalogueNotRead(const std::string& cataloguePath, ReadProblem problem) {
    const std::string head = ReadInPart(problem) ? "Список карт прочитан не полностью:\r"
                                                 : "Не удалось прочитать список карт:\r";
    const std::string why = problem == ReadProblem::HeldByOtherProgram ? "Он занят другой программой."
                                                                       : CauseSentence(problem);
    MessageOk("", Text1251(head.c_str()) + cataloguePath +
                      Text1251(("\r" + why + " Список карт в этот раз не будет изменён.").c_str()));
}
