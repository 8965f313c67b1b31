#pragma once

#include <QWidget>

// One feature chip of the first screen: symbol, title and a short line on a glass card of 150 × 92.
class Chip : public QWidget
{
    Q_OBJECT

public:
    Chip(const QString &icon, const QString &title, const QString &sub, QWidget *parent = nullptr);
    static constexpr QSize kSize{150, 92};

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
};
