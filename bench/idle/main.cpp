// idle-bench [--seconds N] [--settle N] [--core N] [--only NAME] [--shots DIR] [--uploader PATH]
// [--installer PATH]: what the real programs cost
// while they sit idle. Each runs on its own X server (Xvfb, 1440x900) pinned to one core (without --core, the
// quickest of the bench's own cores on a reference loop; the others run the helpers): the uploader's login
// screen, its main window logged in against the stand-in with an empty list and with 20 cards (one of them
// running on a stand-in encoder that reports progress four times a second), the installer's ready screen and the
// collector window on the film site's fixture pages (served here on loopback; its web engine's processes count).
// For each window it reads the process's CPU time from /proc/PID/stat over N seconds (default 20) while shown,
// then hidden, minimised, covered and behind a screen locker, and once more with the kit's motion switched off
// (TAVO_KIT_STILL=1): the floor, measured in the same run, so a busy machine shows in both. It also samples
// the screen to count how often the backdrop changes, before and after the unseen spells.
#include "bench/idle/quiet_core.h"
#include "bench/idle/x_screen.h"
#include "qt/kit/aurora_background.h"
#include "qt/kit/frame_clock.h"
#include "uploader/collector/testing/engine_environment.h"
#include "uploader/core/history.h"
#include "uploader/core/records/pending.h"
#include "uploader/main_window/testing/sample_queue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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

namespace EngineEnvironment = tavo::test::EngineEnvironment;

