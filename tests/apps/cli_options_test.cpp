// The program's command line and input scripts: good forms parse, bad ones give
// one error line.
#include <gtest/gtest.h>

#include "InputScript.h"
#include "Options.h"

namespace rampline::cli {
namespace {

TEST(CommandLine, GoodAndBadOptions) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    const char* errorPart;
  };
  const Case cases[] = {
      {{}, true, ""},
      {{"--headless", "--frames", "120", "--seed", "7", "--autoplay"}, true, ""},
      {{"--dump-state", "out.json", "--screenshot", "shot.png", "--data-dir", "/tmp/x"}, true, ""},
      {{"--frames", "-3"}, false, "--frames"},
      {{"--frames", "12x"}, false, "--frames"},
      {{"--seed"}, false, "needs a value"},
      {{"--wat"}, false, "unknown option '--wat'"},
      {{"--dump-state", ""}, false, "non-empty"},
      {{"prefs", "get", "Cash", "--data-dir", "/tmp/d"}, true, ""},
      {{"--screenshot-every", "60", "shots"}, true, ""},
      {{"--screenshot-every", "0", "shots"}, false, "positive"},
      {{"--screenshot-every", "60"}, false, "needs a value"},
      {{"--screenshot-every", "60", ""}, false, "non-empty"},
      {{"--headless", "--screenshot-every", "60", "shots"}, false, "--headless"},
      {{"--headless", "--screenshot", "shot.png"}, false, "--headless"},
      {{"--screenshot", "shot.png", "--headless"}, false, "--headless"},
      {{"--log-level", "warning", "--log-filter", "Talvane.CrossPromo=info"}, true, ""},
      {{"--log-level", "verbose"}, false, "--log-level"},
      {{"--log-level"}, false, "needs a value"},
      {{"--log-filter", "Talvane..CrossPromo"}, false, "--log-filter"},
      {{"--promo-server", "http://promo.test:8443"}, true, ""},
      {{"--promo-server", "file:///tmp/q"}, false, "http or https"},
      {{"--promo-server"}, false, "needs a value"},
      {{"--window", "1280x720"}, true, ""},
      {{"--window", "720"}, false, "--window needs WIDTHxHEIGHT"},
      {{"--window", "0x960"}, false, "--window"},
      {{"--window", "-540x960"}, false, "--window"},
      {{"--window", "540x960x2"}, false, "--window"},
      {{"--window", "99999x960"}, false, "--window"},
      {{"--window", "x"}, false, "--window"},
      {{"--window"}, false, "needs a value"},
      {{"--quality", "auto"}, true, ""},
      {{"--quality", "3"}, true, ""},
      {{"--quality", "4"}, false, "--quality needs auto or a level from 0 to 3"},
      {{"--quality", "-1"}, false, "--quality"},
      {{"--quality", "high"}, false, "--quality"},
      {{"--quality"}, false, "needs a value"},
  };
  for (const Case& c : cases) {
    ParseResult r = ParseOptions(c.args);
    EXPECT_EQ(r.error.empty(), c.ok) << r.error;
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
  }
  ParseResult run = ParseOptions({"--headless", "--frames", "120", "--seed", "7"});
  EXPECT_TRUE(run.options.headless);
  EXPECT_EQ(run.options.frames.value_or(0), 120);
  EXPECT_EQ(run.options.seed, 7u);
  ParseResult portrait = ParseOptions({});
  EXPECT_EQ(portrait.options.width, 540);
  EXPECT_EQ(portrait.options.height, 960);
  ParseResult landscape = ParseOptions({"--window", "1280x720", "--headless"});
  EXPECT_EQ(landscape.options.width, 1280);
  EXPECT_EQ(landscape.options.height, 720);
  EXPECT_FALSE(portrait.options.quality.has_value());
  EXPECT_EQ(ParseOptions({"--quality", "2"}).options.quality.value_or(-1), 2);
  ParseResult every = ParseOptions({"--screenshot-every", "30", "shots", "--frames", "90"});
  EXPECT_EQ(every.options.screenshotEvery, 30);
  EXPECT_EQ(every.options.screenshotDir, "shots");
  EXPECT_EQ(every.options.frames.value_or(0), 90);
  ParseResult prefs = ParseOptions({"prefs", "get", "Cash", "--data-dir", "/tmp/d"});
  EXPECT_TRUE(prefs.options.prefsCommand);
  EXPECT_EQ(prefs.options.prefsArgs, (std::vector<std::string>{"get", "Cash"}));
  EXPECT_EQ(prefs.options.dataDir, "/tmp/d");
}

TEST(InputScriptFile, ParsesEveryEventAndSortsByTime) {
  const char* text =
      "# a run\n"
      "4.0 touch up\n"
      "0.5 press Canvas/Menu/Start   # tap\n"
      "1.0 touch down 640 360\n"
      "1.2 touch move 700 360\n"
      "\n"
      "6.0 key down Space\n"
      "6.5 key up space\n"
      "7.0 key down Left Shift\n"
      "8.0 pause\n"
      "9.0 resume";
  InputScriptParse p = ParseInputScript(text, "run.txt");
  ASSERT_TRUE(p.error.empty()) << p.error;
  ASSERT_EQ(p.events.size(), 9u);
  EXPECT_EQ(p.events[0].kind, InputEvent::Press);
  EXPECT_EQ(p.events[0].argument, "Canvas/Menu/Start");
  EXPECT_EQ(p.events[1].kind, InputEvent::TouchDown);
  EXPECT_FLOAT_EQ(p.events[2].position.x, 700.f);
  EXPECT_EQ(p.events[3].kind, InputEvent::TouchUp);
  EXPECT_EQ(p.events[4].argument, "space");
  EXPECT_EQ(p.events[6].argument, "left shift");
  EXPECT_EQ(p.events[8].kind, InputEvent::Resume);
}

TEST(InputScriptFile, ErrorsNameTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"abc press X", "run.txt:1: expected a time"},
      {"1.0 touch down 5", "run.txt:1: touch down needs X Y"},
      {"\n\n2.0 jump", "run.txt:3: unknown event"},
      {"1.0 press", "run.txt:1: press needs one object path"},
      {"-1 pause", "run.txt:1: expected a time"},
      {"nan pause", "run.txt:1: expected a time"},
      {"0.5 pause\ninf resume", "run.txt:2: expected a time"},
      {"1.0 touch down nan 3", "run.txt:1: touch down needs X Y"},
      {"1.0 key down\n", "run.txt:1: unknown event"},
      {"# start\n1.0 key down hyperspace", "run.txt:2: unknown key 'hyperspace'"},
  };
  for (const auto& [text, error] : cases) {
    InputScriptParse p = ParseInputScript(text, "run.txt");
    EXPECT_NE(p.error.find(error), std::string::npos) << p.error;
    EXPECT_TRUE(p.events.empty());
  }
}

}  // namespace
}  // namespace rampline::cli
