#pragma once

#include <QString>

// The page-reading script, one JavaScript text evaluated before every call.
namespace PageScript {

QString text();

inline const QString kCollectFilm = QStringLiteral("return JSON.stringify(await window.__tavoCollect(opts))");
inline const QString kCollectPerson = QStringLiteral("return JSON.stringify(await window.__tavoCollectPerson())");

}  // namespace PageScript
