/*
 * Keeps the full text and shows an elided copy, worked out again for the current width at each
 * resize and each new text. The ignored horizontal policy lets layouts make it narrower than its
 * text.
 */
#include "uploader/components/eliding_label.h"

#include <QFontMetricsF>

ElidingLabel::ElidingLabel(Qt::TextElideMode mode, QWidget *parent) : QLabel(parent), m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidingLabel::setFullText(const QString &text)
{
    // The same text is skipped only while something is shown, so it is elided again when the label
    // is still empty.
    if (text == m_full && !QLabel::text().isEmpty())
        return;
    m_full = text;
    setAccessibleName(text);
    elide();
}

void ElidingLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidingLabel::elide()
{
    const QString shown = QFontMetricsF(font()).elidedText(m_full, m_mode, width());
    if (shown != QLabel::text())
        setText(shown);
}
