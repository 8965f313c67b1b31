#pragma once

#include "qt/widgets/text_swap.h"

#include <QWidget>

#include <optional>

class AppModel;
class Entrance;
class LoginButton;
class NeonField;
class QLabel;
class QLineEdit;
class RevealBox;
class ServerRowButton;
class Shake;
class StyledButton;

// The screen shown while no account is logged in: server address, user name and password handed
// to the model's login, the failure shown under the button. Only the password and the state of
// its own controls live here; address and user name are the model's fields.
class LoginView : public QWidget
{
    Q_OBJECT

public:
    enum class Field { server, username, password };

    static inline const QString kAddressName = QStringLiteral("服务器地址");
    static inline const QString kAddressPrompt = QStringLiteral("服务器地址，例如 http://192.168.1.10:8080");
    static inline const QString kFooterText = QStringLiteral("账号需要“上传视频”权限 · 凭证保存在系统密钥环");
    static constexpr int kFocusDelayMs = 300;
    static constexpr int kEditFocusDelayMs = 100;
    static constexpr int kShakeMs = 450;
    static constexpr double kRowResponse = 0.35;
    static constexpr double kRowDamping = 0.8;
    static constexpr double kMessageSeconds = 0.35;

    explicit LoginView(AppModel *model, QWidget *parent = nullptr);

    bool canSubmit() const;
    QString message() const;
    bool isBusy() const { return m_busy; }
    bool editServer() const { return m_editServer; }
    std::optional<Field> focus() const { return m_focus; }
    double appeared() const;

    // Return in the address field, or "完成".
    void finishServerEdit();
    // The login button, Return in the password field, or Return anywhere else on the screen.
    void submit();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *header();
    QWidget *form();
    QWidget *footer();
    void editAddress();
    void setFocusTo(Field field);
    void trackFocus(QWidget *now);
    void failed(const QString &text);
    void sync();
    // Shows the collapsed row or the address field, as editServer and the address say.
    void syncServerRow(bool animate);

    AppModel *m_model;
    QString m_error;
    bool m_busy = false;
    bool m_editServer;
    bool m_started = false;
    std::optional<Field> m_focus;

    ServerRowButton *m_serverRow = nullptr;
    NeonField *m_serverNeon = nullptr;
    RevealBox *m_serverRowBox = nullptr;
    RevealBox *m_serverNeonBox = nullptr;
    QLineEdit *m_server = nullptr;
    StyledButton *m_done = nullptr;
    NeonField *m_usernameNeon = nullptr;
    QLineEdit *m_username = nullptr;
    NeonField *m_passwordNeon = nullptr;
    QLineEdit *m_password = nullptr;
    LoginButton *m_login = nullptr;
    TextSwap *m_message = nullptr;
    Shake *m_shake = nullptr;
    Transition *m_shaking = nullptr;
    double m_shakeFrom = 0;
    double m_shakeTo = 0;
    Entrance *m_entrance = nullptr;
};
