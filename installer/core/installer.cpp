/*
 * Builds the installer's model from the command line and its own bundle, and runs one installation
 * at a time on a detached worker thread. start copies settings() into the thread. The worker
 * reports step, progress and detail through PostingSink, which queues each call onto the main
 * thread and drops it if the Installer no longer exists. A shared RunStop lets abandon ask the
 * worker to stop and wait for it. The setters emit only on a real change, and progress only rises.
 */
#include "installer/core/installer.h"

#include "installer/core/desktop_entry.h"
#include "installer/core/install_error.h"
#include "installer/core/install_run.h"
#include "installer/core/install_sink.h"
#include "installer/core/property_list.h"
#include "installer/core/run_stop.h"
#include "qt/base/json_fields.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

#include <thread>

namespace {

// Longer than taking away a staged copy or finishing a replacement takes; a run stuck past it is left.
constexpr std::chrono::seconds kAbandonWait{10};

// Hands each report of the worker thread to the installer on the main thread.
class PostingSink : public InstallSink
{
public:
    explicit PostingSink(Installer *installer) : m_installer(installer) {}
    void setStep(Step step) override
    {
        post([step](Installer *i) { i->setStep(step); });
    }
    void raiseProgress(double value) override
    {
        post([value](Installer *i) { i->raiseProgress(value); });
    }
    void setDetail(const QString &detail) override
    {
        post([detail](Installer *i) { i->setDetail(detail); });
    }
    template <typename F> void post(F f)
    {
        QPointer<Installer> target = m_installer;
        // The application object is the context and the connection is queued, so the lambda runs
        // later on the main thread's event loop. The QPointer is checked there, so reports that
        // arrive after the Installer is destroyed are dropped.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, f] {
                if (target)
                    f(target.data());
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<Installer> m_installer;
};

}  // namespace

// Numbers: a double goes through JsonFields::wholePart, with 0 when that yields nothing, and zero
// or negative values become 0. Strings: "+42" gives 42, while "-5", "4 2", "+" and a value too
// large for toLongLong all give 0.
qint64 declaredPayloadBytes(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double) {
        const qint64 v =
            type == QMetaType::Double ? JsonFields::wholePart(value.toDouble()).value_or(0) : value.toLongLong();
        return v > 0 ? v : 0;
    }
    if (type != QMetaType::QString)
        return 0;
    const QString text = value.toString();
    // digits is the index of the first digit, which is 1 when a sign leads.
    const qsizetype digits = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() == digits)
        return 0;
    for (qsizetype i = digits; i < text.size(); ++i) {
        // Checked character by character, so text that toLongLong might tolerate, such as
        // surrounding spaces, still gives 0.
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return 0;
    }
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok && v > 0 ? v : 0;
}

Installer::Installer(QObject *parent)
    : Installer(QCoreApplication::arguments(), InstallerBundle::ofProcess(), Seams(), parent)
{}

Installer::Installer(const QStringList &arguments, const InstallerBundle &bundle, const Seams &seams, QObject *parent)
    : Installer(InstallerOptions::parse(arguments), bundle, seams, parent)
{}

// version(versionShown()) reads m_options, m_bundle and brand, so those must stay declared before
// version.
Installer::Installer(const InstallerOptions &options, const InstallerBundle &bundle, const Seams &seams,
                     QObject *parent)
    : QObject(parent), m_options(options), m_bundle(bundle), brand(Branding::fromInfo(bundle.info)),
      destDir(options.destDir), isDefaultDest(options.isDefaultDest()), autoStart(options.autoStart),
      version(versionShown()), m_seams(seams)
{}

QString Installer::payload() const
{
    if (m_options.hasPayloadOverride)
        return QFileInfo(m_options.payloadOverride).absoluteFilePath();
    const QString folder = m_bundle.payloadFolder();
    const QString zip = folder + QLatin1Char('/') + brand.payloadName + QStringLiteral(".zip");
    // A symlink named like the zip is chosen even when it dangles, which QFileInfo::exists alone
    // would miss.
    if (QFileInfo::exists(zip) || QFileInfo(zip).isSymLink())
        return zip;
    return folder + QLatin1Char('/') + brand.payloadName;
}