namespace {

constexpr QSize kScreen(1440, 900);
constexpr double kShownTarget = 0.10;
constexpr double kRunningTarget = 0.15;
constexpr double kUnseenTarget = 0.01;
const QString kFilmHost = QStringLiteral("movie.douban.com");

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

// utime + stime of the process itself (not of its children), in seconds; -1 when it is gone.
double cpuSeconds(qint64 pid, qint64 *parent = nullptr)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    if (parent)
        *parent = fields[1].toLongLong();
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// The same for pid and every process below it that is still running.
double treeCpuSeconds(qint64 pid)
{
    QHash<qint64, QList<qint64>> children;
    QHash<qint64, double> own;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 id = entry.toLongLong(&number);
        qint64 parent = 0;
        const double seconds = number ? cpuSeconds(id, &parent) : -1;
        if (seconds < 0)
            continue;
        own.insert(id, seconds);
        children[parent].append(id);
    }
    if (!own.contains(pid))
        return -1;
    double sum = 0;
    QList<qint64> todo{pid};
    while (!todo.isEmpty()) {
        const qint64 id = todo.takeLast();
        sum += own.value(id);
        todo += children.value(id);
    }
    return sum;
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

// Why p is no longer running, with the last lines it wrote to stderr; empty while it runs.
QString endedWhy(QProcess &p)
{
    if (p.state() == QProcess::Running)
        return {};
    p.waitForFinished(1000);
    const QList<QByteArray> lines = p.readAllStandardError().trimmed().split('\n');
    const QString how = p.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                              : QStringLiteral("exited with code %1").arg(p.exitCode());
    return how + QStringLiteral("; its last words: ") +
           QString::fromUtf8(lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join(" / "));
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
    // Whether the program shows what is to be measured.
    std::function<bool()> ready = [] { return true; };
    QString readyWhat = {};  // what ready() waits for, for the message when it never comes
    double target = kShownTarget;
    // A control (AT-SPI role and name) to press once the first window is up; the window it opens is the one
    // measured, and the first is minimised so it does not count.
    QString pressRole = {}, pressName = {};
    // The processes the program starts count too (the web engine's).
    bool withHelpers = false;
    // Whether the window has the kit's backdrop, whose motion is looked for.
    bool backdrop = true;
};

struct Figures {
    double shown = -1, floor = -1;
    double hidden = -1, minimised = -1, covered = -1, locked = -1;
    double changesBefore = -1, changesAfter = -1;
    QString failure;  // why some figure is missing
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
    std::unique_ptr<QProcess> startScene(const Scene &scene, bool still, XScreen::Window *window, QString *why);
    double cpuOver(qint64 pid, bool tree);
    std::optional<QRect> locate(const Scene &scene);
    bool press(const Scene &scene, QProcess &p, XScreen::Window *window);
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
    QHash<QString, std::optional<QRect>> m_controls;
    int m_startPageLoads = 0;  // where each scene's control is, in its window
};

bool Bench::startSession()
{
    const QList<int> cores = ownCores();
    int core = m_o.core;
    if (core < 0) {
        const QList<CoreSpeed> ranked = rankCores(cores);
        core = ranked.isEmpty() ? cores.last() : ranked.first().core;
        if (ranked.size() > 1)
            std::printf("cores timed on a reference loop: quickest %d (%.0f ms), slowest %d (%.0f ms)\n",
                        ranked.first().core, ranked.first().ms, ranked.last().core, ranked.last().ms);
    }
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

    // The film site's pages on loopback; the engine's flags (inherited by the programs) send every host there.
    EngineEnvironment::prepare();
    EngineEnvironment::serveFilmSite(EngineEnvironment::site());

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
    cards.readyWhat = QStringLiteral("the stand-in encoder started");
    cards.target = kRunningTarget;
    out.append(cards);
    out.append({QStringLiteral("installer ready screen"),
                m_o.installer,
                {QStringLiteral("--dest"), m_dir.filePath(QStringLiteral("Apps"))},
                std::nullopt,
                [this] { writeUploaderHome(0, false); }});
    Scene collector{QStringLiteral("collector window, fixture page"), m_o.uploader, {}, full, [this] {
                        writeUploaderHome(0, false);
                        m_startPageLoads = EngineEnvironment::site()->count(kFilmHost, QStringLiteral("/"));
                    }};
    collector.pressRole = QStringLiteral("push button");
    collector.pressName = QStringLiteral("豆瓣采集");
    collector.ready = [this] {
        return EngineEnvironment::site()->count(kFilmHost, QStringLiteral("/")) > m_startPageLoads;
    };
    collector.readyWhat = QStringLiteral("the film site's start page asked for");
    collector.withHelpers = true;
    collector.backdrop = false;
    out.append(collector);
    return out;
}

// Where the scene's control stands in its window, read over AT-SPI in a run of its own, so the measured runs pay
// for no accessibility bridge.
std::optional<QRect> Bench::locate(const Scene &scene)
{
    QProcessEnvironment env = appEnv(false);
    std::unique_ptr<QProcess> bridge = launch(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                                              {QStringLiteral("--launch-immediately")}, env, m_helperCores);
    sleepMs(1000);
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
    scene.prepare();
    std::unique_ptr<QProcess> app = launch(scene.program, scene.args, env, m_helperCores);
    std::optional<QRect> found;
    XScreen::Window window = 0;
    QElapsedTimer t;
    t.start();
    while (app && !window && t.elapsed() < 30000 && app->state() == QProcess::Running) {
        sleepMs(100);
        window = m_screen->windowOf(pid_t(app->processId()));
    }
    if (window) {
        if (scene.place)
            m_screen->place(window, *scene.place);
        std::unique_ptr<QProcess> finder =
            launch(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(TAVO_FIND_CONTROL_PATH), QFileInfo(scene.program).fileName(), scene.pressRole,
                    scene.pressName},
                   env, m_helperCores);
        const QList<QByteArray> box = finder && finder->waitForFinished(70000)
                                          ? finder->readAllStandardOutput().trimmed().split(' ')
                                          : QList<QByteArray>{};
        if (box.size() == 4)
            found = QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt())
                        .translated(-m_screen->geometry(window).topLeft());
        if (box.size() != 4 && finder)
            std::fprintf(stderr, "idle-bench: AT-SPI: %s\n", finder->readAllStandardError().constData());
        end(finder);
    } else if (app) {
        const QString ended = endedWhy(*app);
        std::fprintf(stderr, "idle-bench: AT-SPI run: %s\n",
                     qPrintable(ended.isEmpty() ? QStringLiteral("no window within 30 s") : ended));
    }
    end(app);
    end(bridge);
    return found;
}

