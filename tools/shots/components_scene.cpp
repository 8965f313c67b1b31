// components-shots <folder>: one PNG per widget of the uploader and of both programs, drawn at a frozen moment, for
// looking at without the app.
#include "tools/shots/shot_sheet.h"

#include "qt/kit/fonts.h"
#include "qt/kit/frame_clock.h"
#include "qt/kit/ghost_button_style.h"
#include "qt/kit/glow_button_style.h"
#include "qt/kit/theme.h"
#include "qt/kit/tilt.h"
#include "qt/widgets/app_mark.h"
#include "qt/widgets/aurora_background.h"
#include "qt/widgets/bare_layout.h"
#include "qt/widgets/shine_text.h"
#include "qt/widgets/styled_button.h"
#include "qt/widgets/typing_text.h"
#include "uploader/components/drop_overlay.h"
#include "uploader/components/flow_progress.h"
#include "uploader/components/glass.h"
#include "uploader/components/neon_field.h"
#include "uploader/components/pulsing_icon.h"
#include "uploader/components/rotating_border.h"
#include "uploader/components/segmented.h"
#include "uploader/components/shake.h"
#include "uploader/components/stat.h"

#include <QApplication>
#include <QHoverEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A moment with the title glint in the middle of its sweep.
constexpr double kFrozenAt = 321.2;

// Stacks the widgets top to bottom; the trailing stretch keeps them packed at the top when the box
// is taller than they need.
QWidget *column(std::initializer_list<QWidget *> widgets, int spacing = 16, QMargins margins = {24, 24, 24, 24})
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    layout->addStretch();
    return box;
}

// Lays the widgets out left to right, each centred vertically; the trailing stretch keeps them at
// the left.
QWidget *row(std::initializer_list<QWidget *> widgets, int spacing = 16)
{
    auto *box = new QWidget;
    auto *layout = BareLayout::hbox(box, spacing);
    for (QWidget *w : widgets)
        layout->addWidget(w, 0, Qt::AlignVCenter);
    layout->addStretch();
    return box;
}

QWidget *caption(const QString &text)
{
    auto *label = new QLabel(text);
    // Plain text, so a caption is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::system(11));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Theme::text3());
    label->setPalette(pal);
    return label;
}

// Cards paint the pointer light themselves.
class LitCard : public QWidget
{
protected:
    // Paints only the light of a Tilt child when one is found; a card without one paints nothing
    // itself.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (auto *tilt = findChild<Tilt *>())
            tilt->paint(p);
    }
};

// Builds a fixed-size glass card; when inside is given it sits in a layout with 16 px side and 12
// px top and bottom margins, otherwise the card stays empty for a caller to fill.
QWidget *glassCard(double radius, bool highlight, QSize size, QWidget *inside = nullptr)
{
    auto *card = new LitCard;
    card->setFixedSize(size);
    Glass::apply(card, radius, highlight);
    if (inside) {
        auto *layout = new QVBoxLayout(card);
        layout->setContentsMargins(16, 12, 16, 12);
        layout->addWidget(inside);
    }
    return card;
}

void hover(QWidget *w, QPointF at)
{
    // A hover move sent straight to the widget with no previous position, so no real pointer is
    // needed to light the card.
    QHoverEvent e(QEvent::HoverMove, at, w->mapToGlobal(at), QPointF(-1, -1));
    QCoreApplication::sendEvent(w, &e);
}

void mouse(QWidget *w, QEvent::Type type, QPoint at)
{
    // The button is always the left one; the held buttons are empty only for a release, so a press
    // or move reports the left button down.
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
    QCoreApplication::sendEvent(w, &e);
}

void provideLogo(QTemporaryDir &dir)
{
    // A logo already named by TAVO_LOGO is kept; otherwise one is drawn and the variable is set
    // only if the file was saved.
    if (qEnvironmentVariableIsSet("TAVO_LOGO"))
        return;
    QImage logo(256, 256, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Theme::accentGradient(QRectF(0, 0, 256, 256)));
    p.setPen(Qt::NoPen);
    // A rounded square inset 16 px from each edge of the 256 px image, with a letter drawn over
    // it.
    p.drawRoundedRect(QRectF(16, 16, 224, 224), 56, 56);
    p.setPen(Qt::white);
    p.setFont(Fonts::system(150, Fonts::Weight::Bold));
    p.drawText(QRectF(0, 0, 256, 240), Qt::AlignCenter, QStringLiteral("T"));
    p.end();
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    if (logo.save(path))
        qputenv("TAVO_LOGO", path.toUtf8());
}

