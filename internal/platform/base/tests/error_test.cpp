/*
 * Tests Error text composition, payload lookup along cause chains, the empty success value, and
 * Result aborting on a failed read.
 */
#include "internal/platform/base/error.h"

#include <string>

#include <gtest/gtest.h>

#include "internal/platform/base/result.h"

namespace tavo {
namespace {

struct Payload {
  int status;
};

TEST(ErrorTest, WrapKeepsTextAndPayloadReachable) {
  Error leaf = Error::typed("服务器返回 500", Payload{500});
  Error wrapped = Error::wrap("登记视频失败：", leaf);
  // causedBy keeps only its own text, while wrap joins the context with the cause's text.
  Error outer = Error::causedBy("外层", wrapped);

  EXPECT_EQ(wrapped.message(), "登记视频失败：服务器返回 500");
  EXPECT_EQ(outer.message(), "外层");
  ASSERT_NE(outer.find<Payload>(), nullptr);
  EXPECT_EQ(outer.find<Payload>()->status, 500);
  EXPECT_FALSE(outer.is<Cancelled>());
  // The chain is outer, then wrapped, then leaf, so two cause() steps reach the leaf text.
  EXPECT_EQ(outer.cause().cause().message(), "服务器返回 500");
}

TEST(ErrorTest, WrapPutsTheCauseBetweenContextAndTrailer) {
  struct Case {
    std::string_view context, after, want;
  };
  const Case cases[] = {
      {"下载中断: ", "（这个链接不支持断点续传）", "下载中断: 连接被重置（这个链接不支持断点续传）"},
      {"上传 a.ts 失败: ", "", "上传 a.ts 失败: 连接被重置"},
      {"", "", "连接被重置"},
  };
  const Error cause = Error::typed("连接被重置", Payload{0});
  for (const auto& c : cases) {
    Error e = Error::wrap(c.context, cause, c.after);
    EXPECT_EQ(e.message(), c.want);
    EXPECT_NE(e.find<Payload>(), nullptr);
    // find() walks the chain, while payload() looks only at the wrapping error itself, which has
    // none.
    EXPECT_EQ(e.payload<Payload>(), nullptr);  // the payload stays the cause's own
  }
}

TEST(ErrorTest, TypedErrorCanWrapACause) {
  // The outer payload and the Cancelled marker of the cause are both found.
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

TEST(ResultTest, ReadingTheValueOfAFailureAborts) {
  Result<std::string> failed = Error("读取文件失败");
  // The death message comes from valueOfFailedResult, which prints the error text before aborting.
  EXPECT_DEATH((void)failed.value(), "failed Result: 读取文件失败");
  EXPECT_DEATH((void)failed->size(), "读取文件失败");
  EXPECT_DEATH((void)*Result<int>(Error("x")), "failed Result: x");

  Result<std::string> fine = std::string("ok");
  EXPECT_EQ(*fine, "ok");
  // The rvalue value() moves the string out of a Result that succeeded.
  EXPECT_EQ(std::move(fine).value(), "ok");
}

}  // namespace
}  // namespace tavo
