#pragma once
// A whole page cut as the cutter runs it: existing pictures asked about
// once («Заменить N картинок?» Да/Нет/Отмена), the pieces written with a
// progress window that «Отмена» or Esc stops, then the written and kept
// pieces' lines put on the open map as one change. A cut that does not
// finish leaves no picture it made and adds no line.

#include <QPoint>

class PageCutMap;
class QWidget;
class ScanPage;
struct PagePlan;

enum class PageCutRunEnd { Done, Cancelled, Failed };

// map null: the pieces are only written. Failures are told in a box.
PageCutRunEnd RunPageCut(QWidget* parent, ScanPage& page, const PagePlan& plan, PageCutMap* map, QPoint firstPlace);
