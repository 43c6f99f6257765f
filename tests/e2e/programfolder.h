#pragma once
// A fresh program folder for one test: a copy of the real executable and the
// files a user would have beside it (catalogue, maps, img/*.bmp).

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

class ProgramFolder {
public:
    // The folder is a fresh temporary one, or a folder of that name inside it.
    explicit ProgramFolder(const QString& name = {});
    bool Ready() const { return ready_; }
    QString Path() const { return path_; }
    QString Parent() const { return dir_.path(); }
    QString FilePath(const QString& relative) const { return path_ + "/" + relative; }
    QString Executable() const { return FilePath("zemlevid"); }

    // Names are Unicode here; on disk they are UTF-8, inside the files 1251.
    void WriteBytes(const QString& relative, const QByteArray& bytes) const;
    std::optional<QByteArray> ReadBytes(const QString& relative) const;

    void WriteCatalogue(const QStringList& names) const;
    void WriteMap(const QString& name, const QStringList& lines) const;
    void WritePicture(const QString& name, const QImage& picture) const;  // img/<name>.bmp

    static QString CatalogueName() { return QStringLiteral("Список карт.txt"); }
    static QString MapFile(const QString& name) { return name + ".txt"; }

private:
    QTemporaryDir dir_;
    QString path_;
    bool ready_ = false;
};

// Lines as the program stores them: 1251 bytes, each line ended by CR LF.
QByteArray Lines1251(const QStringList& lines);
