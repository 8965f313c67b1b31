#pragma once

#include <QWidget>

#include <functional>

class AppModel;
class ElidingLabel;
class QComboBox;
class QLabel;
class QLineEdit;
class RevealBox;
class SegmentedChoice;
class Stepper;
class StyledButton;
class SwitchToggle;
class JobOptions;

// The left pane of the main window: the options of the next added jobs, the remote agent, the
// number of jobs run at once, and the signed-in account with the log-out button. Every control
// reads and writes the model's options or the queue's concurrency directly.
class SettingsPane : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kSeriesRowsSeconds = 0.2;

    explicit SettingsPane(AppModel *model, QWidget *parent = nullptr);

    // The note under the transcoding mode for the model's current options and settings.
    QString profileNote() const;
    QString badgeText() const;
    // What the log-out button does instead of the model's logout (the shell asks first while jobs run).
    void setLogout(std::function<void()> logout) { m_logoutAction = std::move(logout); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *header();
    QWidget *options();
    QWidget *footer();
    QWidget *group(const QString &title, const QString &symbol, std::initializer_list<QWidget *> content);
    QWidget *seriesSection();
    QWidget *posterSection();
    void edit(const std::function<void(JobOptions &)> &change);
    void sync();
    void syncCategories();
    void choosePoster();

    AppModel *m_model;
    QLabel *m_version = nullptr;
    QComboBox *m_category = nullptr;
    SegmentedChoice *m_profile = nullptr;
    QLabel *m_profileNote = nullptr;
    QComboBox *m_preset = nullptr;
    SwitchToggle *m_watermark = nullptr;
    QLineEdit *m_series = nullptr;
    RevealBox *m_seriesRows = nullptr;
    Stepper *m_season = nullptr;
    Stepper *m_episode = nullptr;
    QLabel *m_episodeNote = nullptr;
    StyledButton *m_posterButton = nullptr;
    ElidingLabel *m_posterName = nullptr;
    StyledButton *m_posterClear = nullptr;
    QLabel *m_posterNote = nullptr;
    Stepper *m_concurrency = nullptr;
    QWidget *m_badge = nullptr;
    QLabel *m_account = nullptr;
    QLabel *m_accountState = nullptr;
    StyledButton *m_logout = nullptr;
    std::function<void()> m_logoutAction;
};