// Presses the scene's control (found by locate()) until the window it opens comes up; window is then that one,
// and the first one is minimised.
bool Bench::press(const Scene &scene, QProcess &p, XScreen::Window *window)
{
    const std::optional<QRect> control = m_controls.value(scene.name);
    if (!control)
        return false;
    // Pressed again every two seconds: the first press may come before the window takes input.
    QElapsedTimer t;
    t.start();
    qint64 pressed = -2000;
    while (t.elapsed() < 30000 && p.state() == QProcess::Running) {
        if (t.elapsed() - pressed >= 2000) {
            m_screen->click(*window, control->center());
            pressed = t.elapsed();
        }
        sleepMs(100);
        if (const XScreen::Window opened = m_screen->windowOf(pid_t(p.processId()), *window)) {
            m_screen->minimise(*window);
            *window = opened;
            return true;
        }
    }
    return false;
}

std::unique_ptr<QProcess> Bench::startScene(const Scene &scene, bool still, XScreen::Window *window, QString *why)
{
    // Found in a run of its own before: the program runs once at a time.
    if (!scene.pressName.isEmpty() && !m_controls.contains(scene.name))
        m_controls.insert(scene.name, locate(scene));
    scene.prepare();
    std::unique_ptr<QProcess> p = launch(scene.program, scene.args, appEnv(still), m_appCore);
    if (!p) {
        *why = QStringLiteral("cannot start ") + scene.program;
        return nullptr;
    }
    QElapsedTimer t;
    t.start();
    *window = 0;
    while (!*window && t.elapsed() < 30000 && p->state() == QProcess::Running) {
        sleepMs(100);
        *window = m_screen->windowOf(pid_t(p->processId()));
    }
    if (*window && scene.place)
        m_screen->place(*window, *scene.place);
    if (*window && !scene.pressName.isEmpty() && !press(scene, *p, window))
        *why = m_controls.value(scene.name) ? QStringLiteral("pressing 「%1」 opened no window").arg(scene.pressName)
                                            : QStringLiteral("no 「%1」 found over AT-SPI").arg(scene.pressName);
    bool ready = false;
    while (*window && why->isEmpty() && t.elapsed() < 60000 && p->state() == QProcess::Running) {
        if ((ready = scene.ready()))
            break;
        sleepMs(100);
    }
    if (!ready) {
        const QString ended = endedWhy(*p);
        if (!ended.isEmpty())
            *why = ended;
        else if (why->isEmpty())
            *why = !*window ? QStringLiteral("no window within 30 s")
                            : QStringLiteral("not ready within 60 s: ") + scene.readyWhat;
        end(p);
        return nullptr;
    }
    if (!scene.pressName.isEmpty() && scene.place)
        m_screen->place(*window, *scene.place);
    sleepMs(m_o.settle * 1000);
    if (const QString ended = endedWhy(*p); !ended.isEmpty()) {
        *why = ended;
        return nullptr;
    }
    p->readAllStandardError();
    return p;
}

