#pragma once

#include <QWidget>

class Installer;
class StyledButton;

// The first screen: the mark, name, version and tagline, the feature chips, the install button and
// where the application goes.
class ReadyView : public QWidget
{
    Q_OBJECT

public:
    explicit ReadyView(Installer *installer, QWidget *parent = nullptr);
    StyledButton *installButton() const { return m_install; }
    // The destination line for the installer's destination.
    static QString destinationLine(bool isDefaultDest, const QString &destDir);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The column of rows; taller than the screen when the rows need more than its height.
    QWidget *m_column;
    StyledButton *m_install;
};
