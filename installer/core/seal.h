#pragma once

#include "installer/core/tool_result.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The bundle's seal: a manifest of every entry (path, type, mode, SHA-256 or link target) kept in
// Contents/_CodeSignature with its Ed25519 signature. Verification is strict: the tree must match the
// manifest exactly (nothing missing, nothing added, no link leaving the bundle), and a missing or
// unreadable manifest fails.
namespace Seal {
inline constexpr const char *kFolder = "Contents/_CodeSignature";
inline constexpr const char *kManifest = "Contents/_CodeSignature/manifest.json";
inline constexpr const char *kSignature = "Contents/_CodeSignature/manifest.sig";

// The manifest of the tree as it stands, or the reason it cannot be listed.
std::optional<QByteArray> manifestOf(const QString &bundle, QString *error);
// Writes the manifest and its signature into the bundle.
ToolResult sign(const QString &bundle, const QByteArray &privatePem);
// Status 0 when the bundle matches its signed manifest; else 1 with the reason.
ToolResult verify(const QString &bundle, const QString &publicKeyBase64);
}  // namespace Seal
