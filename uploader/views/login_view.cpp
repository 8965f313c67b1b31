/*
 * Builds the login screen and keeps it in step with AppModel. The address and user name fields
 * write into the model as they are edited. The model's changed signal runs sync, which copies
 * those values back only where they differ and also sets the server row, the done button, the
 * login button and the message. submit passes the password to the model's asynchronous login, and
 * a failure comes back through failed, which shakes the form. Focus is tracked twice: setFocusTo
 * records the field the code chooses, and the application's focusChanged signal reports moves made
 * by the user.
 */
#include "uploader/views/login_view.h"

#include "qt/kit/easing.h"
#include "qt/kit/entrance.h"
#include "qt/kit/fonts.h"
#include "qt/kit/ghost_button_style.h"
#include "qt/kit/theme.h"
#include "qt/widgets/app_mark.h"
#include "qt/widgets/aurora_background.h"
#include "qt/widgets/bare_layout.h"
#include "qt/widgets/plain_label.h"
#include "qt/widgets/shine_text.h"
#include "qt/widgets/text_color.h"
#include "qt/widgets/text_swap.h"
#include "qt/widgets/typing_text.h"
#include "uploader/components/color_dot.h"
#include "uploader/components/login_button.h"
#include "uploader/components/neon_field.h"
#include "uploader/components/reveal_box.h"
#include "uploader/components/server_row_button.h"
#include "uploader/components/shake.h"
#include "uploader/core/app_model.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

constexpr double kEntranceDelay = 0.05;
constexpr int kCardWidth = 380;
constexpr int kFormPadding = 6;
// How far the form swings each way; the card leaves it that much room beside the form, so nothing clips it.
constexpr int kShakeTravel = 8;

// Blanks and line breaks at both ends, then "/" at both ends.
QString trimmedAddress(const QString &text)
{
    QString s = text.trimmed();
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin) == QLatin1Char('/'))
        ++begin;
    while (end > begin && s.at(end - 1) == QLatin1Char('/'))
        --end;
    return s.mid(begin, end - begin);
}

QLineEdit *loginField(const QString &name, const QString &prompt)
{
    auto *edit = new QLineEdit;
    edit->setAccessibleName(name);
    edit->setPlaceholderText(prompt);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::PlaceholderText, Theme::white(0.5));
    edit->setPalette(pal);
    return edit;
}

}  // namespace

LoginView::LoginView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model),
      // A first address can be typed to its end: with none saved the field starts open.
      m_editServer(model->server().isEmpty()), m_entrance(new Entrance(Timing::spring(0.7, 0.8, kEntranceDelay), this))
{
    // The backdrop fills the view. Two equal stretches centre the card vertically, and the footer
    // stays below the second stretch.
    auto *backdrop = new AuroraBackground(0.45, this);
    auto *whole = BareLayout::vbox(this);
    whole->addWidget(backdrop);

    auto *page = BareLayout::vbox(backdrop, 0);
    page->addStretch(1);
    page->addSpacing(20);
    auto *card = new QWidget(backdrop);
    // The card gets kShakeTravel of extra room on each side: 380 + 2 × 8 = 396.
    card->setFixedWidth(kCardWidth + 2 * kShakeTravel);
    auto *cardColumn = BareLayout::vbox(card, 30);
    cardColumn->addWidget(header());
    cardColumn->addWidget(form());
    page->addWidget(card, 0, Qt::AlignHCenter);
    page->addSpacing(20);
    page->addStretch(1);
    page->addWidget(footer(), 0, Qt::AlignHCenter);

    // These connections and the first sync come after header, form and footer, because sync
    // touches the widgets those functions create.
    connect(m_model, &AppModel::changed, this, &LoginView::sync);
    // The signal is application-wide; trackFocus ignores any widget that is not inside this view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { trackFocus(now); });
    // m_started is still false here, so the first message is set without the fade.
    sync();
}

