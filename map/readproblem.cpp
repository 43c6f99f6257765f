/*
 * Sorts the result of a load into the problem to report, if there is one, and words its cause in
 * Russian for the user.
 */
#include "map/readproblem.h"

std::optional<ReadProblem> ProblemOf(TextListRead how) {
    switch (how) {
    case TextListRead::Whole:
    // A missing file holds no text that a later save could lose, so it counts as no problem.
    case TextListRead::Missing: return std::nullopt;
    case TextListRead::StoppedAtZero: return ReadProblem::ZeroByte;
    case TextListRead::ReadFailed: return ReadProblem::ReadError;
    case TextListRead::Held: return ReadProblem::HeldByOtherProgram;
    case TextListRead::NoPermission: return ReadProblem::NoReadPermission;
    case TextListRead::NotOpenable: return ReadProblem::NotOpenable;
    }
    // Reached only by a value outside the enumeration, which then counts as nothing read rather
    // than as a whole file.
    return ReadProblem::NotOpenable;
}

bool ReadInPart(ReadProblem problem) { return problem == ReadProblem::ZeroByte || problem == ReadProblem::ReadError; }

std::string CauseText(ReadProblem problem) {
    switch (problem) {
    case ReadProblem::HeldByOtherProgram: return "файл держала другая программа";
    case ReadProblem::NoReadPermission: return "нет прав на чтение этого файла";
    case ReadProblem::NotOpenable: return "это не обычный файл, или его не удалось открыть";
    case ReadProblem::ZeroByte: return "в файле есть нулевой байт: текст за ним до конца его куска в 61 440 байт не прочитан";
    case ReadProblem::ReadError: return "часть файла не удалось прочитать из-за ошибки";
    }
    return {};
}
