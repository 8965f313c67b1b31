/*
 * Builds the installer's single fixed-size window. Its title comes from the brand's display name,
 * and its background colour comes from the theme. One InstallerView fills the whole window, and
 * left presses that reach the window itself start a system move.
 */
#include "installer/app/installer_window.h"

#include "installer/core/installer.h"
#include "installer/screens/installer_view.h"
#include "qt/kit/theme.h"
#include "qt/widgets/bare_layout.h"
#include "qt/widgets/window_fit.h"

#include <QMouseEvent>
#include <QWindow>

InstallerWindow::InstallerWindow(Installer *installer, QWidget *parent) : QWidget(parent)
{
    setWindowTitle(titleFor(installer->brand.display));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The fixed size is kSize, the same size centre passes on for placement.
    setFixedSize(kSize);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::bg());
    setPalette(palette);
    auto *fill = BareLayout::vbox(this);
    fill->addWidget(new InstallerView(installer, this));
}

QString InstallerWindow::titleFor(const QString &display) { return QStringLiteral("安装 ") + display; }

void InstallerWindow::centre() { WindowFit::place(this, kSize); }

void InstallerWindow::mousePressEvent(QMouseEvent *event)
{
    // Presses no control took move the window.
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    // The base handler still receives the press after the move has been started.
    QWidget::mousePressEvent(event);
}
