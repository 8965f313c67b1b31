#pragma once

#include <cstdint>
#include <string>

namespace tavo::app {

// One task of a heartbeat reply.
struct DeviceTask {
  std::string ID;
  // Folder task: path relative to the watched folder.
  std::string File;
  // Empty: derived from the input.
  std::string Title;
  int64_t CategoryID = 0;
  std::string Series;
  int Season = 0;
  int Episode = 0;
  bool Watermark = false;
  bool Original = false;
  std::string State;
  std::string Stage;
  double Progress = 0;
  std::string Msg;
  std::string VID;
  int64_t Created = 0;
  // "" = a file of the watched folder, "url" = a link, "source" = a source file the server keeps.
  std::string Kind;
  std::string SrcVID;
  // The transcoding profile as JSON text.
  std::string Profile;
  std::string Ext;
  std::string URL;
  std::string Referer;
  bool Force = false;
  // Have the server resolve the link first.
  bool Parse = false;

  template <class F>
  void fields(F& f) {
    f("id", ID);
    f("file", File);
    f("title", Title);
    f("category_id", CategoryID);
    f("series", Series);
    f("season", Season);
    f("episode", Episode);
    f("watermark", Watermark);
    f("original", Original);
    f("state", State);
    f("stage", Stage);
    f("progress", Progress);
    f("msg", Msg);
    f("vid", VID);
    f("created", Created);
    f("kind", Kind);
    f("src_vid", SrcVID);
    f("profile", Profile);
    f("ext", Ext);
    f("url", URL);
    f("referer", Referer);
    f("force", Force);
    f("parse", Parse);
  }
};

// The agent's report on one task; every field is always sent.
struct DeviceTaskReport {
  std::string ID;
  // "running", "failed", "paused" or "done".
  std::string State;
  std::string Stage;
  double Progress = 0;
  std::string Msg;
  std::string VID;

  template <class F>
  void fields(F& f) {
    f("id", ID);
    f("state", State);
    f("stage", Stage);
    f("progress", Progress);
    f("msg", Msg);
    f("vid", VID);
  }
};

// One file of the watched folder.
struct DeviceFile {
  // Path relative to the folder.
  std::string Name;
  int64_t Size = 0;
  double Duration = 0;
  bool Ready = false;
  // Unix seconds.
  int64_t MTime = 0;

  template <class F>
  void fields(F& f) {
    f("name", Name);
    f("size", Size);
    f("duration", Duration);
    f("ready", Ready);
    f("mtime", MTime);
  }
};

}  // namespace tavo::app
