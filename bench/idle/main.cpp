// idle-bench [--seconds N] [--settle N] [--core N] [--only NAME] [--shots DIR] [--uploader PATH]
// [--installer PATH]: what the real programs cost
// while they sit idle. Each runs on its own X server (Xvfb, 1440x900) pinned to one core: the uploader's login
// screen, its main window logged in against the stand-in with an empty list and with 20 cards (one of them
// running on a stand-in encoder that reports progress four times a second), and the installer's ready screen.
// For each window it reads the process's CPU time from /proc/PID/stat over N seconds (default 20) while shown,
// then hidden, minimised, covered and behind a screen locker, and once more with the kit's motion switched off
// (TAVO_KIT_STILL=1): the floor, measured in the same run, so a busy machine shows in both. It also samples
// the screen to count how often the backdrop changes, before and after the unseen spells.
#include "bench/idle/x_screen.h"
#include "qt/kit/aurora_background.h"
#include "qt/kit/frame_clock.h"
#include "uploader/core/history.h"
#include "uploader/core/records/pending.h"
#include "uploader/main_window/testing/sample_queue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <cstdio>
#include <functional>
#include <optional>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr QSize kScreen(1440, 900);
constexpr double kShownTarget = 0.10;
constexpr double kRunningTarget = 0.15;
constexpr double kUnseenTarget = 0.01;

struct Options {
    int seconds = 20;
    int settle = 5;
    int core = -1;
    QString only;
    QString shots;
    // Other builds of the programs, to compare against.
    QString uploader = QStringLiteral(TAVO_UPLOADER_PATH);
    QString installer = QStringLiteral(TAVO_INSTALLER_PATH);
};

// utime + stime of the process itself (not of its children), in seconds.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

void sleepMs(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(std::min<qint64>(20, std::max<qint64>(1, ms - t.elapsed())));
    }
}

cpu_set_t setOf(const QList<int> &cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cores)
        CPU_SET(c, &set);
    return set;
}

QList<int> ownCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof(set), &set);
    QList<int> out;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set))
            out.append(c);
    return out;
}

// A child on the given cores, its output kept.
std::unique_ptr<QProcess> launch(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                                 const QList<int> &cores)
{
    auto p = std::make_unique<QProcess>();
    p->setProgram(program);
    p->setArguments(args);
    p->setProcessEnvironment(env);
    const cpu_set_t set = setOf(cores);
    p->setChildProcessModifier([set] {
        sched_setaffinity(0, sizeof(set), &set);
        // Stopped with the bench, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    p->start();
    if (!p->waitForStarted(10000)) {
        std::fprintf(stderr, "idle-bench: cannot start %s\n", qPrintable(program));
        return nullptr;
    }
    return p;
}

void end(std::unique_ptr<QProcess> &p)
{
    if (!p)
        return;
    p->terminate();
    if (!p->waitForFinished(5000)) {
        p->kill();
        p->waitForFinished(2000);
    }
    p.reset();
}

// One line of output from p that starts with prefix, within ms.
QByteArray readLine(QProcess &p, const QByteArray &prefix, int ms)
{
    QElapsedTimer t;
    t.start();
    QByteArray seen;
    while (t.elapsed() < ms) {
        p.waitForReadyRead(100);
        seen += p.readAllStandardOutput();
        for (const QByteArray &line : seen.split('\n'))
            if (line.startsWith(prefix))
                return line.mid(prefix.size()).trimmed();
    }
    return {};
}

struct Scene {
    QString name;
    QString program;
    QStringList args;
    std::optional<QRect> place;     // where a window manager would put the window
    std::function<void()> prepare;  // lays out the program's files before it starts
    std::function<bool()> ready = [] { return true; };
    double target = kShownTarget;
};

struct Figures {
    double shown = -1, floor = -1;
    double hidden = -1, minimised = -1, covered = -1, locked = -1;
    double changesBefore = -1, changesAfter = -1;
};

class Bench
{
public:
    explicit Bench(Options o) : m_o(std::move(o)) {}
    int run();

private:
    bool startSession();
    QProcessEnvironment appEnv(bool still) const;
    QList<Scene> scenes();
    Figures measure(const Scene &scene);
    std::unique_ptr<QProcess> startScene(const Scene &scene, bool still, XScreen::Window *window);
    double cpuOver(qint64 pid);
    double changesPerSecond(const QRect &patch);
    void shoot(const QString &name, XScreen::Window window);
    void writeUploaderHome(int history, bool running);

    Options m_o;
    QTemporaryDir m_dir;
    QList<int> m_appCore;
    QList<int> m_helperCores;
    std::unique_ptr<QProcess> m_xvfb, m_bus, m_server;
    std::unique_ptr<XScreen> m_screen;
    QByteArray m_display, m_busAddress;
    QString m_api, m_session;
};

bool Bench::startSession()
{
    const QList<int> cores = ownCores();
    const int core = m_o.core >= 0 ? m_o.core : cores.last();
    m_appCore = {core};
    for (int c : cores)
        if (c != core)
            m_helperCores.append(c);
    if (m_helperCores.isEmpty())
        m_helperCores = m_appCore;
    const QProcessEnvironment base = QProcessEnvironment::systemEnvironment();

    m_xvfb = launch(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("%1x%2x24").arg(kScreen.width()).arg(kScreen.height())},
                    base, m_helperCores);
    if (!m_xvfb)
        return false;
    QElapsedTimer t;
    t.start();
    while (m_display.isEmpty() && t.elapsed() < 15000) {
        m_xvfb->waitForReadyRead(100);
        const QByteArray out = m_xvfb->readAllStandardOutput().trimmed();
        if (!out.isEmpty())
            m_display = ":" + out;
    }
    m_screen = std::make_unique<XScreen>(m_display);
    if (!m_screen->ok()) {
        std::fprintf(stderr, "idle-bench: Xvfb did not start\n");
        return false;
    }

    m_bus = launch(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")}, base,
                   m_helperCores);
    if (m_bus)
        m_busAddress = readLine(*m_bus, "unix:", 5000).prepend("unix:");

    // The stand-in server with one account; its session token is this run's own.
    m_session = QUuid::createUuid().toString(QUuid::Id128);
    QFile config(m_dir.filePath(QStringLiteral("devserver.json")));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write(
        QStringLiteral(R"({"accounts": [{"name": "bench", "session": "%1", "password": "%2",
 "permissions": ["video.upload", "video.media", "meta.manage"]}], "storage_dir": "%3", "verify": false})")
            .arg(m_session, QUuid::createUuid().toString(QUuid::Id128), m_dir.filePath(QStringLiteral("storage")))
            .toUtf8());
    config.close();
    m_server = launch(QStringLiteral(TAVO_DEVSERVER_PATH), {QStringLiteral("-config"), config.fileName()}, base,
                      m_helperCores);
    if (!m_server)
        return false;
    m_api = QString::fromUtf8(readLine(*m_server, "api ", 10000));
    if (m_api.isEmpty()) {
        std::fprintf(stderr, "idle-bench: the stand-in did not start\n");
        return false;
    }
    return true;
}

