/*
 * Checks that the account, settings and category replies decode only when every required key is
 * present with the expected JSON type. Table-driven slots pair a reply with whether it should
 * decode. The settings rows start from one complete reply and replace or drop a single value
 * through configWith, so each row tests exactly one change. Field slots then check the decoded
 * values of valid replies.
 */
#include "uploader/core/records/category.h"
#include "uploader/core/records/local_config.h"
#include "uploader/core/records/me.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

QJsonObject parse(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }

// A complete settings reply that decodes as it is; its extra keys, such as parse_enabled and the
// first rung's "optional", are not among the values the field checks read back.
const QByteArray kFullConfig = R"({"version":"2.4.1","parse_enabled":true,
  "transcode":{"mode":"auto","crf":23,"preset":"veryfast","hls_time":6,"hevc":false,"thumbs":true,
    "renditions":[{"name":"720p","height":720,"bitrate":"2500k","optional":false},{"name":"480p","height":480,"bitrate":"1200k"}]},
  "watermark":{"enabled":true,"position":"top-right"},"has_watermark_image":false})";

// The settings reply with the value at `path` ("key" or "section/key") replaced, or removed
// when `value` is empty.
QByteArray configWith(const QString &path, const QByteArray &value)
{
    // An empty value removes the key. Otherwise the text is wrapped in brackets so that a bare
    // scalar is read as the first element of an array: "\"23\"" becomes ["23"] and inserts the
    // string "23".
    const auto put = [&](QJsonObject &object, const QString &key) {
        if (value.isEmpty())
            object.remove(key);
        else
            object.insert(key, QJsonDocument::fromJson("[" + value + "]").array().at(0));
    };
    QJsonObject root = parse(kFullConfig);
    const QStringList parts = path.split(QLatin1Char('/'));
    // A one-part path edits the root. "transcode/crf" splits into two parts, and the nested object
    // is copied out, edited and written back, since value() returns a copy rather than a reference
    // into root.
    if (parts.size() == 1) {
        put(root, parts[0]);
    } else {
        QJsonObject inner = root.value(parts[0]).toObject();
        put(inner, parts[1]);
        root.insert(parts[0], inner);
    }
    return QJsonDocument(root).toJson();
}

}  // namespace

class RecordsTest : public QObject
{
    Q_OBJECT

private slots:
    // A role may be missing or null but not a number; perms must be present and hold only text;
    // username must be text.
    void accountReplies_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("full") << QByteArray(R"({"username":"ann","role_name":"编辑","perms":["video.upload"]})")
                              << true;
        QTest::newRow("no role") << QByteArray(R"({"username":"ann","perms":[]})") << true;
        QTest::newRow("null role") << QByteArray(R"({"username":"ann","role_name":null,"perms":[]})") << true;
        QTest::newRow("number role") << QByteArray(R"({"username":"ann","role_name":3,"perms":[]})") << false;
        QTest::newRow("no perms") << QByteArray(R"({"username":"ann"})") << false;
        QTest::newRow("number in perms") << QByteArray(R"({"username":"ann","perms":["a",1]})") << false;
        QTest::newRow("null name") << QByteArray(R"({"username":null,"perms":[]})") << false;
    }
    void accountReplies()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const auto me = Me::fromJson(parse(json));
        QCOMPARE(me.has_value(), decodes);
    }

    // The unknown key "x" is ignored, and can() needs a whole permission name: "video" is not
    // granted by "video.upload".
    void accountFields()
    {
        const auto me =
            Me::fromJson(parse(R"({"username":"ann","role_name":null,"perms":["video.upload","meta.manage"],"x":1})"));
        QVERIFY(me);
        QCOMPARE(me->username, QStringLiteral("ann"));
        QVERIFY(!me->role_name);
        QVERIFY(me->can(QStringLiteral("meta.manage")));
        QVERIFY(!me->can(QStringLiteral("video")));
    }

    void settingsReplies_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("decodes");
        // An empty path stands for the complete reply, used without going through configWith.
        QTest::newRow("unchanged") << QString() << QByteArray() << true;
        // Dropping any of these keys, whether a nested value or a whole section, must make the
        // reply fail to decode.
        for (const char *key :
             {"transcode/hevc", "transcode/hls_time", "transcode/preset", "transcode/mode", "transcode/crf",
              "transcode/renditions", "version", "has_watermark_image", "watermark/enabled", "transcode", "watermark"})
            QTest::newRow(qPrintable(QStringLiteral("without ") + QLatin1String(key)))
                << QString::fromLatin1(key) << QByteArray() << false;
        // A present but empty ladder still decodes, while one rung with a fractional height or a
        // numeric bitrate fails the whole reply.
        QTest::newRow("empty ladder") << "transcode/renditions" << QByteArray("[]") << true;
        QTest::newRow("fractional height")
            << "transcode/renditions" << QByteArray(R"([{"name":"1080p","height":1080.5,"bitrate":"5M"}])") << false;
        QTest::newRow("number bitrate") << "transcode/renditions"
                                        << QByteArray(R"([{"name":"480p","height":480,"bitrate":800}])") << false;
        // Wrong JSON types fail just like missing keys: null for text, text for a number, a number
        // for a boolean.
        QTest::newRow("null version") << "version" << QByteArray("null") << false;
        QTest::newRow("text crf") << "transcode/crf" << QByteArray("\"23\"") << false;
        QTest::newRow("number hevc") << "transcode/hevc" << QByteArray("1") << false;
    }
    void settingsReplies()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, value);
        QFETCH(bool, decodes);
        const QByteArray json = path.isEmpty() ? kFullConfig : configWith(path, value);
        QCOMPARE(LocalConfig::fromJson(parse(json)).has_value(), decodes);
    }

    void settingsFields()
    {
        const auto config = LocalConfig::fromJson(parse(kFullConfig));
        QVERIFY(config);
        QCOMPARE(config->version, QStringLiteral("2.4.1"));
        QCOMPARE(config->transcode.renditions.size(), 2);
        // Rendition equality compares name, height and bitrate only, so the reply's "optional" key
        // does not affect the match.
        QCOMPARE(config->transcode.renditions[0], (Rendition{QStringLiteral("720p"), 720, QStringLiteral("2500k")}));
        QCOMPARE(config->transcode.hls_time, 6);
        QVERIFY(config->watermark.enabled);
        QVERIFY(!config->has_watermark_image);
    }

    // The extra "sort" key is ignored and the reply order is kept. A reply without "items" decodes
    // to nothing, and one entry with a text id makes the whole list fail rather than being
    // skipped.
    void categoryReplies()
    {
        const auto list =
            Category::listFromJson(parse(R"({"items":[{"id":3,"name":"电影","sort":9},{"id":1,"name":"剧集"}]})"));
        QVERIFY(list);
        QCOMPARE(*list, (QList<Category>{{3, QStringLiteral("电影")}, {1, QStringLiteral("剧集")}}));
        QCOMPARE(Category::listFromJson(parse(R"({"items":[]})"))->size(), 0);
        QVERIFY(!Category::listFromJson(parse(R"({"list":[]})")));
        QVERIFY(!Category::listFromJson(parse(R"({"items":[{"id":3,"name":"a"},{"id":"4","name":"b"}]})")));
        // Equal categories must hash alike so they can serve as keys in hashed containers.
        QVERIFY(qHash(Category{3, QStringLiteral("a")}) == qHash(Category{3, QStringLiteral("a")}));
    }
};

QTEST_GUILESS_MAIN(RecordsTest)
#include "records_test.moc"
