#pragma once

#include <QWidget>

class ElidingLabel;
class HeartbeatDot;
class QLabel;
class QLineEdit;
class Remote;
class StyledButton;
class SwitchToggle;

// The settings section of the remote agent: the on/off switch, the computer's name, the watched
// folder and the agent's status line with its heartbeat dot. It keeps nothing of its own.
class RemoteGroup : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kExplanation = QStringLiteral(
        "开启后，这台电脑会出现在后台“在线电脑”里；后台能看到监控文件夹里下载完成的视频（只有文件名和大小），"
        "选中后会让这台电脑转码并上传。电脑关机或退出软件就是离线。");

    explicit RemoteGroup(Remote *remote, QWidget *parent = nullptr);

private:
    void sync();
    void chooseFolder();

    Remote *m_remote;
    SwitchToggle *m_toggle;
    QWidget *m_details;
    QLineEdit *m_name;
    StyledButton *m_folderButton;
    ElidingLabel *m_folder;
    QWidget *m_statusRow;
    HeartbeatDot *m_dot;
    QLabel *m_status;
};
