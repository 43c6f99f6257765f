#pragma once
// A program folder with a catalogue, maps and pictures, and the two windows
// started in it, for the tests of the map view, opening and moving.

#include "windows/mapview/mapview.h"
#include "windows/editor/mapeditor.h"
#include "windows/mapview/picturetile.h"
#include "lib/paths.h"
#include "lib/textlist.h"
#include "platform/guarded.h"
#include "platform/text1251.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

class MapWorld {
public:
    MapWorld() { ForceFolders(folder.Path() + "/img"); }
    ~MapWorld() { Stop(); }

    // A 24-bit BMP in img/; file is the name on disk, extension included.
    void Picture(const std::string& file, int width, int height, QColor color = Qt::red) {
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(color);
        image.save(QString::fromStdString(ToUtf8(folder.Path() + "/img/" + file)), "BMP");
    }
    void RawPicture(const std::string& file, const std::string& bytes) { WriteBytes(folder.Path() + "/img/" + file, bytes); }
    void Map(const std::string& name, const TextList& lines) { SaveTextList(lines, MapPath(name)); }
    std::string MapPath(const std::string& name) const { return folder.Path() + "/" + name + ".txt"; }

    // Starts the windows with a catalogue of the given maps; the first opens.
    void Start(const std::vector<std::string>& catalogue) {
        SaveTextList(catalogue, folder.Path() + "/" + Text1251("Список карт.txt"));
        StartProgramWindows();
    }
    void Stop() {
        StopProgramWindows();
    }

    // Opens a map as the open button does; an escaping error goes to errors.
    void Open(const std::string& name) {
        ProgramEditor()->Controls().MapSelector->setEditText(ToQString(name));
        SetStandardErrorSink([this](const QString& message) { errors.push_back(message); });
        RunGuarded([] { ProgramEditor()->OpenMap(); });
        SetStandardErrorSink({});
    }

    PictureTile* Tile(size_t i) const { return ProgramEditor()->Tiles().at(i); }

    // Selects picture row in the list and saves its coordinates as the save
    // button does; gives the line the map file then holds for it.
    std::string SaveAndReadLine(int row, const std::string& map) const {
        ProgramEditor()->Controls().PictureList->setCurrentRow(row);
        ProgramEditor()->Controls().SaveCoordinates->click();
        TextList lines;
        LoadTextList(lines, MapPath(map));
        return lines.at(size_t(row));
    }

    TempProgramFolder folder;
    std::vector<QString> errors;
};

// Shows the map window at the screen's corner in the given size; false when
// it never reaches the screen.
[[nodiscard]] inline bool ShowMapWindow(int width, int height) {
    ProgramView()->setGeometry(0, 0, width, height);
    ProgramView()->show();
    return QTest::qWaitForWindowExposed(ProgramView());
}

// Answers every library message box that opens while it lives with its first
// button, keeping the texts. A progress window is left alone: closing it
// would stop the work it shows, and a slow build shows it where a fast one
// has finished.
class MessageBoxes {
public:
    std::vector<std::string> texts;

private:
    void Answer(QWidget* modal) {
        if (qobject_cast<QProgressDialog*>(modal)) return;
        const auto* text = modal->findChild<QLabel*>(QStringLiteral("Text"));
        texts.push_back(text ? FromQString(text->text()) : std::string("?"));
        if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("FirstAnswer")))
            ok->click();
        else
            modal->close();
    }
    ModalWatch watch_{[this](QWidget* modal) { Answer(modal); }, nullptr, 2};
};