QWidget *LoginView::header()
{
    auto *box = new QWidget;
    auto *layout = BareLayout::vbox(box, 18);

    auto *markHost = new QWidget(box);
    auto *markRow = BareLayout::hbox(markHost);
    markRow->addWidget(new AppMark(62, true, markHost), 0, Qt::AlignCenter);
    // Each block is registered with m_entrance, and showEvent plays the entrance once on first
    // show.
    m_entrance->add(markHost, 0, 0.6);
    layout->addWidget(markHost);

    auto *titles = new QWidget(box);
    auto *titleColumn = BareLayout::vbox(titles, 8);
    titleColumn->addWidget(new ShineText(QStringLiteral("Velmora Tavo"), 36, titles), 0, Qt::AlignHCenter);
    auto *tagline = new TypingText(QStringLiteral("本机转码 · 直传存储 · 链接下载"), titles);
    QFont mono = Fonts::system(14, Fonts::Weight::Medium);
    mono.setStyleHint(QFont::Monospace);
    // The CJK monospace family is tried first, with the system font's family as the fallback.
    mono.setFamilies({QStringLiteral("Noto Sans Mono CJK SC"), mono.family()});
    tagline->setFont(mono);
    TextColor::set(tagline, Theme::white(0.85));
    titleColumn->addWidget(tagline, 0, Qt::AlignHCenter);
    m_entrance->add(titles, 12);
    layout->addWidget(titles);

    return box;
}

QWidget *LoginView::form()
{
    auto *host = new QWidget;
    auto *hostColumn = BareLayout::vbox(host, 0);
    // The box is inset by kFormPadding + kShakeTravel = 14 on each side, so the box can swing
    // kShakeTravel either way and still stay inside host.
    hostColumn->setContentsMargins(kFormPadding + kShakeTravel, 0, kFormPadding + kShakeTravel, 0);
    auto *box = new QWidget(host);
    hostColumn->addWidget(box);
    auto *layout = BareLayout::vbox(box, 12);

    // The two forms of the server row share one slot, so one can fade out while the other comes in.
    auto *serverSlot = new QWidget(box);
    auto *slotColumn = BareLayout::vbox(serverSlot, 0);
    m_serverRow = new ServerRowButton;
    m_serverRow->setObjectName(QStringLiteral("serverRow"));
    connect(m_serverRow, &QAbstractButton::clicked, this, &LoginView::editAddress);
    // Both reveal boxes share serverSlot. syncServerRow shows exactly one of them, chosen by
    // m_editServer and the address.
    m_serverRowBox = new RevealBox(m_serverRow, Timing::spring(kRowResponse, kRowDamping), RevealBox::Look{});
    slotColumn->addWidget(m_serverRowBox);
    layout->addWidget(serverSlot);

    auto *serverContent = new QWidget;
    auto *serverLine = BareLayout::hbox(serverContent, 8);
    m_server = loginField(kAddressName, kAddressPrompt);
    m_server->setObjectName(QStringLiteral("serverField"));
    serverLine->addWidget(m_server, 1);
    // Made once the field is in the row, so Tab reaches the button after the field, as they stand.
    m_done = new StyledButton(QStringLiteral("完成"), GhostButtonStyle(Theme::accent2()).look(), serverContent);
    m_done->setObjectName(QStringLiteral("doneButton"));
    serverLine->addWidget(m_done);
    // Focusing the row's content widget passes focus on to the line edit.
    serverContent->setFocusProxy(m_server);
    m_serverNeon = new NeonField(QStringLiteral("server.rack"), serverContent);
    m_serverNeon->setObjectName(QStringLiteral("serverNeon"));
    // The neon field styles its content; the inner line edit needs the same look.
    m_server->setFont(serverContent->font());
    m_server->setFrame(false);
    QPalette pal = m_server->palette();
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::Base, Qt::transparent);
    m_server->setPalette(pal);
    // The address field comes in from the top edge and leaves fading.
    m_serverNeonBox = new RevealBox(m_serverNeon, Timing::spring(kRowResponse, kRowDamping),
                                    RevealBox::Look{true, true, false, true});
    slotColumn->addWidget(m_serverNeonBox);
    // sync calls setText only when the field differs from the model. The textChanged that this
    // fires then matches the model, so this check stops the value from being written back.
    connect(m_server, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text != m_model->server())
            m_model->setServer(text);
    });
    connect(m_server, &QLineEdit::returnPressed, this, &LoginView::finishServerEdit);
    connect(m_done, &QAbstractButton::clicked, this, &LoginView::finishServerEdit);

    m_username = loginField(QStringLiteral("用户名"), QStringLiteral("用户名"));
    m_username->setObjectName(QStringLiteral("usernameField"));
    m_usernameNeon = new NeonField(QStringLiteral("person"), m_username, box);
    layout->addWidget(m_usernameNeon);
    connect(m_username, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text != m_model->username())
            m_model->setUsername(text);
    });
    // Return in the user name field moves on to the password field instead of logging in.
    connect(m_username, &QLineEdit::returnPressed, this, [this] { setFocusTo(Field::password); });

    m_password = loginField(QStringLiteral("密码"), QStringLiteral("密码"));
    m_password->setObjectName(QStringLiteral("passwordField"));
    // Password echo also refuses copy, cut and dragging the text out.
    m_password->setEchoMode(QLineEdit::Password);
    m_passwordNeon = new NeonField(QStringLiteral("lock"), m_password, box);
    layout->addWidget(m_passwordNeon);
    // The password is not kept in the model, so each keystroke runs sync to re-check canSubmit and
    // update the login button.
    connect(m_password, &QLineEdit::textChanged, this, &LoginView::sync);
    connect(m_password, &QLineEdit::returnPressed, this, &LoginView::submit);

    m_login = new LoginButton(box);
    m_login->setObjectName(QStringLiteral("loginButton"));
    connect(m_login, &QAbstractButton::clicked, this, &LoginView::submit);
    layout->addSpacing(6);
    layout->addWidget(m_login);

    // A new message fades in over the old one.
    m_message = new TextSwap(Timing::eased(Easing::easeOut(), kMessageSeconds), 0, box);
    m_message->setObjectName(QStringLiteral("messageLabel"));
    PlainLabel::dress(m_message, Fonts::system(13, Fonts::Weight::Medium), Theme::bad());
    // A single blank keeps one line of height while there is no message; sync does the same when
    // the message is empty.
    m_message->setText(QStringLiteral(" "));
    m_message->setWordWrap(true);
    // Height-for-width lets a long error wrap and make the form taller rather than being cut off.
    QSizePolicy wraps(QSizePolicy::Preferred, QSizePolicy::Minimum);
    wraps.setHeightForWidth(true);
    m_message->setSizePolicy(wraps);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->setMinimumHeight(18);
    layout->addWidget(m_message);

    // The form itself moves, so its fields stay live and draw in place while it swings.
    m_shake = new Shake(kShakeTravel, box);
    m_shake->setObjectName(QStringLiteral("shake"));
    // The transition runs linearly over 0.45 s, and each progress value p sets the shake to
    // m_shakeFrom + (m_shakeTo − m_shakeFrom) × p.
    m_shaking = new Transition(Timing::eased(Easing::linear(), kShakeMs / 1000.0), this);
    m_shaking->setObjectName(QStringLiteral("shaking"));
    connect(m_shaking, &Transition::progressed, m_shake,
            [this](double p) { m_shake->setAnimatableData(m_shakeFrom + (m_shakeTo - m_shakeFrom) * p); });

    m_entrance->add(host, 24);
    return host;
}