double Bench::cpuOver(qint64 pid, bool tree)
{
    const auto read = [pid, tree] { return tree ? treeCpuSeconds(pid) : cpuSeconds(pid); };
    const double before = read();
    QElapsedTimer wall;
    wall.start();
    sleepMs(m_o.seconds * 1000);
    const double after = read();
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
    QString why;
    std::unique_ptr<QProcess> app = startScene(scene, false, &window, &why);
    if (!app) {
        f.failure = QStringLiteral("did not come up: ") + why;
        return f;
    }
    const qint64 pid = app->processId();
    const QRect g = m_screen->geometry(window);
    // A column down the window's left edge, where only the backdrop shows. A small patch there can sit for
    // seconds where the drift changes no pixel, and then sees only the sweep pass; down the whole edge every
    // drift frame changes something.
    const QRect patch(g.x() + 2, g.y() + 2, 4, g.height() - 4);
    f.shown = cpuOver(pid, scene.withHelpers);
    f.changesBefore = changesPerSecond(patch);
    QString slug = scene.name;
    slug.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    shoot(slug, window);

    // Each spell unseen, then seen again for a second; a program that ends on the way is said so.
    struct Spell {
        const char *name;
        double *figure;
        std::function<void()> begin, finish;
    };
    const Spell spells[] = {
        {"hidden", &f.hidden, [&] { m_screen->hide(window); }, [&] { m_screen->show(window); }},
        {"minimised", &f.minimised, [&] { m_screen->minimise(window); }, [&] { m_screen->restore(window); }},
        {"covered", &f.covered, [&] { m_screen->cover(g); }, [&] { m_screen->uncover(); }},
        {"locked", &f.locked, [&] { m_screen->lock(); }, [&] { m_screen->uncover(); }},
    };
    for (const Spell &spell : spells) {
        spell.begin();
        *spell.figure = cpuOver(pid, scene.withHelpers);
        spell.finish();
        sleepMs(1000);
        if (const QString ended = endedWhy(*app); !ended.isEmpty()) {
            *spell.figure = -1;
            f.failure = QStringLiteral("ended while %1: %2").arg(QLatin1String(spell.name), ended);
            return f;
        }
    }
    f.changesAfter = changesPerSecond(patch);
    shoot(slug + QStringLiteral("-after"), window);
    end(app);

    std::unique_ptr<QProcess> still = startScene(scene, true, &window, &why);
    if (still) {
        f.floor = cpuOver(still->processId(), scene.withHelpers);
        end(still);
    } else {
        f.failure = QStringLiteral("its still run did not come up: ") + why;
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
    std::printf(
        "motion: kit clock %d frames/s (title glint, fast borders, loops at most), backdrop drift %.1f frames/s "
        "(every clock frame while the pointer moves), light sweep %d frames/s, borders and logo ring as fast "
        "as 5 degrees a frame needs on the sweep's frames; floor = same window, TAVO_KIT_STILL=1\n",
        FrameClock::kFramesPerSecond, AuroraBackground::kFieldFramesPerSecond, AuroraBackground::kLightFramesPerSecond);
    bool allOk = true;
    for (const Scene &scene : scenes()) {
        if (!m_o.only.isEmpty() && !scene.name.contains(m_o.only))
            continue;
        const Figures f = measure(scene);
        const bool shownOk = f.shown >= 0 && f.shown <= scene.target;
        const double unseen = std::max({f.hidden, f.minimised, f.covered, f.locked});
        const bool unseenOk = std::min({f.hidden, f.minimised, f.covered, f.locked}) >= 0 && unseen <= kUnseenTarget;
        // Seen again, the backdrop moves as often as before.
        const bool moving = !scene.backdrop || (f.changesBefore > 0 && f.changesAfter >= 0.5 * f.changesBefore);
        allOk = allOk && shownOk && unseenOk && moving && f.failure.isEmpty();
        std::printf("%-34s shown %s (floor %s, %s x floor; target <= %.2f) %s\n", qPrintable(scene.name),
                    qPrintable(core(f.shown)), qPrintable(core(f.floor)),
                    f.floor > 0 ? qPrintable(QString::number(f.shown / f.floor, 'f', 1)) : "n/a", scene.target,
                    shownOk ? "OK" : "MISSED");
        std::printf("%-34s hidden %s, minimised %s, covered %s, locked %s (target <= %.2f) %s\n", "",
                    qPrintable(core(f.hidden)), qPrintable(core(f.minimised)), qPrintable(core(f.covered)),
                    qPrintable(core(f.locked)), kUnseenTarget, unseenOk ? "OK" : "MISSED");
        if (scene.backdrop)
            std::printf("%-34s backdrop seen changing %.1f times/s before, %.1f after the unseen spells %s\n", "",
                        f.changesBefore, f.changesAfter, moving ? "OK" : "MISSED");
        else
            std::printf("%-34s no backdrop: its page and controls stand still\n", "");
        if (!f.failure.isEmpty())
            std::printf("%-34s FAILED: %s\n", "", qPrintable(f.failure));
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
