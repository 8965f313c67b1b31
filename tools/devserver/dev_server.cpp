/*
 * Builds the test server from a configuration: it picks a storage root (the configured folder or a
 * fresh temporary one), creates the shared DevState, and puts two HTTP listeners over it. The API
 * listener serves jobs, accounts, server uploads, control, meta and device calls. The storage
 * listener serves upload slots, playback and an optional read-only /media mount. start opens
 * storage before the API, stop shuts the API first, and the destructor stops both and deletes the
 * root only when this object created it.
 */
#include "tools/devserver/dev_server.h"

#include <cstdlib>
#include <filesystem>

#include "internal/platform/base/environment.h"
#include "tools/devserver/account_routes.h"
#include "tools/devserver/control_routes.h"
#include "tools/devserver/device_routes.h"
#include "tools/devserver/job_routes.h"
#include "tools/devserver/meta_routes.h"
#include "tools/devserver/playback.h"
#include "tools/devserver/storage_routes.h"

namespace tavo::devserver {
namespace {

// Worker threads of each listener: the API one also holds the device agents' long polls, the
// storage one takes several jobs' parallel uploads and the playback reads at once.
constexpr int kApiThreads = 32;
constexpr int kStorageThreads = 64;

// mkdtemp fills in the trailing XXXXXX of the buffer in place, so pattern then holds the created
// path; on failure the empty string is returned and start reports it.
std::string makeTempRoot() {
  std::string pattern = tempFolder() + "/tavo-devserver-XXXXXX";
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

}  // namespace

DevServer::DevServer(DevConfig config) {
  std::string root = config.StorageDir;
  // Only a generated root goes into owned_root_, so a configured StorageDir is never deleted by
  // the destructor.
  if (root.empty()) root = owned_root_ = makeTempRoot();
  state_ = std::make_unique<DevState>(std::move(config), root);
  DevState& s = *state_;
  // The installers capture s by reference; state_ is declared before api_ and storage_, so both
  // listeners are destroyed before the state their handlers use.
  api_ = std::make_unique<Listener>(
      [&s](httplib::Server& server) {
        installJobRoutes(server, s);
        installAccountRoutes(server, s);
        installServerUploadRoutes(server, s);
        installControlRoutes(server, s);
        installMetaRoutes(server, s);
        installDeviceRoutes(server, s);
        installDeviceControlRoutes(server, s);
      },
      kApiThreads);
  storage_ = std::make_unique<Listener>(
      [&s](httplib::Server& server) {
        installStorageRoutes(server, s);
        installPlaybackRoutes(server, s);
        if (!s.config.MediaDir.empty()) server.set_mount_point("/media", s.config.MediaDir);
      },
      kStorageThreads, s.config.StorageRecvBuffer);
  // Set only after both listeners exist; handlers such as the device long poll and source stream
  // reach socketOf and stopping through these pointers.
  s.api = api_.get();
  s.storage = storage_.get();
}

DevServer::~DevServer() {
  stop();
  if (!owned_root_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(owned_root_, ignored);
  }
}

Error DevServer::start(int apiPort, int storagePort) {
  // An empty root means mkdtemp failed in the constructor.
  if (state_->store.root().empty()) return Error("没法建立存储文件夹");
  std::error_code ec;
  // Creates a configured StorageDir that does not exist yet; a failure here is not reported.
  std::filesystem::create_directories(state_->store.root(), ec);
  // If storage fails to start, the API listener is never started.
  if (Error e = storage_->start(storagePort)) return e;
  return api_->start(apiPort);
}

void DevServer::stop() {
  api_->stop();
  storage_->stop();
}

std::string DevServer::apiURL() const {
  return "http://127.0.0.1:" + std::to_string(api_->port());
}
std::string DevServer::storageURL() const {
  return "http://127.0.0.1:" + std::to_string(storage_->port());
}

}  // namespace tavo::devserver
