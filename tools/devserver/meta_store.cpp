/*
 * Keeps films and people in two maps under one mutex. Each entry holds its record, its image bytes
 * and a count of saves. A film's record is replaced whole on each put, while a person's is merged
 * field by field.
 */
#include "tools/devserver/meta_store.h"

namespace tavo::devserver {
namespace {

bool blank(const MetaStore::Json& v) {
  // Null, an empty string and an empty array count as blank; zero, false and an empty object do
  // not.
  return v.is_null() || (v.is_string() && v.get<std::string>().empty()) || (v.is_array() && v.empty());
}

}  // namespace

bool MetaStore::hasFilm(const std::string& id) const {
  std::lock_guard lock(mu_);
  return films_.count(id) > 0;
}

bool MetaStore::putFilm(const std::string& id, Json record, std::string poster) {
  std::lock_guard lock(mu_);
  auto [it, created] = films_.try_emplace(id);
  it->second.record = std::move(record);
  if (!poster.empty()) it->second.image = std::move(poster);
  // saves counts every put including the first, so a new entry reads 1.
  ++it->second.saves;
  return created;
}

bool MetaStore::putPerson(const std::string& id, const Json& record, std::string photo) {
  std::lock_guard lock(mu_);
  auto [it, created] = people_.try_emplace(id);
  Json& stored = it->second.record;
  if (!stored.is_object()) stored = Json::object();
  for (const auto& [key, value] : record.items()) {
    // A blank value fills only a key that is not stored yet. For example, stored {"name":"A"}
    // merged with {"name":"","bio":""} keeps "A" and adds an empty bio.
    if (!blank(value) || !stored.contains(key)) stored[key] = value;
  }
  if (!photo.empty()) it->second.image = std::move(photo);
  ++it->second.saves;
  return created;
}

MetaStore::Json MetaStore::describe(const std::string& id, const Entry& e, const char* imageKey) {
  return {{"id", id}, {"record", e.record}, {imageKey, e.image.size()}, {"saves", e.saves}};
}

MetaStore::Json MetaStore::listing() const {
  std::lock_guard lock(mu_);
  Json films = Json::array(), people = Json::array();
  for (const auto& [id, e] : films_) films.push_back(describe(id, e, "poster_bytes"));
  for (const auto& [id, e] : people_) people.push_back(describe(id, e, "photo_bytes"));
  return {{"films", films}, {"people", people}};
}

std::optional<std::string> MetaStore::image(const std::string& kind, const std::string& id) const {
  std::lock_guard lock(mu_);
  // The kind is checked after a map is chosen, so anything other than "poster" and "photo" still
  // returns none.
  const auto& map = kind == "poster" ? films_ : people_;
  if (kind != "poster" && kind != "photo") return std::nullopt;
  auto it = map.find(id);
  if (it == map.end() || it->second.image.empty()) return std::nullopt;
  return it->second.image;
}

void MetaStore::clear() {
  std::lock_guard lock(mu_);
  films_.clear();
  people_.clear();
}

}  // namespace tavo::devserver
