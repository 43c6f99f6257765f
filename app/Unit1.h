#pragma once
// The map view window: the pictures of the current map on a scrolling field.

#include <QWidget>

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
};

extern TForm1* Form1;
