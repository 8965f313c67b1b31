/*
 * Holds all state the route areas share in one object, which DevServer owns and passes by
 * reference to every installer.
 */
#pragma once

#include <memory>

#include "tools/devserver/accounts.h"
#include "tools/devserver/dev_config.h"
#include "tools/devserver/device_state.h"
#include "tools/devserver/duplicate_registry.h"
#include "tools/devserver/fault_plan.h"
#include "tools/devserver/listener.h"
#include "tools/devserver/meta_store.h"
#include "tools/devserver/request_log.h"
#include "tools/devserver/slot_signer.h"
#include "tools/devserver/video_store.h"

namespace tavo::devserver {

// Everything the route areas share; owned by DevServer.
struct DevState {
  // config is declared first, so it is moved in before accounts, duplicates and signer read it;
  // they must use config, not the moved-from c.
  explicit DevState(DevConfig c, std::string storageRoot)
      : config(std::move(c)),
        accounts(config.Accounts),
        store(std::move(storageRoot)),
        duplicates(std::chrono::seconds(config.ClaimTTL)),
        signer(config.SlotTTL) {}

  DevConfig config;
  Accounts accounts;
  FaultPlan faults;
  RequestLog log;
  VideoStore store;
  MetaStore meta;
  DuplicateRegistry duplicates;
  SlotSigner signer;
  DeviceBoard devices;
  // Null until DevServer fills them in after building both listeners.
  Listener* api = nullptr;
  Listener* storage = nullptr;
};

}  // namespace tavo::devserver