QProcessEnvironment Bench::appEnv(bool still) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = m_dir.filePath(QStringLiteral("home"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromUtf8(m_display));
    if (!m_busAddress.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(m_busAddress));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("TAVO_ENCODER"), QStringLiteral(FAKE_ENCODER_PATH));
    env.insert(QStringLiteral("TAVO_FAKE_DIR"), m_dir.filePath(QStringLiteral("encoder")));
    env.remove(QStringLiteral("QT_ACCESSIBILITY"));
    env.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    if (still)
        env.insert(QStringLiteral("TAVO_KIT_STILL"), QStringLiteral("1"));
    else
        env.remove(QStringLiteral("TAVO_KIT_STILL"));
    return env;
}

void Bench::writeUploaderHome(int history, bool running)
{
    const QString home = m_dir.filePath(QStringLiteral("home"));
    for (const char *sub : {"/config/VelmoraTavo", "/data", "/cache", "/run"})
        QDir().mkpath(home + QLatin1String(sub));
    QFile::setPermissions(home + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile conf(home + QStringLiteral("/config/VelmoraTavo/TavoUploader.conf"));
    if (conf.open(QIODevice::WriteOnly))
        conf.write(QStringLiteral("[General]\nserver=%1\nusername=bench\n").arg(m_api).toUtf8());
    // A saved login: the token file of an earlier version, which the keychain reads when its store has none.
    const QString tokens = home + QStringLiteral("/Library/Application Support/Velmora Tavo");
    QDir().mkpath(tokens);
    QFile token(tokens + QStringLiteral("/session.token"));
    if (token.open(QIODevice::WriteOnly))
        token.write(m_session.toUtf8());

    // The records are written by the uploader's own code, into the folders the program will read.
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toUtf8());
    History::save(tavo::test::sampleHistory(history, QDateTime::currentDateTimeUtc()));
    QList<PendingRecord> pending;
    const QString encoder = m_dir.filePath(QStringLiteral("encoder"));
    QDir(encoder).removeRecursively();
    QDir().mkpath(encoder);
    if (running) {
        const QString clip = m_dir.filePath(QStringLiteral("running.mp4"));
        QFile(clip).open(QIODevice::WriteOnly);
        PendingRecord record;
        record.id = QUuid::createUuid();
        record.url = QUrl::fromLocalFile(clip).toString();
        record.title = QStringLiteral("正在转码的影片");
        pending.append(record);
        // The stand-in encoder: transcode progress four times a second, for longer than the bench runs.
        QFile script(encoder + QStringLiteral("/running.mp4.script"));
        if (script.open(QIODevice::WriteOnly)) {
            script.write("out {\"event\":\"stage\",\"stage\":\"transcode\"}\n");
            for (int i = 0; i < 4 * 3600; ++i)
                script.write(
                    QStringLiteral("out {\"event\":\"progress\",\"stage\":\"transcode\",\"p\":%1}\nsleep 250\n")
                        .arg(0.05 + 0.9 * i / (4 * 3600.0), 0, 'f', 5)
                        .toUtf8());
        }
    }
    Pending::save(pending);
}

