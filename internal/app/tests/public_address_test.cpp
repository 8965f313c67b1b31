/*
 * Tests the public-address table, strict literal parsing, the dial-address check and local host
 * names.
 */
#include "internal/app/public_address.h"

#include <gtest/gtest.h>

namespace tavo::app {
namespace {

TEST(IsPublicIPTest, AddressTable) {
  struct Case {
    const char* ip;
    bool pub;
  } cases[] = {
      {"0.0.0.0", false},
      {"0.0.0.1", true},
      {"255.255.255.255", false},
      {"240.0.0.1", true},
      {"127.0.0.1", false},
      {"127.255.255.254", false},
      {"10.0.0.1", false},
      {"172.16.0.1", false},
      {"172.31.255.255", false},
      {"172.32.0.1", true},
      {"192.168.1.1", false},
      {"169.254.0.1", false},
      {"224.0.0.1", false},
      {"239.255.255.255", false},
      {"100.64.0.1", false},
      {"100.127.255.255", false},
      {"100.128.0.1", true},
      {"198.18.0.1", false},
      {"198.19.255.255", false},
      {"198.20.0.1", true},
      {"192.0.2.10", true},
      {"8.8.8.8", true},
      {"::", false},
      {"::1", false},
      {"fc00::1", false},
      {"fd12::1", false},
      {"fe80::1", false},
      {"fe80::1%eth0", false},
      {"febf::1", false},
      {"fec0::1", true},
      {"ff02::1", false},
      {"2001:db8::1", true},
      {"::ffff:10.0.0.1", false},
      {"::ffff:8.8.8.8", true},
      {"::ffff:0.0.0.1", true},
      {"64:ff9b::10.0.0.1", false},
      {"64:ff9b::127.0.0.1", false},
      {"64:ff9b::8.8.8.8", true},
  };
  for (const auto& c : cases) {
    auto ip = IpAddress::parse(c.ip);
    ASSERT_TRUE(ip) << c.ip;
    EXPECT_EQ(IsPublicIP(*ip), c.pub) << c.ip;
  }
}

TEST(IpAddressTest, StrictLiterals) {
  // Short, whole-number, hex and leading-zero IPv4 forms all fail, as do a zone on IPv4, an empty
  // zone, brackets and names.
  for (const char* bad : {"", "127.1", "2130706433", "0x7f.0.0.1", "010.0.0.1", "1.2.3.4.5", "256.0.0.1",
                          "1.2.3.4%eth0", "fe80::1%", "::g", "[::1]", "a.example"})
    EXPECT_FALSE(IpAddress::parse(bad)) << bad;
  auto z = IpAddress::parse("fe80::1%eth0");
  ASSERT_TRUE(z);
  EXPECT_EQ(z->zone, "eth0");
  // text() writes the zone back after the address.
  EXPECT_EQ(z->text(), "fe80::1%eth0");
}

TEST(PublicDialControlTest, ChecksTheDialledAddress) {
  EXPECT_FALSE(publicDialControl("tcp", "8.8.8.8:443"));
  EXPECT_FALSE(publicDialControl("tcp6", "[2001:db8::1]:80"));
  EXPECT_EQ(publicDialControl("tcp", "127.0.0.1:80").message(), "不允许连接内网地址 127.0.0.1");
  EXPECT_EQ(publicDialControl("tcp6", "[::1]:80").message(), "不允许连接内网地址 ::1");
  // The refusal quotes the host with its zone.
  EXPECT_EQ(publicDialControl("tcp6", "[fe80::1%lo]:80").message(), "不允许连接内网地址 fe80::1%lo");
  // A name is refused because only numeric hosts can pass.
  EXPECT_EQ(publicDialControl("tcp", "a.example:80").message(), "不允许连接内网地址 a.example");
  // A malformed address is the split's own error, not a refusal text.
  Error noPort = publicDialControl("tcp", "8.8.8.8");
  ASSERT_TRUE(noPort);
  EXPECT_EQ(noPort.message().find("不允许"), std::string::npos);
  // The "]" is not directly followed by the port colon, so the split fails.
  EXPECT_TRUE(publicDialControl("tcp", "[::1]x:80"));
}

TEST(LocalHostNameTest, Names) {
  for (const char* local : {"localhost", "LocalHost", "a.local", "b.INTERNAL", "c.lan"})
    EXPECT_TRUE(isLocalHostName(local)) << local;
  // Only an exact "localhost" or one of the listed suffixes counts; a trailing dot or any other
  // suffix does not.
  for (const char* other :
       {"localhost.example", "local", "lan", "a.localdomain", "example.com", "localhost."})
    EXPECT_FALSE(isLocalHostName(other)) << other;
}

}  // namespace
}  // namespace tavo::app
