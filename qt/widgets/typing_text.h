#pragma once

#include <QList>
#include <QWidget>

class QAbstractAnimation;

// A tagline typed out character by character after it comes on screen, then a blinking cursor.
// Takes its font and colour from its container.
class TypingText : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kStartDelayMs = 450;
    static constexpr int kCharacterMs = 55;
    static constexpr int kBlinkMs = 530;

    explicit TypingText(const QString &text, QWidget *parent = nullptr);
    ~TypingText() override;

    QString text() const { return m_text; }
    int characterCount() const { return int(m_breaks.size()) - 1; }
    int shown() const { return m_shown; }
    bool cursorVisible() const { return m_cursor; }
    QString shownText() const;
    QSize sizeHint() const override;

    // Characters shown elapsedMs after coming on screen, for a text of count characters.
    static int shownAt(int elapsedMs, int count);
    // Cursor toggles done by then.
    static int togglesAt(int elapsedMs, int count);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class TypingTask;
    void advance(int elapsedMs);
    void cancel(int elapsedMs);
    void setState(int shown, bool cursor);

    QString m_text;
    QList<int> m_breaks;  // grapheme boundaries
    int m_shown = 0;
    bool m_cursor = true;
    bool m_cursorAtStart = true;
    QAbstractAnimation *m_task = nullptr;
};
