#pragma once

#include <QWidget>

class Entrance;
class QFont;
class Installer;
class StyledButton;

// The first screen: the mark, name, version and tagline, the feature chips, the install button and
// where the application goes.
class ReadyView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kEntranceResponse = 0.75;
    static constexpr double kEntranceDamping = 0.8;
    static constexpr double kEntranceDelay = 0.05;

    explicit ReadyView(Installer *installer, QWidget *parent = nullptr);
    static constexpr int kDestinationWidth = 520;
    static constexpr int kDestinationLines = 2;
    // The destination line for the installer's destination.
    static QString destinationLine(bool isDefaultDest, const QString &destDir);
    // line, which ends in folder, as it fits kDestinationLines lines of width in font: the folder cut in
    // its middle when the whole line needs more.
    static QString fittedLine(const QString &line, const QString &folder, const QFont &font, int width);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The column of rows; taller than the screen when the rows need more than its height.
    QWidget *m_column;
    StyledButton *m_install;
    Entrance *m_entrance;
    bool m_entered = false;
};
