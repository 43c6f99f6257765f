/*
 * Builds the folder the program runs from: the constructor makes the directory and copies the
 * executable in, and the writers add the catalogue, maps and pictures. Text passes through
 * Lines1251 and then WriteBytes, while ReadBytes returns raw bytes for exact comparison.
 */
#include "programfolder.h"

#include "platform/text1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef ZEMLEVID_PROGRAM
#error "ZEMLEVID_PROGRAM names the built executable"
#endif

// dir_ is declared before path_, so the temporary folder already exists when path_ is built from
// it.
ProgramFolder::ProgramFolder(const QString& name) : path_(name.isEmpty() ? dir_.path() : dir_.path() + "/" + name) {
    // An early return leaves ready_ false, which the fixture checks before a flow goes on.
    if (!dir_.isValid() || !QDir().mkpath(path_)) return;
    ready_ = QFile::copy(QStringLiteral(ZEMLEVID_PROGRAM), Executable()) &&
             QFile::setPermissions(Executable(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                     QFile::ReadGroup | QFile::ExeGroup);
}

void ProgramFolder::WriteBytes(const QString& relative, const QByteArray& bytes) const {
    const QString path = FilePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

std::optional<QByteArray> ProgramFolder::ReadBytes(const QString& relative) const {
    QFile file(FilePath(relative));
    // No value means the file could not be opened; an empty file gives an empty array instead.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

void ProgramFolder::WriteCatalogue(const QStringList& names) const { WriteBytes(CatalogueName(), Lines1251(names)); }

void ProgramFolder::WriteMap(const QString& name, const QStringList& lines) const {
    WriteBytes(MapFile(name), Lines1251(lines));
}

void ProgramFolder::WritePicture(const QString& name, const QImage& picture) const {
    QDir().mkpath(FilePath("img"));
    picture.convertToFormat(QImage::Format_RGB888).save(FilePath("img/" + name + ".bmp"), "BMP");
}

QByteArray Lines1251(const QStringList& lines) {
    QByteArray bytes;
    // The last line gets its CR LF too, and an empty list gives no bytes at all.
    for (const QString& line : lines) bytes += QByteArray::fromStdString(FromQString(line)) + "\r\n";
    return bytes;
}
