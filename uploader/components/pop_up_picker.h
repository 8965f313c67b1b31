#pragma once

#include <QComboBox>

class FocusRing;

// A pop-up menu of choices in the kit's look: a frosted rounded field with the current choice and an
// up-and-down chevron, opening a dark list. Keyboard use, focus and accessibility stay a combo box's.
class PopUpPicker : public QComboBox
{
    Q_OBJECT

public:
    static constexpr int kHeight = 30;
    static constexpr double kRadius = 8;
    static constexpr int kPadding = 10;
    static constexpr int kChevron = 12;

    explicit PopUpPicker(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FocusRing *m_ring;
};
