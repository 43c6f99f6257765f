#pragma once
// A captioned box of radio buttons with one chosen item, laid out as the
// designer's radio group does: the items share the box's height evenly,
// inside its frame and below its caption.

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QRadioButton;

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent);

    int ItemIndex() const;  // -1 when none is chosen
    void SetItemIndex(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<QRadioButton*> items_;
};
