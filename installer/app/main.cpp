// TavoInstaller [--dest <folder>] [--auto] [-payload <path>]
#include "installer/app/installer_window.h"
#include "installer/core/installer.h"
#include "uploader/core/text/qt_chinese.h"
#include "uploader/kit/theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

#include <unistd.h>

namespace {

void useDarkLook(QApplication &app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    p.setColor(QPalette::Window, Theme::bg());
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, Theme::bg().lighter(130));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, Theme::bg().lighter(150));
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, Theme::accent());
    p.setColor(QPalette::HighlightedText, Qt::black);
    app.setPalette(p);
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QtChinese::install(app);
    app.setApplicationName(QStringLiteral("TavoInstaller"));
    app.setDesktopFileName(QStringLiteral("com.velmora.tavo.installer"));
    app.setQuitOnLastWindowClosed(true);
    useDarkLook(app);
    Installer installer;
    InstallerWindow window(&installer);
    window.show();
    window.centre();
    const int rc = app.exec();
    // Closing the window ends the program in every phase; a running copy step must not outlive
    // the objects it reports to.
    if (installer.phase().kind == Phase::Kind::Installing)
        ::_exit(rc);
    return rc;
}
