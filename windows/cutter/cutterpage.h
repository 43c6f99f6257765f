#pragma once
// The page loaded into the cutter. A page within the cutter's memory bound
// is read whole, as a map picture is; a larger one is never decoded whole:
// it keeps an overview to show and reads any rectangle from its file when
// it is shown at full size or saved.

#include "picture/croprect.h"
#include "picture/scanformats.h"

#include <QImage>
#include <QRect>
#include <memory>
#include <string>

class ScanPage;

// The most bytes of pixels the cutter holds for a page read whole, counted
// at four bytes a pixel: an 8,000 × 8,000 page; larger ones stay in their file.
constexpr int64_t kCutterWholePageBytes = int64_t(256) << 20;

class CutterPage {
public:
    // Opens the page at path (Windows-1251). Throws std::runtime_error with
    // the file's path and why («формат не поддерживается», «файл повреждён»,
    // …) when it cannot be read; wholeBound is the most bytes read whole.
    CutterPage(const std::string& path, int64_t wholeBound);
    ~CutterPage();
    CutterPage(const CutterPage&) = delete;
    CutterPage& operator=(const CutterPage&) = delete;

    const std::string& Path() const { return path_; }
    QSize Size() const { return size_; }
    // Read whole: Whole() holds every pixel. Otherwise only Overview() is held.
    bool IsWhole() const { return !whole_.isNull(); }
    const QImage& Whole() const { return whole_; }
    // The page reduced to at most kOverviewSide on its longer side (the whole
    // picture itself when that is small already).
    const QImage& Overview() const { return overview_; }
    double OverviewScale() const;

    // Any rectangle of the page at full size, white beyond it, as the cut-out
    // shows it. Throws std::runtime_error saying why it cannot be read.
    QImage Read(const QRect& part);
    // The file, for a cut of the whole page.
    ScanPage* File() { return file_.get(); }

    static constexpr int kOverviewSide = 2048;

private:
    std::string path_;
    QSize size_;
    QImage whole_;
    QImage overview_;
    std::unique_ptr<ScanPage> file_;
};

// "Не удалось прочитать картинку:\n<path>\n<why>", Windows-1251.
std::string PageProblemMessage(const std::string& path, ScanProblem problem);
