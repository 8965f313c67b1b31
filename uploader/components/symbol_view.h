#pragma once

#include <QBrush>
#include <QWidget>

// One kit symbol at a fixed size, in a colour or the accent gradient.
class SymbolView : public QWidget
{
    Q_OBJECT

public:
    SymbolView(const QString &symbol, double size, const QColor &color, QWidget *parent = nullptr);

    // None: the accent gradient.
    void setColor(std::optional<QColor> color);
    // 0 … 1: how far the symbol has turned from its colour to the accent gradient.
    void setLit(double amount);
    double lit() const { return m_lit; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    double m_size;
    std::optional<QColor> m_color;
    double m_lit = 0;
};
