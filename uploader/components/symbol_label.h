#pragma once

#include <QLabel>

// A kit symbol followed by a line of plain text: the titles of the settings' sections. A label, so
// it can name the control it is the buddy of over accessibility.
class SymbolLabel : public QLabel
{
    Q_OBJECT

public:
    SymbolLabel(const QString &symbol, const QString &text, const QFont &font, const QColor &color,
                QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QColor m_color;
};