void darkLook(QApplication &app)
{
    // Fusion style, which draws with the application palette set below.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette pal;
    pal.setColor(QPalette::Window, Theme::bg());
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::Base, QColor(20, 22, 30));
    pal.setColor(QPalette::ButtonText, Qt::white);
    app.setPalette(pal);
    app.setFont(Fonts::system(13));
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ShotSheet sheet(QStringLiteral("components-shots"));
    // Any non-zero status from opening the sheet is returned at once, before any widget is made.
    if (const int status = sheet.open(app.arguments()))
        return status;
    darkLook(app);
    // Lives until main returns, so the logo file written into it stays on disk while every shot is
    // drawn.
    QTemporaryDir logoDir;
    provideLogo(logoDir);
    // Frozen after the look and logo are set up, so every widget below is drawn at kFrozenAt.
    FrameClock::instance().freeze(kFrozenAt);

    {
        auto *backdrop = new AuroraBackground(0.35);
        backdrop->tracker().target = QPointF(760, 420);
        sheet.save(QStringLiteral("backdrop-main"), backdrop, QSize(1200, 800));
    }
    sheet.save(QStringLiteral("backdrop-installer"), new AuroraBackground(0.5), QSize(900, 600));
    sheet.save(QStringLiteral("backdrop-off"), new AuroraBackground(0), QSize(600, 400));

    {
        auto *typing = new TypingText(QStringLiteral("把每一部影片，稳稳送上云端"));
        typing->setFont(Fonts::system(14));
        QPalette pal = typing->palette();
        pal.setColor(QPalette::WindowText, Theme::text2());
        typing->setPalette(pal);
        auto *mark = new AppMark(28, true);
        auto *still = new AppMark(28, false);
        // One AppMark built with true and one with false sit in a row above the title and the
        // typing line.
        sheet.save(QStringLiteral("title"),
                   column({row({mark, still}), new ShineText(QStringLiteral("Tavo 上传"), 40), typing}),
                   QSize(480, 260), 2000);
    }

    sheet.save(QStringLiteral("app-mark"),
               column({row({new AppMark(64, false), new AppMark(64, true)}, 48)}, 0, {40, 40, 40, 40}), QSize(320, 180),
               1000);

    {
        auto *pressed = new StyledButton(QStringLiteral("按下"), GlowButtonStyle(true).look());
        auto *withSymbol = new StyledButton(QStringLiteral("完成"), GlowButtonStyle(true).look());
        // Same glow look as the enabled button, plus a checkmark symbol.
        withSymbol->setSymbol(QStringLiteral("checkmark"));
        auto *hovered = new StyledButton(QStringLiteral("悬停"), GhostButtonStyle(Theme::accent()).look());
        QWidget *sheetBody = column({
            caption(QStringLiteral("GlowButtonStyle 启用 / 停用 / 按下 / 带符号")),
            row({new StyledButton(QStringLiteral("开始上传"), GlowButtonStyle(true).look()),
                 new StyledButton(QStringLiteral("开始上传"), GlowButtonStyle(false).look()), pressed, withSymbol}),
            caption(QStringLiteral("GhostButtonStyle text2 / bad / 悬停")),
            row({new StyledButton(QStringLiteral("取消"), GhostButtonStyle(Theme::text2()).look()),
                 new StyledButton(QStringLiteral("删除"), GhostButtonStyle(Theme::bad()).look()), hovered}),
        });
        // Queued with zero delay, so the press and hover enter are sent once the event loop runs
        // during the save, to widgets that already exist; if pressed is destroyed first, Qt drops
        // the call.
        QTimer::singleShot(0, pressed, [pressed, hovered] {
            mouse(pressed, QEvent::MouseButtonPress, pressed->rect().center());
            // A hover enter at (5, 5) on the ghost button, with no previous position.
            QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
            QCoreApplication::sendEvent(hovered, &enter);
        });
        sheet.save(QStringLiteral("buttons"), sheetBody, QSize(560, 240), 600);
    }

    {
        auto *tilted = glassCard(16, false, QSize(300, 90), caption(QStringLiteral("Tilt：指针下的光")));
        Tilt::apply(tilted, 16);
        // Hovers near the card's right side once the event loop runs, so the Tilt light is painted
        // off-centre.
        QTimer::singleShot(0, tilted, [tilted] { hover(tilted, QPointF(220, 30)); });
        auto *running = glassCard(16, false, QSize(300, 90));
        // A child of running sized to cover the whole 300×90 card.
        auto *border = new RotatingBorder(16, 1.2, 3, running);
        border->setGeometry(0, 0, 300, 90);
        auto *shaken = glassCard(16, false, QSize(300, 60), caption(QStringLiteral("Shake 0.125：偏右 travel")));
        new Shake(12, shaken, 0.125);
        sheet.save(QStringLiteral("glass"),
                   column({row({glassCard(16, false, QSize(300, 90), caption(QStringLiteral("Glass"))),
                                glassCard(16, true, QSize(300, 90), caption(QStringLiteral("Glass 高亮")))}),
                           row({tilted, running}), shaken}),
                   QSize(720, 360), 400);
    }

    {
        QList<QWidget *> bars;
        // Each bar gets a fixed 300 px width and is added after its caption, so the column
        // alternates caption and bar.
        auto add = [&](const QString &label, FlowProgress *bar) {
            bar->setFixedWidth(300);
            bars << caption(label) << bar;
        };
        add(QStringLiteral("0"), new FlowProgress(0, false));
        add(QStringLiteral("0.35"), new FlowProgress(0.35, false));
        add(QStringLiteral("0.8"), new FlowProgress(0.8, false));
        add(QStringLiteral("1.5"), new FlowProgress(1.5, false));
        add(QStringLiteral("不确定"), new FlowProgress(0, true));
        auto *box = new QWidget;
        // A plain column is built here rather than with column(), since that helper takes only an
        // initializer list and these bars are gathered at run time with tighter 8 px spacing.
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(8);
        for (QWidget *w : bars)
            layout->addWidget(w);
        layout->addStretch();
        sheet.save(QStringLiteral("progress"), box, QSize(360, 300));
    }

    {
        auto *focusedEdit = new QLineEdit(QStringLiteral("tavo@example.com"));
        auto *focused = new NeonField(QStringLiteral("person"), focusedEdit);
        auto *plainEdit = new QLineEdit;
        plainEdit->setPlaceholderText(QStringLiteral("密码"));
        plainEdit->setEchoMode(QLineEdit::Password);
        auto *plain = new NeonField(QStringLiteral("lock"), plainEdit);
        // Only the first field is marked focused; the second, a password field with a placeholder,
        // is left as built.
        focused->setFocused(true);
        sheet.save(QStringLiteral("neon-field"), column({focused, plain}), QSize(380, 170), 800);
    }

    {
        auto *queued = new Stat(QStringLiteral("排队"), 3, Theme::accent(), false);
        auto *busy = new Stat(QStringLiteral("上传中"), 12, Theme::ok(), true);
        auto *failed = new Stat(QStringLiteral("失败"), 1, Theme::bad(), false);
        sheet.save(QStringLiteral("stat"), column({row({queued, busy, failed}, 18)}), QSize(360, 70), 900);
    }

    {
        auto *box = new QWidget;
        (new QVBoxLayout(box))->addWidget(new PulsingIcon, 0, Qt::AlignCenter);
        sheet.save(QStringLiteral("pulsing-icon"), box, QSize(260, 220), 1400);
    }

    {
        auto *backdrop = new AuroraBackground(0.35);
        auto *layout = new QVBoxLayout(backdrop);
        layout->setContentsMargins(16, 16, 16, 16);
        // The overlay fills the backdrop inside 16 px margins, so the backdrop shows around it.
        layout->addWidget(new DropOverlay);
        sheet.save(QStringLiteral("drop-overlay"), backdrop, QSize(600, 400), 250);
    }

    {
        const QList<Segmented::Item> items = {{QStringLiteral("fast"), QStringLiteral("快速")},
                                              {QStringLiteral("balanced"), QStringLiteral("均衡")},
                                              {QStringLiteral("best"), QStringLiteral("高质量")}};
        auto *resting = new Segmented(QStringLiteral("balanced"), items);
        auto *dragging = new Segmented(QStringLiteral("fast"), items);
        auto *narrow = new Segmented(QStringLiteral("fast"), items);
        // A fixed width of only 6 px for three items.
        narrow->setFixedWidth(6);
        // Once the widgets exist, a press at x 50 and a move to x 330 with the left button still
        // held; no release is sent, so the drag is still in progress for the shot.
        QTimer::singleShot(0, dragging, [dragging] {
            mouse(dragging, QEvent::MouseButtonPress, QPoint(50, 16));
            mouse(dragging, QEvent::MouseMove, QPoint(330, 16));
        });
        sheet.save(QStringLiteral("segmented"),
                   column({caption(QStringLiteral("静止")), resting, caption(QStringLiteral("拖过末端")), dragging,
                           caption(QStringLiteral("过窄")), narrow},
                          8),
                   QSize(380, 230), 500);
    }

    // The sheet's status is the program's exit code.
    return sheet.finish();
}
