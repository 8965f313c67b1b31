#pragma once

class AppModel;
class QDir;

// Strips of the uploader's screen motions (the login screen's server row and message, the settings pane's series
// rows) as PNG files in out, for a model with a saved address (an account server that refuses the password
// "wrong") and user name, not logged in; frames at
// fixed times on the manual animation driver. False when one cannot be written.
bool renderAppStrips(const QDir &out, AppModel *model);
