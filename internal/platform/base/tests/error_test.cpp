#include "internal/platform/base/error.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

struct Payload {
  int status;
};

TEST(ErrorTest, WrapKeepsTextAndPayloadReachable) {
  Error leaf = Error::typed("服务器返回 500", Payload{500});
  Error wrapped = Error::wrap("登记视频失败：", leaf);
  Error outer("外层", wrapped);

  EXPECT_EQ(wrapped.message(), "登记视频失败：服务器返回 500");
  EXPECT_EQ(outer.message(), "外层");
  ASSERT_NE(outer.find<Payload>(), nullptr);
  EXPECT_EQ(outer.find<Payload>()->status, 500);
  EXPECT_FALSE(outer.is<Cancelled>());
  EXPECT_EQ(outer.cause().cause().message(), "服务器返回 500");
}

TEST(ErrorTest, TypedErrorCanWrapACause) {
  Error e = Error::typed("请求已取消", Payload{0}, Error::typed("操作已取消", Cancelled{}));
  EXPECT_EQ(e.message(), "请求已取消");
  ASSERT_NE(e.find<Payload>(), nullptr);
  EXPECT_TRUE(e.is<Cancelled>());
  EXPECT_EQ(e.cause().message(), "操作已取消");
}

TEST(ErrorTest, EmptyMeansSuccess) {
  Error none;
  EXPECT_TRUE(none.ok());
  EXPECT_FALSE(static_cast<bool>(none));
  EXPECT_EQ(none.message(), "");
  EXPECT_EQ(none.find<Payload>(), nullptr);
}

}  // namespace
}  // namespace tavo
