#pragma once

#include <QWidget>

// A kit symbol followed by a line of text: the titles of the settings' sections.
class SymbolLabel : public QWidget
{
    Q_OBJECT

public:
    SymbolLabel(const QString &symbol, const QString &text, const QFont &font, const QColor &color,
                QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_text;
    QColor m_color;
};
