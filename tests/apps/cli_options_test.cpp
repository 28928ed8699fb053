// The program's command line and input scripts: good forms parse, bad ones give
// one error line.
#include <gtest/gtest.h>

#include "InputScript.h"
#include "Options.h"

namespace rampline::cli {
namespace {

// Checks two parsers that report failure through an error string in their result: one turns an
// argument list into options, the other turns script text into timed events and a recording
// header. Tables of inputs pin down what is accepted and a fragment of the message for what is
// refused, while separate parses check the values that come out. The tests share no state and run
// no engine, so they can run in any order. A changed message, default or limit in either parser
// shows up here first.
TEST(CommandLine, GoodAndBadOptions) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    // A fragment of the expected message, not the whole, so the wording around it can change
    // without breaking the case.
    const char* errorPart;
  };
  // Limits are tested from both sides: quality 3 passes and 4 fails. The clash between --headless
  // and --screenshot appears in both orders, because the check must not depend on which option is
  // read first.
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
      {{"--record", "session.txt", "--seed", "4"}, true, ""},
      {{"--record", "session.txt", "--headless"}, false, "window session"},
      {{"--record", "session.txt", "--autoplay"}, false, "--autoplay"},
      {{"--record", ""}, false, "non-empty"},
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
    // The message must stay on one line, even when it quotes the user's argument.
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
  }
  // The table looks only at errors, so the parses from here on check that values land in the right
  // fields.
  ParseResult run = ParseOptions({"--headless", "--frames", "120", "--seed", "7"});
  EXPECT_TRUE(run.options.headless);
  // With value_or, an option that was never stored fails the comparison instead of reading an
  // empty optional.
  EXPECT_EQ(run.options.frames.value_or(0), 120);
  EXPECT_EQ(run.options.seed, 7u);
  // No arguments at all gives the default portrait window.
  ParseResult portrait = ParseOptions({});
  EXPECT_EQ(portrait.options.width, 540);
  EXPECT_EQ(portrait.options.height, 960);
  ParseResult landscape = ParseOptions({"--window", "1280x720", "--headless"});
  EXPECT_EQ(landscape.options.width, 1280);
  EXPECT_EQ(landscape.options.height, 720);
  // Quality stays unset unless asked for, which keeps it distinct from level 0. The fallback of -1
  // below lies outside the levels 0 to 3, so it can't pass for a parsed one.
  EXPECT_FALSE(portrait.options.quality.has_value());
  EXPECT_EQ(ParseOptions({"--quality", "2"}).options.quality.value_or(-1), 2);
  // This option takes two values, a count and a directory. The --frames after them shows that
  // parsing resumes at the right argument.
  ParseResult every = ParseOptions({"--screenshot-every", "30", "shots", "--frames", "90"});
  EXPECT_EQ(every.options.screenshotEvery, 30);
  EXPECT_EQ(every.options.screenshotDir, "shots");
  EXPECT_EQ(every.options.frames.value_or(0), 90);
  // The words after prefs are collected in order, but --data-dir and its value are taken out and
  // still set dataDir.
  ParseResult prefs = ParseOptions({"prefs", "get", "Cash", "--data-dir", "/tmp/d"});
  EXPECT_TRUE(prefs.options.prefsCommand);
  EXPECT_EQ(prefs.options.prefsArgs, (std::vector<std::string>{"get", "Cash"}));
  EXPECT_EQ(prefs.options.dataDir, "/tmp/d");
}

