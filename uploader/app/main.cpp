// TavoUploader: one instance per user, the dark look, and the shell around the one model.
#include "qt/base/qt_chinese.h"
#include "qt/widgets/dark_look.h"
#include "qt/widgets/window_role.h"
#include "uploader/app/message_box_quit_question.h"
#include "uploader/app/uploader_shell.h"
#include "uploader/core/app_model.h"
#include "uploader/core/desktop/instance_lock.h"

#include <QApplication>
#include <QMessageBox>

#include <unistd.h>

int main(int argc, char **argv)
{
    // The collector's web engine needs both before the application object exists; its sandbox
    // cannot start as root.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QtChinese::install(app);
    QCoreApplication::setOrganizationName(QStringLiteral("VelmoraTavo"));
    QCoreApplication::setApplicationName(QStringLiteral("TavoUploader"));
    QGuiApplication::setApplicationDisplayName(UploaderShell::kTitle);
    DarkLook::apply(app);
    WindowRole::install();

    InstanceLock lock;
    if (!lock.acquire()) {
        QMessageBox box(lock.problem() ? QMessageBox::Warning : QMessageBox::Information, UploaderShell::kTitle,
                        lock.failureText());
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return 1;
    }
    UploaderShell shell(std::make_unique<AppModel>(), std::make_unique<MessageBoxQuitQuestion>());
    shell.start();
    return app.exec();
}