qint64 Installer::payloadBytes() const
{
    return declaredPayloadBytes(m_bundle.info.value(QStringLiteral("InstallerPayloadBytes")));
}

// Reads the Info.plist under the payload folder, or under the override path as given. A zip has no
// such file there, so the installer's own CFBundleShortVersionString is used instead, and if that
// is missing the result is empty.
QString Installer::versionShown() const
{
    const QString base = m_options.hasPayloadOverride ? m_options.payloadOverride
                                                      : m_bundle.payloadFolder() + QLatin1Char('/') + brand.payloadName;
    const auto info = PropertyList::readFile(base + QStringLiteral("/Contents/Info.plist"));
    const QString key = QStringLiteral("CFBundleShortVersionString");
    if (info && info->value(key).typeId() == QMetaType::QString)
        return info->value(key).toString();
    if (m_bundle.info.value(key).typeId() == QMetaType::QString)
        return m_bundle.info.value(key).toString();
    return {};
}

InstallSettings Installer::settings() const
{
    InstallSettings s;
    s.brand = brand;
    s.destDir = destDir;
    s.isDefaultDest = isDefaultDest;
    s.payload = payload();
    s.payloadBytes = payloadBytes();
    s.publicKey = m_bundle.info.value(QStringLiteral("InstallerSealPublicKey")).toString();
    s.pkexec = m_seams.pkexec;
    s.pauseScale = m_seams.pauseScale;
    // Looked up only when no folder was set: the lookup makes the system's folder.
    s.desktopFolder = m_seams.desktopFolder ? *m_seams.desktopFolder : DesktopEntry::folderFor(isDefaultDest);
    return s;
}

void Installer::start()
{
    // Only Ready or Failed can start a run; calls while installing or after Done do nothing.
    if (m_phase.kind != Phase::Kind::Ready && m_phase.kind != Phase::Kind::Failed)
        return;
    setPhase(Phase::installing());
    m_progress = 0;
    emit progressChanged();
    setStep(Step::Check);
    auto sink = std::make_shared<PostingSink>(this);
    m_stop = std::make_shared<RunStop>();
    // The settings are computed here on the main thread and moved into the worker, which shares
    // only the sink and the stop token with it.
    std::thread([s = settings(), sink, stop = m_stop] {
        Phase end = Phase::done();
        try {
            InstallRun(s, *sink, stop.get()).run();
        } catch (const std::exception &e) {
            end = Phase::failed(zhError(e));
        }
        // The worker releases the stop before posting its end, so abandon's wait ends when the
        // work ends, without needing the event loop.
        stop->release();
        // The final phase goes through the same queue, so it lands after every earlier report.
        sink->post([end](Installer *i) { i->setPhase(end); });
    }).detach();
}

void Installer::abandon()
{
    // No run has ever started, so there is nothing to stop.
    if (!m_stop)
        return;
    m_stop->request();
    // The wait is capped by kAbandonWait, and its outcome is not used.
    m_stop->waitReleased(kAbandonWait);
}

void Installer::openApp()
{
    const QString program = DesktopEntry::mainProgram(QFileInfo(target()).absoluteFilePath());
    // An empty program, meaning none was found, starts nothing.
    if (!program.isEmpty())
        QProcess::startDetached(program, {}, QDir::homePath());
}

void Installer::setPhase(const Phase &phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

void Installer::setStep(Step step)
{
    if (m_step == step)
        return;
    m_step = step;
    emit stepChanged();
}

void Installer::raiseProgress(double value)
{
    // Values at or below the current one are ignored, so progress never goes back; 1.3 is stored
    // as 1.0, and after that every call is ignored. Only start resets it to 0.
    if (value <= m_progress)
        return;
    m_progress = std::min(1.0, value);
    emit progressChanged();
}

void Installer::setDetail(const QString &detail)
{
    if (m_detail == detail)
        return;
    m_detail = detail;
    emit detailChanged();
}
