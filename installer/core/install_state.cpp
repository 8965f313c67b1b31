/*
 * Lists the installation steps in run order and gives each its screen title.
 */
#include "installer/core/install_state.h"

QList<Step> allSteps() { return {Step::Check, Step::Quit, Step::Copy, Step::Verify, Step::Finish}; }

// Empty for a value outside the five cases.
QString stepTitle(Step step)
{
    switch (step) {
    case Step::Check: return QStringLiteral("检查系统环境");
    case Step::Quit: return QStringLiteral("关闭正在运行的旧版本");
    case Step::Copy: return QStringLiteral("复制应用文件");
    case Step::Verify: return QStringLiteral("校验应用签名");
    case Step::Finish: return QStringLiteral("完成安装");
    }
    return {};
}
