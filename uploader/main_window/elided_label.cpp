/*
 * A plain-text label that keeps its full text apart and shows it cut to the current width with the
 * chosen elide mode, redoing the cut on each resize.
 */
#include "uploader/main_window/elided_label.h"

#include <QFontMetricsF>

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget *parent) : QLabel(parent), m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    // The ignored horizontal policy lets the layout make it narrower than its text, which is what
    // gives eliding room to happen.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::setFullText(const QString &text)
{
    // The same text is skipped only while something is shown; an empty shown text is recomputed.
    if (text == m_full && !QLabel::text().isEmpty())
        return;
    m_full = text;
    setAccessibleName(text);
    elide();
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    const QString shown = QFontMetricsF(font()).elidedText(m_full, m_mode, width());
    if (shown != QLabel::text())
        setText(shown);
}
