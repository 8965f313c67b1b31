#pragma once

class QCoreApplication;

// Qt's own Simplified Chinese texts (standard dialogs, context menus, message-box buttons,
// network errors), from the translations Qt was installed with; without them the texts stay
// English and nothing else changes.
namespace QtChinese {

// Call once, right after the application object exists; true when the translations loaded.
bool install(QCoreApplication &app);

}  // namespace QtChinese
