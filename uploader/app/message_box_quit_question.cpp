/*
 * ask shows a modal warning box with one accept-role button per title, the first made default and
 * escape. While exec runs, m_box points at the box, so setMessage can retitle it. withdraw can
 * also close it, and ask then returns kWithdrawn instead of a button index.
 */
#include "uploader/app/message_box_quit_question.h"

#include "uploader/components/dialog_fit.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

int MessageBoxQuitQuestion::ask(const QString &message, const QString &informative, const QStringList &buttons)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Velmora Tavo"), message);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(informative);
    DialogFit::message(box);
    QList<QAbstractButton *> added;
    for (const QString &title : buttons)
        added << box.addButton(title, QMessageBox::AcceptRole);
    if (!added.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton *>(added.constFirst()));
        box.setEscapeButton(added.constFirst());
    }
    // The zero-delay call runs once exec's loop is going and is dropped if the box is destroyed
    // first.
    if (m_shown)
        QTimer::singleShot(0, &box, [this, &box] { m_shown(box); });
    m_box = &box;
    // Reset on each ask, so an earlier withdraw does not carry over.
    m_withdrawn = false;
    box.exec();
    m_box = nullptr;
    if (m_withdrawn)
        return kWithdrawn;
    // Closing the box without a button keeps the first answer, the safe one.
    const qsizetype chosen = added.indexOf(box.clickedButton());
    return chosen < 0 ? 0 : int(chosen);
}

void MessageBoxQuitQuestion::setMessage(const QString &message)
{
    if (m_box)
        m_box->setText(message);
}

void MessageBoxQuitQuestion::withdraw()
{
    if (!m_box)
        return;
    m_withdrawn = true;
    m_box->done(QDialog::Rejected);
}
