#pragma once
// The exported picture's file: written through the program's atomic writer
// (a temporary file beside the target, flushed and renamed over it), so the
// file appears only when it is complete and a failure leaves nothing. Small
// writes are gathered into large ones; the first failure is remembered with
// the system's reason.

#include "platform/lockedfile.h"

#include <string>
#include <vector>

class ExportFile {
public:
    ExportFile() = default;
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // path1251: where the picture goes. False when the file cannot be made.
    bool Begin(const std::string& path1251);
    // False once anything has failed; later writes are then dropped.
    bool Write(const void* data, size_t size);
    // Writes the rest, flushes and renames; false leaves no new file.
    bool Commit();
    bool Failed() const { return failed_; }
    // errno of the first failure (0 when the system gave none).
    int Error() const { return error_; }
    // The writer's reason for the first failure.
    AtomicFileWriter::Refusal Refusal() const { return refusal_; }

private:
    bool Fail();
    bool Pass();

    AtomicFileWriter writer_;
    std::vector<char> pending_;
    bool failed_ = false;
    int error_ = 0;
    AtomicFileWriter::Refusal refusal_ = AtomicFileWriter::Refusal::None;
};