QWidget *LoginView::footer()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 20);
    row->setSpacing(6);
    row->addWidget(new ColorDot(6, Theme::ok(), box), 0, Qt::AlignVCenter);
    row->addWidget(PlainLabel::make(kFooterText, Fonts::system(12.5), Theme::white(0.7), box));
    m_entrance->add(box, 0);
    return box;
}

// Reports the entrance's progress, as m_entrance gives it.
double LoginView::appeared() const { return m_entrance->progress(); }

// m_busy blocks a second submit while a login is still in flight.
bool LoginView::canSubmit() const
{
    // Untrimmed on purpose: a password of blanks is a password.
    return !m_busy && !m_model->server().isEmpty() && !m_model->username().isEmpty() && !m_password->text().isEmpty();
}

// An error from the last failed login takes priority over the model's load error.
QString LoginView::message() const { return m_error.isEmpty() ? m_model->loadError() : m_error; }

void LoginView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show plays the entrance and places focus; showing the view again does
    // neither.
    if (m_started)
        return;
    m_started = true;
    m_entrance->play(this);
    // After 300 ms, focus goes to the first missing value. With no address it goes to the server
    // field; with an address but no user name it goes to the user name field; otherwise it goes to
    // the password field.
    QTimer::singleShot(kFocusDelayMs, this, [this] {
        if (m_model->server().isEmpty())
            setFocusTo(Field::server);
        else if (m_model->username().isEmpty())
            setFocusTo(Field::username);
        else
            setFocusTo(Field::password);
    });
}