TEST(InputScriptFile, ParsesEveryEventAndSortsByTime) {
  // The touch up at 4.0 is written first on purpose, so the events come out right only if they are
  // sorted. The last line has no newline and must still be read.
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
  // An assert, because the indexing below would run past the end if events were missing. The
  // comment and blank lines add none.
  ASSERT_EQ(p.events.size(), 9u);
  EXPECT_EQ(p.events[0].kind, InputEvent::Press);
  // The trailing comment and the spaces before it are not part of the path.
  EXPECT_EQ(p.events[0].argument, "Canvas/Menu/Start");
  EXPECT_EQ(p.events[1].kind, InputEvent::TouchDown);
  EXPECT_FLOAT_EQ(p.events[2].position.x, 700.f);
  EXPECT_EQ(p.events[3].kind, InputEvent::TouchUp);
  // Key names come out in lower case, and a name of two words, such as Left Shift, keeps its
  // space.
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
      {"1.0 touch down 5 5 0", "run.txt:1: touch down needs X Y"},
      {"1.0 touch up 5", "run.txt:1: touch up takes nothing"},
      {"1.0 mouse down", "run.txt:1: mouse down needs left"},
      {"1.0 mouse up thumb", "run.txt:1: mouse up needs left"},
      {"1.0 scroll 1", "run.txt:1: scroll needs DX DY"},
      {"#@ seed -4", "run.txt:1: #@ seed needs"},
      {"1.0 pause\n  #@ window 540", "run.txt:2: #@ window needs"},
      {"#@ window 0x960", "run.txt:1: #@ window needs"},
      {"#@ settings 12zz", "run.txt:1: #@ settings needs"},
      {"#@ frames", "run.txt:1: a recording line needs"},
  };
  for (const auto& [text, error] : cases) {
    InputScriptParse p = ParseInputScript(text, "run.txt");
    EXPECT_NE(p.error.find(error), std::string::npos) << p.error;
    EXPECT_TRUE(p.events.empty());
  }
}

// What --record writes: the finer touch, mouse and scroll events, and the "#@" lines that
// say how the session was made (plain comments to anything that does not read them).
TEST(InputScriptFile, ReadsARecordedSession) {
  // Two pairs of events share a time, at 0.25 and 0.75, and the checks below expect them in file
  // order, so sorting must keep equal times stable. The frames line comes after the events, so
  // header lines have to be read throughout the text.
  const char* text =
      "#@ seed 3\n"
      "#@ window 540x960\n"
      "#@ settings 00ff13\n"
      "#@ clock 1798000000123\n"
      "#@ recorder-version 2\n"
      "0.25 mouse move 10.5 20.5\n"
      "0.25 mouse down left\n"
      "0.5 mouse up middle\n"
      "0.75 touch down 1 2 3\n"
      "0.75 touch up 4 5 3\n"
      "1 scroll 0 -1\n"
      "#@ frames 120\n";
  InputScriptParse p = ParseInputScript(text, "rec.txt");
  ASSERT_TRUE(p.error.empty()) << p.error;
  EXPECT_TRUE(p.header.recorded());
  EXPECT_EQ(p.header.seed.value_or(0), 3u);
  EXPECT_EQ(p.header.width.value_or(0), 540);
  EXPECT_EQ(p.header.height.value_or(0), 960);
  // The digest is kept as text, so its leading zeros survive.
  EXPECT_EQ(p.header.settingsDigest, "00ff13");
  // This value is too large for 32 bits, so the field needs a 64-bit type.
  EXPECT_EQ(p.header.clockStartMs.value_or(0), 1798000000123);
  EXPECT_EQ(p.header.frames.value_or(0), 120);
  ASSERT_EQ(p.events.size(), 6u);
  EXPECT_EQ(p.events[0].kind, InputEvent::MouseMove);
  EXPECT_FLOAT_EQ(p.events[0].position.y, 20.5f);
  EXPECT_EQ(p.events[1].kind, InputEvent::MouseDown);
  // Button names become numbers: left is 0 and middle is 2.
  EXPECT_EQ(p.events[1].button, 0);
  EXPECT_EQ(p.events[2].kind, InputEvent::MouseUp);
  EXPECT_EQ(p.events[2].button, 2);
  EXPECT_EQ(p.events[3].finger, 3);
  EXPECT_EQ(p.events[4].kind, InputEvent::TouchUp);
  // Touch up may stand alone or carry a position and finger, as it does here.
  EXPECT_TRUE(p.events[4].hasPosition);
  EXPECT_FLOAT_EQ(p.events[4].position.x, 4.f);
  EXPECT_EQ(p.events[5].kind, InputEvent::Scroll);
  // A scroll event carries its DX and DY in position, sign included.
  EXPECT_FLOAT_EQ(p.events[5].position.y, -1.f);
  // An ordinary comment does not make a script count as recorded.
  EXPECT_FALSE(ParseInputScript("1.0 pause # a plain script\n", "s.txt").header.recorded());
}

}  // namespace
}  // namespace rampline::cli
