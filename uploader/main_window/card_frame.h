#pragma once

#include <QBrush>
#include <QWidget>
#include <optional>

class FocusRing;
class Glass;
class QMenu;
class RotatingBorder;
class StyledButton;
class SymbolSwap;
class Tilt;

// The chrome the job and remote-task cards share: glass surface, icon tile, the lit look while running
// (highlight, rotating border), hover, the pointer light, the keyboard focus ring and the context menu.
class CardFrame : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPadding = 16;
    static constexpr int kIcon = 40;
    static constexpr int kGap = 14;
    static constexpr int kSpacing = 8;
    static constexpr double kRadius = 16;

    explicit CardFrame(QWidget *parent = nullptr);

    bool isHovered() const { return m_hover; }
    bool isLit() const { return m_lit; }
    QString iconSymbol() const;
    // The icon's colour; none means the accent gradient.
    std::optional<QColor> iconColor() const;
    // The items the context menu offers now.
    QStringList menuTexts();
    // Runs the context menu's item with that text, as a click on it would; false when there is none.
    bool runMenuItem(const QString &text);

    // Left edge of the text column.
    static int columnLeft() { return kPadding + kIcon + kGap; }
    // Width of the text column for a card of width with trailing controls of actionsWidth (0: none).
    static int columnWidth(int width, int actionsWidth);
    // A secondary capsule button; icon-only ones are named for assistive tools by name.
    static StyledButton *ghostButton(const QString &text, const QColor &tint, const QString &symbol = {},
                                     const QString &name = {});

protected:
    // animate: the symbol is replaced with motion (the card shows the same job or task as before).
    void setIcon(const QString &symbol, std::optional<QColor> color, bool animate = false);
    void setLit(bool lit);
    void setAccentBar(bool shown);
    void forgetHover();
    // The soft light under the pointer (job cards only).
    void addPointerLight();
    virtual void fillMenu(QMenu &menu) = 0;

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void updateGlass();

    Glass *m_glass;
    RotatingBorder *m_border;
    Tilt *m_tilt = nullptr;
    SymbolSwap *m_icon;
    FocusRing *m_ring;
    bool m_hover = false;
    bool m_lit = false;
    bool m_bar = false;
};