QList<Scene> Bench::scenes()
{
    const QRect full(QPoint(0, 0), kScreen);
    QList<Scene> out;
    out.append({QStringLiteral("uploader login screen"), m_o.uploader, {}, full, [this] {
                    writeUploaderHome(0, false);
                    QFile::remove(m_dir.filePath(QStringLiteral("home/Library/Application Support/Velmora Tavo/"
                                                                "session.token")));
                }});
    out.append(
        {QStringLiteral("main window, empty list"), m_o.uploader, {}, full, [this] { writeUploaderHome(0, false); }});
    Scene cards{QStringLiteral("main window, 20 cards, 1 running"), m_o.uploader, {}, full, [this] {
                    writeUploaderHome(19, true);
                }};
    cards.ready = [this] { return QFile::exists(m_dir.filePath(QStringLiteral("encoder/started.log"))); };
    cards.target = kRunningTarget;
    out.append(cards);
    out.append({QStringLiteral("installer ready screen"),
                m_o.installer,
                {QStringLiteral("--dest"), m_dir.filePath(QStringLiteral("Apps"))},
                std::nullopt,
                [this] { writeUploaderHome(0, false); }});
    return out;
}

std::unique_ptr<QProcess> Bench::startScene(const Scene &scene, bool still, XScreen::Window *window)
{
    scene.prepare();
    std::unique_ptr<QProcess> p = launch(scene.program, scene.args, appEnv(still), m_appCore);
    if (!p)
        return nullptr;
    QElapsedTimer t;
    t.start();
    *window = 0;
    while (t.elapsed() < 30000 && p->state() == QProcess::Running) {
        *window = m_screen->windowOf(pid_t(p->processId()));
        if (*window && scene.ready())
            break;
        sleepMs(100);
    }
    if (!*window) {
        std::fprintf(stderr, "idle-bench: %s showed no window\n%s\n", qPrintable(scene.name),
                     p->readAllStandardError().constData());
        end(p);
        return nullptr;
    }
    if (scene.place)
        m_screen->place(*window, *scene.place);
    sleepMs(m_o.settle * 1000);
    p->readAllStandardError();
    return p;
}

double Bench::cpuOver(qint64 pid)
{
    const double before = cpuSeconds(pid);
    QElapsedTimer wall;
    wall.start();
    sleepMs(m_o.seconds * 1000);
    const double after = cpuSeconds(pid);
    if (before < 0 || after < 0)
        return -1;
    return (after - before) / (wall.nsecsElapsed() / 1e9);
}

double Bench::changesPerSecond(const QRect &patch)
{
    // Sampled well above the frame clock's rate; a changed patch is a new frame shown there.
    QElapsedTimer t;
    t.start();
    QImage last = m_screen->grab(patch);
    int changes = 0;
    while (t.elapsed() < 2000) {
        QThread::msleep(5);
        const QImage now = m_screen->grab(patch);
        if (now != last)
            ++changes;
        last = now;
    }
    return changes / (t.nsecsElapsed() / 1e9);
}

void Bench::shoot(const QString &name, XScreen::Window window)
{
    if (m_o.shots.isEmpty())
        return;
    QDir().mkpath(m_o.shots);
    const QRect g = m_screen->geometry(window);
    m_screen->grab(g).save(QDir(m_o.shots).filePath(name + QStringLiteral(".png")));
    // A motion strip: four moments a quarter of a second apart, at half size.
    QImage strip(g.width() / 2, 4 * (g.height() / 2), QImage::Format_RGB32);
    QPainter p(&strip);
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            sleepMs(250);
        p.drawImage(QRect(0, i * (g.height() / 2), g.width() / 2, g.height() / 2), m_screen->grab(g));
    }
    p.end();
    strip.save(QDir(m_o.shots).filePath(name + QStringLiteral("-motion.png")));
}

