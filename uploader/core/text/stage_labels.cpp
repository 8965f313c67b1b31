/*
 * Maps the contract's stage words to the Chinese labels a person reads. remoteTask checks its own
 * three words first and otherwise falls back to job. job in turn falls back to the key itself.
 */
#include "uploader/core/text/stage_labels.h"

#include "uploader/core/text/contract_text.h"

namespace {

namespace stage = tavo::contract::stage;
namespace task_stage = tavo::contract::task_stage;

using ContractText::name;

}  // namespace

namespace StageLabels {

const QHash<QString, QString> &jobTable()
{
    static const QHash<QString, QString> labels = {
        {name(stage::kConfig), QStringLiteral("读取设置")}, {name(stage::kDownload), QStringLiteral("下载")},
        {name(stage::kTranscode), QStringLiteral("转码")},  {name(stage::kInit), QStringLiteral("登记")},
        {name(stage::kUpload), QStringLiteral("上传")},     {name(stage::kVerify), QStringLiteral("核对")},
        {name(stage::kPoster), QStringLiteral("上传海报")}, {name(stage::kDone), QStringLiteral("完成")},
    };
    return labels;
}

QString job(const QString &key) { return jobTable().value(key, key); }

QString remoteTask(const QString &key)
{
    static const QHash<QString, QString> own = {
        {name(task_stage::kPrepare), kPrepare},
        {name(task_stage::kParse), QStringLiteral("解析链接")},
        {name(task_stage::kDownload), QStringLiteral("读取")},
    };
    // The remote task's own table wins, so the contract's download word reads 读取 for a remote task
    // but 下载 for a job.
    return own.value(key, job(key));
}

}  // namespace StageLabels
