// Pages downloaded through yt-dlp: it only downloads, with no configuration of the user's; the
// parts it brings are judged and joined by our own guarded ffmpeg.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "internal/encoder/fetch/check_video.h"
#include "internal/encoder/fetch/fetch.h"
#include "internal/encoder/fetch/testing/dash_parts.h"
#include "internal/encoder/fetch/testing/raw_http_server.h"
#include "internal/encoder/fetch/tests/media_site.h"
#include "internal/encoder/testing/clip.h"
#include "internal/platform/process/run.h"
#include "internal/platform/process/testing/media_tools.h"
#include "internal/transcode/local_input.h"
#include "internal/transcode/probe.h"
#include "internal/transcode/testing/open_watch.h"

namespace tavo::encoder {
namespace {

namespace fs = std::filesystem;

// ffmpeg and ffprobe behind scripts that write down every run's arguments before they start the
// real program, whoever starts them.
class ToolLog {
 public:
  explicit ToolLog(const fs::path& dir) : dir_(dir), log_(dir / "runs.log") {
    fs::create_directories(dir);
    for (const char* tool : {"ffmpeg", "ffprobe"}) {
      const fs::path script = dir / tool;
      test::writeFile(script, "#!/bin/sh\nprintf '%s\\037' " + std::string(tool) + " \"$@\" >> '" +
                                  log_.string() + "'\nprintf '\\n' >> '" + log_.string() +
                                  "'\nexec /usr/bin/" + tool + " \"$@\"\n");
      fs::permissions(script, fs::perms::owner_all);
    }
  }
  std::string ffmpeg() const { return (dir_ / "ffmpeg").string(); }
  std::string ffprobe() const { return (dir_ / "ffprobe").string(); }

  // Each run as its program name and arguments.
  std::vector<std::vector<std::string>> runs() const {
    std::vector<std::vector<std::string>> out;
    std::string text = test::readFile(log_);
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      std::vector<std::string> run;
      std::string line = text.substr(at, end - at);
      for (std::size_t from = 0, cut; (cut = line.find('\037', from)) != std::string::npos; from = cut + 1)
        run.push_back(line.substr(from, cut - from));
      out.push_back(std::move(run));
    }
    return out;
  }

 private:
  fs::path dir_;
  fs::path log_;
};

// Whether a run reads every input under the local-input rule: the rule's options right before each
// "-i" of ffmpeg, and before ffprobe's file.
bool readsUnderTheRule(const std::vector<std::string>& run) {
  const auto rule = transcode::localInputOptions();
  auto ruleEndsAt = [&](std::size_t end) {
    return end >= rule.size() && std::equal(rule.begin(), rule.end(), run.begin() + (end - rule.size()));
  };
  if (run.empty()) return false;
  if (run[0] == "ffprobe") return ruleEndsAt(run.size() - 1);
  int inputs = 0;
  for (std::size_t i = 1; i < run.size(); ++i)
    if (run[i] == "-i") {
      if (!ruleEndsAt(i)) return false;
      ++inputs;
    }
  return inputs > 0;
}

std::string joined(const std::vector<std::string>& run) {
  std::string s;
  for (const auto& a : run) s += a + " ";
  return s;
}

class YtdlpFetchTest : public test::FetchTest {
 protected:
  FetchOptions ytdlpOptions(const std::string& url) {
    auto o = options(url);
    o.YTDLP = "/usr/bin/yt-dlp";
    return o;
  }
};

// A page "/<name>" whose manifest (the test media's) takes its picture from below `videoBase` and
// its sound from below `audioBase` ("/dash/" holds the genuine parts).
void dashPage(test::MediaSite& site, const std::string& name, const std::string& videoBase,
              const std::string& audioBase) {
  const std::string mpd = test::readFile(test::Media::get().dashDir / "manifest.mpd");
  site.page("/" + name + ".mpd", test::manifestWithBases(mpd, "@" + videoBase, "@" + audioBase),
            "application/dash+xml");
  site.page("/" + name, test::dashPageHtml(name, "/" + name + ".mpd"));
}

void fakePart(test::MediaSite& site, const std::string& base, const std::string& id,
              const std::string& text) {
  for (const auto& [path, body] : test::partFiles(base, id, text)) site.page(path, body, "video/mp4");
}

TEST_F(YtdlpFetchTest, PartsAreJudgedAndJoinedOnlyUnderTheLocalInputRule) {
  // A private video of the user's that the parts name in every way a playlist can.
  fs::create_directories(dir_);
  const std::string privateClip = (dir_ / "home/private.ts").string();
  ASSERT_TRUE(test::makeClip(privateClip, 1));
  const auto hostile = test::hostilePlaylists(privateClip, (dir_ / "src").string());
  test::MediaSite site;
  dashPage(site, "genuine", "/dash/", "/dash/");
  struct Case {
    std::string page;
    bool joins;
  };
  std::vector<Case> cases = {{"genuine", true}};
  // The picture as a playlist naming the clip by its path, absolute or relative to the part.
  for (std::size_t i : {1, 2}) {
    const std::string name = "video" + std::to_string(i);
    fakePart(site, "/" + name + "/", "0", hostile[i].second);
    dashPage(site, name, "/" + name + "/", "/dash/");
    cases.push_back({name, false});
  }
  // The sound as one naming it by a file link.
  fakePart(site, "/sound/", "1", hostile[0].second);
  dashPage(site, "sound", "/dash/", "/sound/");
  cases.push_back({"sound", false});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    fs::remove_all(dir_ / "src");
    fs::remove_all(dir_ / "tools");
    ToolLog tools(dir_ / "tools");
    auto o = ytdlpOptions(site.url("/" + c.page));
    o.FFmpeg = tools.ffmpeg();
    o.FFprobe = tools.ffprobe();
    test::OpenWatch watch(privateClip);
    auto r = Fetch(Context::background(), o);
    if (c.joins) {
      ASSERT_TRUE(r.ok()) << r.error().message();
      EXPECT_EQ(r->Path, (dir_ / "src" / "ytdl.mp4").string());
      auto probe = transcode::ProbeFile(Context::background(), test::kFFprobePath, r->Path);
      ASSERT_TRUE(probe.ok()) << probe.error().message();
      EXPECT_TRUE(probe->HasAudio);
      EXPECT_EQ(probe->Width, 160);
      EXPECT_NEAR(probe->Duration, 2.0, 0.3);
      for (const auto& entry : fs::directory_iterator(dir_ / "src"))
        EXPECT_FALSE(entry.path().filename().string().starts_with("ytdl.f")) << entry.path();
    } else {
      ASSERT_FALSE(r.ok()) << r->Path;
      EXPECT_NE(r.error().message().find(std::string("下载的文件不是视频: ") + test::kPlaylistRefusal),
                std::string::npos)
          << r.error().message();
    }
    EXPECT_EQ(watch.opens(), 0);
    // yt-dlp started none of them; ours read every part as that one file.
    const auto runs = tools.runs();
    EXPECT_FALSE(runs.empty());
    for (const auto& run : runs) EXPECT_TRUE(readsUnderTheRule(run)) << joined(run);
  }
}

