#pragma once
// A command's progress on standard error: one line, "Экспорт: 42%" (or
// another label), rewritten in place as rows are written. Only on a terminal: a log or a
// pipe gets no such lines.

#include <cstdint>
#include <ostream>

class ExportProgress {
public:
    ExportProgress(std::ostream& out, bool terminal, const char* label = "Экспорт")
        : out_(out), terminal_(terminal), label_(label) {}
    ~ExportProgress() { End(); }

    // done of total rows written; the line changes only with the percentage.
    void Show(int64_t done, int64_t total);
    // Ends the line, so that what follows starts on a line of its own.
    void End();

private:
    std::ostream& out_;
    bool terminal_;
    const char* label_;
    int shown_ = -1;
};
