#pragma once

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

// The swap of the window's two screens, drawn over them for its duration: the outgoing screen as
// a still picture fading (and scaling), the incoming one fading in from its own still picture
// when it enters with a scale, or live underneath when it enters with opacity alone.
class ScreenTransition : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDurationMs = 450;

    struct Motion {
        double outgoingScale = 1;  // the outgoing screen's scale at the end
        double incomingScale = 1;  // the incoming screen's scale at the start
    };

    explicit ScreenTransition(QWidget *parent);

    // Starts over the parent's whole area; the incoming widget is already in place.
    void run(const QPixmap &outgoing, QWidget *incoming, Motion motion);
    bool isRunning() const;
    double progress() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_outgoing;
    QPixmap m_incoming;
    Motion m_motion;
    QVariantAnimation *m_animation;
};
