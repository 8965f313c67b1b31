#pragma once

class Session;

// The uploader's files in the session's HOME before it starts: its settings naming the stand-in, a saved login,
// a history of done jobs and, when running, one pending job that the stand-in encoder keeps transcoding.
namespace UploaderHome {

void write(const Session &session, int history, bool running);

}  // namespace UploaderHome
