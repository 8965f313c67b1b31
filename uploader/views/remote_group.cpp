/*
 * Builds the remote-agent settings section and mirrors a Remote. The switch, the name field and
 * the folder button write into the Remote. The Remote's changed signal runs sync, which copies
 * every value back and shows or hides the details, the folder name and the status row. sync also
 * runs once during construction, so the section opens in the Remote's current state. The folder is
 * chosen through the shared FilePicker, with the panel's title and button text taken from Remote.
 */
#include "uploader/views/remote_group.h"

#include "qt/kit/fonts.h"
#include "qt/kit/ghost_button_style.h"
#include "qt/kit/theme.h"
#include "qt/widgets/bare_layout.h"
#include "qt/widgets/plain_label.h"
#include "qt/widgets/styled_button.h"
#include "uploader/components/eliding_label.h"
#include "uploader/components/file_picker.h"
#include "uploader/components/heartbeat_dot.h"
#include "uploader/components/inline_field.h"
#include "uploader/components/switch_toggle.h"
#include "uploader/core/remote.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

RemoteGroup::RemoteGroup(Remote *remote, QWidget *parent)
    : QWidget(parent), m_remote(remote),
      m_toggle(new SwitchToggle(QStringLiteral("desktopcomputer"), QStringLiteral("接受后台远程转码"), this)),
      m_details(new QWidget(this)), m_name(inlineField(QStringLiteral("这台电脑的名字"), m_details))
{
    m_toggle->setObjectName(QStringLiteral("toggle"));
    m_details->setObjectName(QStringLiteral("details"));
    m_name->setObjectName(QStringLiteral("nameField"));
    auto *column = BareLayout::vbox(this, 8);
    column->addWidget(m_toggle, 0, Qt::AlignLeft);

    auto *details = BareLayout::vbox(m_details, 8);
    details->addWidget(m_name);

    auto *folderRow = new QWidget(m_details);
    auto *folderLayout = BareLayout::hbox(folderRow, 8);
    m_folderButton = new StyledButton(QString(), GhostButtonStyle(Qt::white).look(), folderRow);
    m_folderButton->setObjectName(QStringLiteral("folderButton"));
    m_folderButton->setFont(Fonts::system(12.5));
    m_folderButton->setSymbol(QStringLiteral("folder"));
    m_folder = new ElidingLabel(Qt::ElideMiddle, folderRow);
    m_folder->setObjectName(QStringLiteral("folderLabel"));
    PlainLabel::dress(m_folder, Fonts::system(12), Theme::text2());
    folderLayout->addWidget(m_folderButton);
    folderLayout->addWidget(m_folder, 1);
    // Without a folder name the button stays leading instead of being centred in the row.
    folderLayout->addStretch(0);
    details->addWidget(folderRow);

    m_statusRow = new QWidget(m_details);
    m_statusRow->setObjectName(QStringLiteral("statusRow"));
    auto *statusLayout = BareLayout::hbox(m_statusRow, 6);
    m_dot = new HeartbeatDot(m_statusRow);
    m_dot->setObjectName(QStringLiteral("dot"));
    m_status = PlainLabel::wrapping(QString(), Fonts::system(11), Theme::text2(), m_statusRow);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    statusLayout->addWidget(m_dot);
    statusLayout->addWidget(m_status);
    // Index 1 is the status label, so it takes the spare width while the dot keeps its own size.
    statusLayout->setStretch(1, 1);
    details->addWidget(m_statusRow);
    column->addWidget(m_details);

    column->addWidget(PlainLabel::wrapping(kExplanation, Fonts::system(11), Theme::text3(), this));

    connect(m_toggle, &QAbstractButton::toggled, m_remote, &Remote::setEnabled);
    // sync calls setText only when the field differs from the Remote. The textChanged that this
    // fires then matches, so this check stops the name from being written back.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text != m_remote->name())
            m_remote->setName(text);
    });
    connect(m_folderButton, &QAbstractButton::clicked, this, &RemoteGroup::chooseFolder);
    connect(m_remote, &Remote::changed, this, &RemoteGroup::sync);
    sync();
}

void RemoteGroup::sync()
{
    m_toggle->setCheckedQuietly(m_remote->enabled());
    // While the agent is off, the name, folder and status rows are all hidden under m_details.
    m_details->setVisible(m_remote->enabled());
    if (m_name->text() != m_remote->name())
        m_name->setText(m_remote->name());
    const QString folder = m_remote->folder();
    m_folderButton->setText(folder.isEmpty() ? QStringLiteral("选择监控文件夹") : QStringLiteral("更换"));
    // Read out alone, "更换" would not say what it changes.
    m_folderButton->setAccessibleName(folder.isEmpty() ? QString() : QStringLiteral("更换监控文件夹"));
    // Only the last part of the path is shown; for example, "/home/u/Downloads" shows "Downloads".
    const QString folderName = folder.isEmpty() ? QString() : QFileInfo(folder).fileName();
    m_folder->setFullText(folderName);
    m_folder->setToolTip(folderName.toHtmlEscaped());  // the whole name where it is cut
    m_folder->setVisible(!folder.isEmpty());
    m_status->setText(m_remote->status());
    // The status row, dot included, is hidden when the Remote has no status text.
    m_statusRow->setVisible(!m_remote->status().isEmpty());
    m_dot->setLastBeat(m_remote->lastBeat());
}

void RemoteGroup::chooseFolder()
{
    FilePicker::Ask ask;
    ask.mode = FilePicker::Mode::Folder;
    ask.title = Remote::kFolderPanelMessage;
    ask.acceptText = Remote::kFolderPanelButton;
    // A cancelled panel leaves the Remote unchanged; otherwise the first chosen path becomes the
    // watched folder.
    if (const std::optional<QStringList> folder = FilePicker::shared().choose(window(), ask))
        m_remote->setFolder(folder->constFirst());
}
