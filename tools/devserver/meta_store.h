#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tavo::devserver {

// The film library of the stand-in: films and people by their film-site id, with their images.
class MetaStore {
 public:
  using Json = nlohmann::ordered_json;

  bool hasFilm(const std::string& id) const;
  // Stores the film; true when it is new. An empty poster keeps the one stored before.
  bool putFilm(const std::string& id, Json record, std::string poster);
  // Merges the person into what is stored: empty texts and lists do not replace stored values. An empty photo
  // keeps the stored one. True when the person is new.
  bool putPerson(const std::string& id, const Json& record, std::string photo);

  // Films and people without image bytes (their sizes instead), for the control API.
  Json listing() const;
  // "poster" of a film or "photo" of a person.
  std::optional<std::string> image(const std::string& kind, const std::string& id) const;
  void clear();

 private:
  struct Entry {
    Json record;
    std::string image;
    int saves = 0;
  };
  static Json describe(const std::string& id, const Entry& e, const char* imageKey);

  mutable std::mutex mu_;
  std::map<std::string, Entry> films_;
  std::map<std::string, Entry> people_;
};

}  // namespace tavo::devserver
