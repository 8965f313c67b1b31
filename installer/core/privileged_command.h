#pragma once

#include <QString>

// The one shell command run with administrator rights. Every path enters it only through shellQuote
// and after "--"; the caller passes absolute paths of a tree the user already copied and checked.
namespace PrivilegedCommand {
// 'text' with every ' written as '\''.
QString shellQuote(const QString &text);
// Creates stage, copies source to stage/payloadName, replaces target with it and removes stage.
QString install(const QString &source, const QString &stage, const QString &payloadName, const QString &target);
}  // namespace PrivilegedCommand
