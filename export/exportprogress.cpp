#include "export/exportprogress.h"

void ExportProgress::Show(int64_t done, int64_t total) {
    if (!terminal_ || total <= 0) return;
    // Whole percents, rounded down: 100 % only once everything is written.
    const int percent = int(done * 100 / total);
    if (percent == shown_) return;
    shown_ = percent;
    out_ << "\r" << label_ << ": " << percent << "%" << std::flush;
}

void ExportProgress::End() {
    if (shown_ < 0) return;
    out_ << "\n" << std::flush;
    shown_ = -1;
}
