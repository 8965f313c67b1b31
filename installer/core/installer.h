#pragma once

#include "installer/core/branding.h"
#include "installer/core/install_settings.h"
#include "installer/core/install_state.h"
#include "installer/core/installer_bundle.h"
#include "installer/core/installer_options.h"

#include <QObject>

#include <memory>

class RunStop;

// The installer's one model: what it installs and where (fixed at creation), and the state of the
// installation the screens show. Lives on the main thread; the run itself works on a worker thread
// and hands every change back here.
class Installer : public QObject
{
    Q_OBJECT

    // Declared first: the fixed members below are computed from them.
public:
    // Test seams; the application uses the defaults.
    struct Seams {
        QString pkexec = QStringLiteral("/usr/bin/pkexec");
        double pauseScale = 1;
        std::optional<QString> desktopFolder;  // default: DesktopEntry::folderFor
    };

    // From the process's arguments and bundle.
    explicit Installer(QObject *parent = nullptr);
    Installer(const QStringList &arguments, const InstallerBundle &bundle, const Seams &seams,
              QObject *parent = nullptr);

    Phase phase() const { return m_phase; }
    Step step() const { return m_step; }
    double progress() const { return m_progress; }
    QString detail() const { return m_detail; }

private:
    InstallerOptions m_options;
    InstallerBundle m_bundle;

public:
    const Branding brand;
    const QString destDir;
    const bool isDefaultDest;
    const bool autoStart;
    const QString version;

    // Looked up anew at every use.
    QString payload() const;
    qint64 payloadBytes() const;
    QString target() const { return destDir + QLatin1Char('/') + brand.payloadName; }

    // Starts an installation when none has run or the last one failed.
    void start();
    // The window has closed: stops a run in progress and waits, a few seconds at most, while it takes away
    // the copy it was putting together. The old copy stays as it was, unless the new one has already
    // taken its place; then the run ends as it would have.
    void abandon();
    // Starts the installed application's main program, detached; reports nothing.
    void openApp();

    // Published state, written by the run (and by screenshots).
    void setPhase(const Phase &phase);
    void setStep(Step step);
    void raiseProgress(double value);
    void setDetail(const QString &detail);

signals:
    void phaseChanged();
    void stepChanged();
    void progressChanged();
    void detailChanged();

private:
    Installer(const InstallerOptions &options, const InstallerBundle &bundle, const Seams &seams, QObject *parent);
    InstallSettings settings() const;
    QString versionShown() const;

    Phase m_phase;
    Step m_step = Step::Check;
    double m_progress = 0;
    QString m_detail;
    Seams m_seams;
    std::shared_ptr<RunStop> m_stop;
};

// The declared unpacked size: a positive number, or a string of a positive decimal 64-bit integer.
qint64 declaredPayloadBytes(const QVariant &value);