void LoginView::keyPressEvent(QKeyEvent *event)
{
    // The login is the screen's default action: Return on a button (or anywhere nothing else takes it)
    // logs in. A field has its own Return and passes the key on after it, so it is not taken twice.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
        event->accept();
        submit();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LoginView::editAddress()
{
    // The row opens with animation. setFocusTo only focuses a field that is visible to this view,
    // so the focus request waits kEditFocusDelayMs.
    m_editServer = true;
    syncServerRow(true);
    sync();
    QTimer::singleShot(kEditFocusDelayMs, this, [this] { setFocusTo(Field::server); });
}

void LoginView::finishServerEdit()
{
    const QString address = trimmedAddress(m_model->server());
    m_model->setServer(address);
    m_editServer = address.isEmpty();
    syncServerRow(true);
    sync();
    setFocusTo(Field::username);
}

void LoginView::submit()
{
    if (!canSubmit())
        return;
    // Editing closes, old errors are cleared and m_busy is set before the model is called, so this
    // sync already shows the busy button.
    m_editServer = false;
    m_busy = true;
    m_error.clear();
    m_model->clearLoadError();
    sync();
    // RootView deletes this view once the model reports a login, and the callback can arrive after
    // that. QPointer becomes null when the view is destroyed, so self is checked before use.
    const QPointer<LoginView> self(this);
    m_model->login(m_password->text(), [self](const std::optional<APIError> &error) {
        if (!self)
            return;
        if (error)
            return self->failed(error->errorDescription());
        // setText, unlike clear(), also drops the undo history that would still hold the password.
        self->m_password->setText(QString());
        self->m_busy = false;
        self->sync();
    });
}

void LoginView::failed(const QString &text)
{
    m_error = text;
    // On to the next whole number, from wherever a shake still running has got to.
    m_shaking->stop();
    // Each run ends on the next whole value. From rest at 2 the shake goes 2→3; stopped at 2.4 it
    // goes 2.4→3.
    m_shakeFrom = m_shake->animatableData();
    m_shakeTo = std::floor(m_shakeFrom) + 1;
    m_shaking->play(this);
    // The busy state is cleared and sync runs before focus moves, so the button and message
    // already show the failure.
    m_busy = false;
    sync();
    setFocusTo(Field::password);
}

void LoginView::setFocusTo(Field field)
{
    // m_focus and the neon highlights follow the requested field even when its line edit is hidden
    // and cannot take focus yet.
    QLineEdit *target = field == Field::server ? m_server : field == Field::username ? m_username : m_password;
    m_focus = field;
    if (target->isVisibleTo(this))
        target->setFocus(Qt::OtherFocusReason);
    m_serverNeon->setFocused(field == Field::server);
    m_usernameNeon->setFocused(field == Field::username);
    m_passwordNeon->setFocused(field == Field::password);
}

void LoginView::trackFocus(QWidget *now)
{
    // Focus moving outside this view leaves m_focus and the highlights as they were.
    if (!now || !isAncestorOf(now))
        return;
    if (now == m_server)
        m_focus = Field::server;
    else if (now == m_username)
        m_focus = Field::username;
    else if (now == m_password)
        m_focus = Field::password;
    else
        m_focus.reset();
    m_serverNeon->setFocused(m_focus == Field::server);
    m_usernameNeon->setFocused(m_focus == Field::username);
    m_passwordNeon->setFocused(m_focus == Field::password);
}

void LoginView::syncServerRow(bool animate)
{
    // The row collapses only when the address is not being edited and is non-empty; an empty
    // address always shows the field.
    const bool collapsed = !m_editServer && !m_model->server().isEmpty();
    m_serverRowBox->setShown(collapsed, animate);
    m_serverNeonBox->setShown(!collapsed, animate);
}

void LoginView::sync()
{
    const QString server = m_model->server();
    if (m_server->text() != server)
        m_server->setText(server);
    if (m_username->text() != m_model->username())
        m_username->setText(m_model->username());
    // sync switches the row without animation; editAddress and finishServerEdit call
    // syncServerRow(true) before they call sync.
    syncServerRow(false);
    // "完成" is shown only while an address is being edited and is non-empty.
    m_done->setVisible(m_editServer && !server.isEmpty());
    m_login->setState(canSubmit(), m_busy);
    const QString text = message();
    // The text fades only once the view has been shown; a blank keeps the line's height.
    m_message->swapText(text.isEmpty() ? QStringLiteral(" ") : text, m_started);
}
