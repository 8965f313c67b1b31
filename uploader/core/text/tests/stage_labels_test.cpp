#include "uploader/core/text/contract_text.h"
#include "uploader/core/text/stage_labels.h"

#include <QTest>

namespace {
namespace stage = tavo::contract::stage;
namespace task_stage = tavo::contract::task_stage;
}  // namespace

class StageLabelsTest : public QObject
{
    Q_OBJECT

private slots:
    // Keyed by the encoder's own words, so the labels follow a stage wherever the contract spells it.
    void labels_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("remote");
        const auto row = [](std::string_view key, const char *job, const char *remote) {
            const QString name = ContractText::name(key);
            QTest::newRow(qPrintable(name)) << name << QString::fromUtf8(job) << QString::fromUtf8(remote);
        };
        row(stage::kConfig, "读取设置", "读取设置");
        // The remote task's download fetches the source the server keeps: it reads "读取" there only.
        row(stage::kDownload, "下载", "读取");
        row(stage::kTranscode, "转码", "转码");
        row(stage::kInit, "登记", "登记");
        row(stage::kUpload, "上传", "上传");
        row(stage::kVerify, "核对", "核对");
        row(stage::kPoster, "上传海报", "上传海报");
        row(stage::kDone, "完成", "完成");
        row(task_stage::kPrepare, "prepare", "准备");
        row(task_stage::kParse, "parse", "解析链接");
        row("mystery", "mystery", "mystery");
        row("", "", "");
    }
    void labels()
    {
        QFETCH(QString, key);
        QFETCH(QString, job);
        QFETCH(QString, remote);
        QCOMPARE(StageLabels::job(key), job);
        QCOMPARE(StageLabels::remoteTask(key), remote);
    }

    // The queue's table, as the job list reads it: the eight steps of `run` by the words the
    // encoder writes, and nothing of the remote agent's own steps.
    void jobTableHoldsTheStepsOfRun()
    {
        const QHash<QString, QString> expected = {
            {QStringLiteral("config"), QStringLiteral("读取设置")},
            {QStringLiteral("download"), QStringLiteral("下载")},
            {QStringLiteral("transcode"), QStringLiteral("转码")},
            {QStringLiteral("init"), QStringLiteral("登记")},
            {QStringLiteral("upload"), QStringLiteral("上传")},
            {QStringLiteral("verify"), QStringLiteral("核对")},
            {QStringLiteral("poster"), QStringLiteral("上传海报")},
            {QStringLiteral("done"), QStringLiteral("完成")},
        };
        const auto entries = [](const QHash<QString, QString> &table) {
            QStringList lines;
            for (auto it = table.begin(); it != table.end(); ++it)
                lines << it.key() + QLatin1Char('=') + it.value();
            lines.sort();
            return lines;
        };
        QCOMPARE(entries(StageLabels::jobTable()), entries(expected));
    }
};

QTEST_GUILESS_MAIN(StageLabelsTest)
#include "stage_labels_test.moc"
