#include "picture/bmpfilewriter.h"

#include "platform/lockedfile.h"

#include <QIODevice>
#include <QImageWriter>

namespace {

// Hands the encoder's bytes to the writer in pieces, so a picture of any size
// is streamed to disk instead of being encoded into memory first.
class AtomicWriterDevice : public QIODevice {
public:
    explicit AtomicWriterDevice(AtomicFileWriter& file) : file_(file) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // Writes what is still held and replaces the file; false on any failure.
    bool Commit() { return Pass() && file_.Commit(); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        pending_.append(data, size_t(size));
        if (pending_.size() >= kPieceSize && !Pass()) return -1;
        return size;
    }

private:
    static constexpr size_t kPieceSize = 64 * 1024;

    bool Pass() {
        const bool written = file_.Write(pending_.data(), pending_.size());
        pending_.clear();
        return written;
    }

    AtomicFileWriter& file_;
    std::string pending_;
};

// Another copy saving the same picture holds it only for a moment.
constexpr int kAttempts = 300;

}  // namespace

bool WriteBmpFile(const QImage& picture, const std::string& path1251) {
    AtomicFileWriter file;
    if (!file.Begin(path1251, kAttempts, AtomicFileWriter::OtherInPlace::Replace)) return false;
    AtomicWriterDevice device(file);
    QImageWriter encoder(&device, "bmp");
    // The writer remembers a failed write even where the encoder does not
    // look at the result, so a picture cut short never replaces the old one.
    return encoder.write(picture) && device.Commit();
}
