#pragma once

class QCoreApplication;

// Qt's own Simplified Chinese texts (standard dialogs, context menus, message-box buttons,
// network errors), from the translations Qt was installed with; without them the texts stay
// English. The default locale becomes zh_CN whatever the system's is (C in many a session), so that
// what Qt words by it, such as the file types of the open panels, is Chinese too.
namespace QtChinese {

// Call once, right after the application object exists; true when the translations loaded.
bool install(QCoreApplication &app);

}  // namespace QtChinese
