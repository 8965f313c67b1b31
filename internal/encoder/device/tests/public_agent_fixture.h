#pragma once

#include <gtest/gtest.h>

#include "internal/encoder/device/tests/agent_fixture.h"
#include "internal/encoder/fetch/testing/public_namespace.h"

namespace tavo::test {

// The agent inside a namespace with a public address of its own, where link tasks may go, against a stand-in
// that decodes what it receives; outside such a namespace the test is skipped.
class PublicAgentFixture : public AgentFixture {
 protected:
  void SetUp() override {
    if (!insidePublicNamespace()) GTEST_SKIP() << "runs inside the namespace only";
    devserver::DevConfig c = baseConfig();
    c.Verify = true;
    startServer(std::move(c));
  }
};

}  // namespace tavo::test
