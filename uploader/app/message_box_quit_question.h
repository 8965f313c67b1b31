#pragma once

#include "uploader/core/quit_question.h"

#include <QPointer>
#include <functional>

class QMessageBox;

// The quit guard's question as a modal message box; the first button is the default and answers
// Escape and the window's close button.
class MessageBoxQuitQuestion : public QuitQuestion
{
public:
    int ask(const QString &message, const QString &informative, const QStringList &buttons) override;
    void setMessage(const QString &message) override;
    void withdraw() override;

    // Tests answer the box once it is up.
    void setOnShown(std::function<void(QMessageBox &)> shown) { m_shown = std::move(shown); }

private:
    std::function<void(QMessageBox &)> m_shown;
    QPointer<QMessageBox> m_box;
    bool m_withdrawn = false;
};
