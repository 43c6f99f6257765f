/*
 * Turns an exception that left an event handler into a message for the user:
 * ReportEscapedException picks the text, and ShowStandardError passes it to the installed sink or,
 * without one, to a modal error box.
 */
#include "platform/guarded.h"

#include "platform/application.h"
#include "platform/boxtext.h"
#include "platform/modalwindows.h"
#include "platform/shownpaths.h"
#include "platform/text1251.h"

#include <QApplication>

namespace {
std::function<void(const QString&)>& Sink() {
    static std::function<void(const QString&)> sink;
    return sink;
}
}  // namespace

void SetStandardErrorSink(std::function<void(const QString&)> sink) { Sink() = std::move(sink); }

void ShowStandardError(const QString& message) {
    if (Sink()) {
        Sink()(message);
        return;
    }
    CentredMessageBox box(QMessageBox::Critical, ToQString(Application::Title()), BoxText(message), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);  // a file name is no markup
    box.exec();
}

void ReportEscapedException(std::exception_ptr error) {
    QString message;
    try {
        // Rethrowing lets the catch clauses sort the error by type, so error must not be null.
        // bad_alloc has to come before its base std::exception, or its own text would never be
        // chosen.
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("Недостаточно памяти");
    } catch (const std::exception& e) {
        message = ShownText(e.what());  // our messages carry 1251 texts and paths
    } catch (...) {
        message = QStringLiteral("Неизвестная ошибка");
    }
    ShowStandardError(message);
}
