/*
 * Makes Chinese (China) the default locale and installs Qt's own qtbase translations for zh_CN.
 */
#include "qt/base/qt_chinese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool QtChinese::install(QCoreApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // The translator is a child of the application, so one that failed to load is deleted here
        // and not kept.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
