#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/app/profile.h"
#include "internal/encoder/server/package_file.h"
#include "internal/encoder/server/upload_url.h"

namespace tavo::encoder {

// Reply of the server's link parser: the address to download instead (empty: none) and a title.
struct ParseReply {
  std::string URL;
  std::string Title;

  template <class F>
  void fields(F& f) {
    f("url", URL);
    f("title", Title);
  }
};

// What the duplicate check is told about the input; the three request forms send parts of it.
struct PrecheckForm {
  std::string Fingerprint;
  std::int64_t Size = 0;
  double Duration = 0;
  std::string Title;
  std::string ClientID;
  std::string ClientName;
  bool Force = false;
};

enum class PrecheckKind { kCheck, kRenew, kRelease };

// Reply of the check and the renewal: "stop", "warn" or anything else (go on).
struct PrecheckReply {
  std::string Action;
  std::string Message;
  std::string StopKind;

  template <class F>
  void fields(F& f) {
    f("action", Action);
    f("message", Message);
    f("stop_kind", StopKind);
  }
};

// The registration of an encoded video.
struct Registration {
  std::string Title;
  std::string Filename;
  std::int64_t CategoryID = 0;
  std::string SeriesTitle;
  int Season = 0;
  int Episode = 0;
  bool Watermark = false;
  app::Profile Profile;
  std::int64_t Size = 0;
  double Duration = 0;
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  std::vector<PackageFile> Files;
  std::string AdoptVID;
  std::string Fingerprint;
  std::string ClientID;
  std::string ClientName;
  bool Force = false;

  template <class F>
  void fields(F& f) {
    f("title", Title);
    f("filename", Filename);
    f("category_id", CategoryID);
    f("series_title", SeriesTitle);
    f("season", Season);
    f("episode", Episode);
    f("watermark", Watermark);
    f("profile", Profile);
    f("size", Size);
    f("duration", Duration);
    f("width", Width);
    f("height", Height);
    f("files", Files);
    f("adopt_vid", AdoptVID);
    f("fingerprint", Fingerprint);
    f("client_id", ClientID);
    f("client_name", ClientName);
    f("force", Force);
  }
};

// Reply of the registration and of signing: the video id and one slot per asked file.
struct SlotsReply {
  std::string VID;
  std::vector<uploadURL> Uploads;

  template <class F>
  void fields(F& f) {
    f("vid", VID);
    f("uploads", Uploads);
  }
};

// The completion that asks the server to verify the uploaded package.
struct Completion {
  // One variant per rendition, each in its own JSON form.
  std::vector<nlohmann::ordered_json> Variants;
  std::string KeyHex;
  std::int64_t SegCount = 0;
  std::int64_t StorageBytes = 0;
  std::string Thumbs;
  double StartTime = 0;
  bool HDR = false;

  template <class F>
  void fields(F& f) {
    f("variants", Variants);
    f("key_hex", KeyHex);
    f("seg_count", SegCount);
    f("storage_bytes", StorageBytes);
    f("thumbs", Thumbs);
    f("start_time", StartTime);
    f("hdr", HDR);
  }
};

// Reply of the completion: the title the server settled on (may be empty).
struct CompleteReply {
  std::string Title;

  template <class F>
  void fields(F& f) {
    f("title", Title);
  }
};

}  // namespace tavo::encoder
