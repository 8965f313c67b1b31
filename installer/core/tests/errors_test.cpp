/*
 * Tests for turning installer errors into the Chinese text shown to the user and for mapping a
 * failed file operation's errno to a SystemError. zhError passes an InstallError's own message
 * through unchanged and wraps any other exception, or a system code with no known text, in a
 * generic line holding the description and the code. SystemError::fileError picks a domain and
 * code from errno and from whether the file was being read, and its codes are the ones the
 * systemErrors rows give texts for, so the two tables move together.
 */
#include "installer/core/install_error.h"

#include <QTest>

#include <cerrno>

// Lets the Domain enum be a column type in the data rows.
Q_DECLARE_METATYPE(SystemError::Domain)

class ErrorsTest : public QObject
{
    Q_OBJECT

private slots:
    void ownMessages();
    void systemErrors_data();
    void systemErrors();
    void fileErrors_data();
    void fileErrors();
};

void ErrorsTest::ownMessages()
{
    // An empty InstallError message stays empty rather than being replaced by a generic text.
    QCOMPARE(zhError(InstallError(QString())), QString());
    QCOMPARE(zhError(InstallError(QStringLiteral("复制失败："))), QStringLiteral("复制失败："));
    // A plain std::runtime_error carries no code, so the generic line shows its what() text with
    // code 0.
    QCOMPARE(zhError(std::runtime_error("boom")), QStringLiteral("安装时出错：boom（错误码 0）"));
}

void ErrorsTest::systemErrors_data()
{
    QTest::addColumn<SystemError::Domain>("domain");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    using D = SystemError::Domain;
    const QString missing = QStringLiteral("找不到要安装的文件，请重新下载安装器");
    const QString longPerm =
        QStringLiteral("没有权限写入这个位置，请用管理员账号安装，或把安装器放到「应用程序」以外再试");
    const QString shortPerm = QStringLiteral("没有权限写入这个位置，请用管理员账号安装");
    const QString space = QStringLiteral("磁盘空间不足，请清理出一些空间后重试");
    const QString readOnly = QStringLiteral("目标位置是只读的，无法安装");
    // Cocoa codes 4 and 260 share the missing-file text, and 257 and 513 the long permission text.
    QTest::newRow("cocoa 4") << D::Cocoa << 4 << missing;
    QTest::newRow("cocoa 260") << D::Cocoa << 260 << missing;
    QTest::newRow("cocoa 257") << D::Cocoa << 257 << longPerm;
    QTest::newRow("cocoa 513") << D::Cocoa << 513 << longPerm;
    QTest::newRow("cocoa 640") << D::Cocoa << 640 << space;
    QTest::newRow("cocoa 642") << D::Cocoa << 642 << readOnly;
    QTest::newRow("cocoa 516") << D::Cocoa << 516 << QStringLiteral("安装时出错：desc（错误码 516）");
    // On Linux the POSIX codes 1, 13, 28 and 30 are EPERM, EACCES, ENOSPC and EROFS, each with its
    // own known text.
    QTest::newRow("posix 1") << D::Posix << 1 << shortPerm;
    QTest::newRow("posix 13") << D::Posix << 13 << shortPerm;
    QTest::newRow("posix 28") << D::Posix << 28 << space;
    QTest::newRow("posix 30") << D::Posix << 30 << readOnly;
    // ENOENT in the POSIX domain has no special text; only the Cocoa codes 4 and 260 give the
    // missing-file text.
    QTest::newRow("posix 2 is not the missing text") << D::Posix << 2 << QStringLiteral("安装时出错：desc（错误码 2）");
    // Codes are matched within their own domain, so a Cocoa code number under Posix or Other falls
    // to the generic line.
    QTest::newRow("posix code of a cocoa row") << D::Posix << 4 << QStringLiteral("安装时出错：desc（错误码 4）");
    QTest::newRow("other domain") << D::Other << 13 << QStringLiteral("安装时出错：desc（错误码 13）");
}

void ErrorsTest::systemErrors()
{
    QFETCH(SystemError::Domain, domain);
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(zhError(SystemError(domain, code, QStringLiteral("desc"))), text);
}

void ErrorsTest::fileErrors_data()
{
    QTest::addColumn<int>("err");
    QTest::addColumn<bool>("reading");
    QTest::addColumn<SystemError::Domain>("domain");
    QTest::addColumn<int>("code");
    using D = SystemError::Domain;
    QTest::newRow("missing") << ENOENT << false << D::Cocoa << 4;
    QTest::newRow("missing to read") << ENOENT << true << D::Cocoa << 260;
    QTest::newRow("refused") << EACCES << false << D::Cocoa << 513;
    QTest::newRow("not permitted to read") << EPERM << true << D::Cocoa << 257;
    QTest::newRow("full") << ENOSPC << false << D::Cocoa << 640;
    QTest::newRow("read-only") << EROFS << false << D::Cocoa << 642;
    QTest::newRow("exists") << EEXIST << false << D::Cocoa << 516;
    // An errno without a mapping, here EIO, stays in the Posix domain with the errno itself as its
    // code.
    QTest::newRow("other errno") << EIO << false << D::Posix << EIO;
}

void ErrorsTest::fileErrors()
{
    QFETCH(int, err);
    QFETCH(bool, reading);
    QFETCH(SystemError::Domain, domain);
    QFETCH(int, code);
    const SystemError e = SystemError::fileError(err, QStringLiteral("/opt/x"), reading);
    QCOMPARE(e.domain(), domain);
    QCOMPARE(e.code(), code);
    // The description always starts with the path and a colon, which the generic line then shows.
    QVERIFY(e.description().startsWith(QStringLiteral("/opt/x: ")));
}

QTEST_GUILESS_MAIN(ErrorsTest)
#include "errors_test.moc"
