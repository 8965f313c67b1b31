#pragma once

#include "uploader/collector/model/need_detail.h"

#include <QWidget>

#include <functional>
#include <memory>

class API;
class AppModel;
class DoubanModel;
class ElidingLabel;
class FlowProgress;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;

// The collector window: the film site in the model's browser, a toolbar to navigate and search, and a panel that
// collects the open film or person and shows progress, the people still missing details and the last message.
// Holds no logic beyond what it shows and enables.
class DoubanCollectView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMinWidth = 960;
    static constexpr int kMinHeight = 680;
    static constexpr int kNameButtons = 12;
    // Read when a collect button is pressed.
    using ApiSource = std::function<std::shared_ptr<API>()>;

    // The window of the application: the real browser, posting with app's current server client.
    explicit DoubanCollectView(AppModel *app, QWidget *parent = nullptr);
    DoubanCollectView(ApiSource api, std::unique_ptr<DoubanModel> model, QWidget *parent = nullptr);
    ~DoubanCollectView() override;

    DoubanModel *model() const { return m_model.get(); }
    // Whether the frame around the page is ringed, as it is while the keyboard focus is in the page.
    bool showsPageFocus() const;
    // The symbol of the status icon.
    QString statusSymbol() const { return m_statusSymbol; }
    // The status line as shown before it is cut to the width.
    QString statusText() const;
    static QString statusText(bool onMoviePage, bool onPersonPage, const QString &pageTitle);
    static QColor messageColor(int kind);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildToolbar(QHBoxLayout *row);
    QWidget *buildPanel();
    // The panel's sections, top to bottom.
    QHBoxLayout *collectRow();
    QWidget *progressSection();
    QWidget *missingSection();
    QWidget *outlineSection();
    QLabel *messageSection();
    QLabel *footnote();
    QWidget *buildFailedNotice();
    void refresh();
    void refreshNames();
    void copyOutline();

    ApiSource m_api;
    std::unique_ptr<DoubanModel> m_model;
    QToolButton *m_back;
    QToolButton *m_forward;
    QToolButton *m_reload;
    QString m_reloadSymbol;
    QLineEdit *m_search;
    QStackedWidget *m_pageArea;
    QWidget *m_pageFrame;
    QWidget *m_page;
    QWidget *m_failedNotice;
    QLabel *m_statusIcon;
    QString m_statusSymbol;
    ElidingLabel *m_status;
    QSpinBox *m_maxPeople;
    QCheckBox *m_recollect;
    QPushButton *m_collectPerson;
    QPushButton *m_collectFilm;
    QWidget *m_progressRow;
    FlowProgress *m_progress;
    QLabel *m_progressText;
    QWidget *m_missing;
    QLabel *m_missingHeading;
    QPushButton *m_stop;
    QPushButton *m_startBatch;
    QHBoxLayout *m_names;
    QLabel *m_moreNames;
    NeedDetailList m_shownNames;
    QWidget *m_outlineRow;
    QLabel *m_message;
};