TEST_F(YtdlpFetchTest, AVideoUnderAnExtensionOfItsOwnIsKeptForTheVideoCheck) {
  // DVD and camcorder files sent as plain text: yt-dlp downloads them under the link's own
  // extension, and what they hold decides, not their name.
  fs::create_directories(dir_);
  struct Case {
    const char* path;
    std::vector<std::string> codec;
  } cases[] = {
      {"/film.vob", {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"}},
      {"/clip.mts", {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-f", "mpegts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const fs::path made = dir_ / ("made" + fs::path(c.path).extension().string());
    process::Command make{
        test::kFFmpegPath,
        {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=1", "-f", "lavfi",
         "-i", "sine=duration=1"}};
    make.args.insert(make.args.end(), c.codec.begin(), c.codec.end());
    make.args.push_back(made.string());
    auto ran = process::run(Context::background(), make);
    ASSERT_TRUE(ran.ok() && ran->status.success());
    const std::string bytes = test::readFile(made);
    test::RawHttpServer server(
        [&](const test::RawRequest&, test::RawConn& conn) { conn.reply(200, "text/plain", bytes); });
    fs::remove_all(dir_ / "src");
    auto r = Fetch(Context::background(), ytdlpOptions(server.url(c.path)));
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(fs::path(r->Path).filename().string(), "ytdl" + fs::path(c.path).extension().string());
    EXPECT_FALSE(checkVideo(Context::background(), test::kFFprobePath, r->Path, nullptr));
  }
}

TEST_F(YtdlpFetchTest, TheUsersConfigurationHasNoEffect) {
  // Each place yt-dlp looks for a configuration, holding one that would read a local file and run
  // a program after every download.
  const fs::path root = dir_ / "env";
  const fs::path home = root / "home", xdg = root / "xdg", marker = root / "ran";
  const std::string privateClip = (root / "private/clip.mp4").string();
  ASSERT_TRUE(test::makeClip(privateClip, 1));
  test::MediaSite site;
  site.page("/local", "<html><head><title>L</title></head><body><video src=\"file://" + privateClip +
                          "\"></video></body></html>");
  site.page("/clip",
            "<html><head><title>C</title></head><body><video src=\"/clip.mp4\"></video></body></html>");
  const std::string config = "--enable-file-urls\n--exec \"/usr/bin/touch " + marker.string() + "\"\n";
  struct Case {
    fs::path file;
    bool withXdg;
    const char* page;
  } cases[] = {
      {home / ".config/yt-dlp/config", false, "/local"},
      {home / "yt-dlp.conf", true, "/local"},
      {dir_ / "src/yt-dlp.conf", true, "/local"},  // the folder it starts in
      {xdg / "yt-dlp.conf", true, "/clip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string() + " " + c.page);
    fs::remove_all(dir_ / "src");
    fs::remove_all(home);
    fs::remove_all(xdg);
    fs::create_directories(home);
    fs::create_directories(c.file.parent_path());
    test::writeFile(c.file, config);
    test::ScopedEnvironment env;
    env.set("HOME", home.string());
    if (c.withXdg)
      env.set("XDG_CONFIG_HOME", xdg.string());
    else
      env.unset("XDG_CONFIG_HOME");
    test::OpenWatch watch(privateClip);
    auto r = Fetch(Context::background(), ytdlpOptions(site.url(c.page)));
    if (std::string(c.page) == "/clip") {
      ASSERT_TRUE(r.ok()) << r.error().message();
      EXPECT_TRUE(fs::path(r->Path).filename().string().starts_with("ytdl."));
    } else {
      EXPECT_FALSE(r.ok()) << r->Path;
    }
    EXPECT_EQ(watch.opens(), 0);
    EXPECT_FALSE(fs::exists(marker));
  }
}

}  // namespace
}  // namespace tavo::encoder
