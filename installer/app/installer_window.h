#pragma once

#include <QWidget>

class Installer;

// The installer's one window: 620 × 500, not resizable, dark, dragged by its background, centred at
// every launch; closing it ends the program in every phase.
class InstallerWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize kSize{620, 500};
    explicit InstallerWindow(Installer *installer, QWidget *parent = nullptr);
    static QString titleFor(const QString &display);
    void centre();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