Figures Bench::measure(const Scene &scene)
{
    Figures f;
    XScreen::Window window = 0;
    std::unique_ptr<QProcess> app = startScene(scene, false, &window);
    if (!app)
        return f;
    const qint64 pid = app->processId();
    const QRect g = m_screen->geometry(window);
    // A few pixels of the window's edge, where only the backdrop shows.
    const QRect patch(g.x() + 3, g.y() + g.height() / 2, 8, 8);
    f.shown = cpuOver(pid);
    f.changesBefore = changesPerSecond(patch);
    QString slug = scene.name;
    slug.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    shoot(slug, window);

    m_screen->hide(window);
    f.hidden = cpuOver(pid);
    m_screen->show(window);
    sleepMs(1000);
    m_screen->minimise(window);
    f.minimised = cpuOver(pid);
    m_screen->restore(window);
    sleepMs(1000);
    m_screen->cover(g);
    f.covered = cpuOver(pid);
    m_screen->uncover();
    sleepMs(1000);
    m_screen->lock();
    f.locked = cpuOver(pid);
    m_screen->uncover();
    sleepMs(1000);
    f.changesAfter = changesPerSecond(patch);
    end(app);

    std::unique_ptr<QProcess> still = startScene(scene, true, &window);
    if (still) {
        f.floor = cpuOver(still->processId());
        end(still);
    }
    return f;
}

QString core(double v) { return v < 0 ? QStringLiteral("  n/a") : QString::number(v, 'f', 3); }

int Bench::run()
{
    if (!m_dir.isValid() || !startSession())
        return 1;
    std::printf("idle-bench: %dx%d under Xvfb, each program pinned to core %d, %d s per figure, in shares of one "
                "core\n",
                kScreen.width(), kScreen.height(), m_appCore.first(), m_o.seconds);
    std::printf("motion: kit clock %d frames/s (title glint, fast borders, loops at most), backdrop drift %d frames/s "
                "(every clock frame while the pointer moves), light sweep %d frames/s, borders and logo ring as fast "
                "as 5 degrees a frame needs; floor = same window, TAVO_KIT_STILL=1\n",
                FrameClock::kFramesPerSecond, AuroraBackground::kFieldFramesPerSecond,
                AuroraBackground::kLightFramesPerSecond);
    bool allOk = true;
    for (const Scene &scene : scenes()) {
        if (!m_o.only.isEmpty() && !scene.name.contains(m_o.only))
            continue;
        const Figures f = measure(scene);
        const bool shownOk = f.shown >= 0 && f.shown <= scene.target;
        const double unseen = std::max({f.hidden, f.minimised, f.covered, f.locked});
        const bool unseenOk = f.hidden >= 0 && unseen <= kUnseenTarget;
        const bool moving = f.changesBefore > 0 && f.changesAfter > 0;
        allOk = allOk && shownOk && unseenOk && moving;
        std::printf("%-34s shown %s (floor %s, %s x floor; target <= %.2f) %s\n", qPrintable(scene.name),
                    qPrintable(core(f.shown)), qPrintable(core(f.floor)),
                    f.floor > 0 ? qPrintable(QString::number(f.shown / f.floor, 'f', 1)) : "n/a", scene.target,
                    shownOk ? "OK" : "MISSED");
        std::printf("%-34s hidden %s, minimised %s, covered %s, locked %s (target <= %.2f) %s\n", "",
                    qPrintable(core(f.hidden)), qPrintable(core(f.minimised)), qPrintable(core(f.covered)),
                    qPrintable(core(f.locked)), kUnseenTarget, unseenOk ? "OK" : "MISSED");
        std::printf("%-34s backdrop seen changing %.1f times/s before, %.1f after the unseen spells %s\n", "",
                    f.changesBefore, f.changesAfter, moving ? "OK" : "MISSED");
        std::fflush(stdout);
    }
    end(m_server);
    end(m_bus);
    end(m_xvfb);
    return allOk ? 0 : 3;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &k = args[i];
        const QString &v = args[i + 1];
        if (k == QLatin1String("--seconds"))
            o.seconds = std::max(1, v.toInt());
        else if (k == QLatin1String("--settle"))
            o.settle = std::max(0, v.toInt());
        else if (k == QLatin1String("--core"))
            o.core = v.toInt();
        else if (k == QLatin1String("--only"))
            o.only = v;
        else if (k == QLatin1String("--shots"))
            o.shots = v;
        else if (k == QLatin1String("--uploader"))
            o.uploader = v;
        else if (k == QLatin1String("--installer"))
            o.installer = v;
    }
    signal(SIGPIPE, SIG_IGN);
    return Bench(o).run();
}
