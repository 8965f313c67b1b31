#pragma once

#include <QWidget>

class FocusRing;
class QLabel;
class StyledButton;

// A number stepper with its label: "−" and "+" buttons for the mouse, the arrow keys for the
// keyboard, and over accessibility a spin box named by the label's text that carries the value.
class Stepper : public QWidget
{
    Q_OBJECT

public:
    Stepper(int minimum, int maximum, QWidget *parent = nullptr);

    int value() const { return m_value; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    // Sets the shown value from the bound one without emitting valueEdited.
    void setValueQuietly(int value);
    // Steps by delta within the range and reports the new value when it changed.
    void stepBy(int delta);
    void setLabel(const QString &text);
    QString label() const;
    QLabel *labelWidget() const { return m_label; }

signals:
    void valueEdited(int value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateButtons();

    int m_minimum;
    int m_maximum;
    int m_value;
    QLabel *m_label;
    StyledButton *m_down;
    StyledButton *m_up;
    FocusRing *m_ring;
};
