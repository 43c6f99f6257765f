#include "app/readproblem.h"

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

bool ReadInPart(ReadProblem problem) { return problem == ReadProblem::ZeroByte || problem == ReadProblem::ReadError; }
