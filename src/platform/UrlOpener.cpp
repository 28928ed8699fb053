/*
 * Screens links by scheme and passes accepted ones to a single process-wide opener that can be
 * replaced. The free OpenUrl classifies a link before the installed opener sees it, so a
 * replacement gets the same screening; the desktop opener classifies again because it can be
 * called directly and needs the scheme. It then logs the link and, for web links with a display
 * present, launches xdg-open.
 */
#include "platform/UrlOpener.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "engine/EngineLog.h"

namespace rampline::platform {
namespace {

// Built on the first call, so code running during static initialisation also finds an opener in
// place.
std::unique_ptr<IUrlOpener>& Backend() {
  static std::unique_ptr<IUrlOpener> backend = std::make_unique<DesktopUrlOpener>();
  return backend;
}

// `prefix` must be lower case, since only `text` is folded. The cast keeps tolower defined for
// bytes above 0x7f.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    // A variable that is set but empty counts as no display.
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// Runs `xdg-open url` detached: the intermediate child forks the opener and exits at
// once, so the opener is adopted by init and nothing is left to reap later.
bool SpawnDesktopOpener(const std::string& url) {
  std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()),
                             nullptr};
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      execvp(argv[0], argv.data());
      // _exit skips the exit handlers and buffered output that the child inherited from the
      // parent.
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  // A signal can interrupt the wait, so EINTR retries; giving up would leave the child unreaped.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

UrlScheme ClassifyUrl(std::string_view url) {
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    // Refuses control characters, spaces and DEL anywhere in the link; bytes from 0x80 up pass.
    if (u < 0x21 || u == 0x7f) return UrlScheme::Unsupported;
  }
  struct Prefix {
    std::string_view text;
    UrlScheme scheme;
  };
  for (const Prefix& p :
       {Prefix{"market://", UrlScheme::Market}, Prefix{"http://", UrlScheme::Http},
        Prefix{"https://", UrlScheme::Https}}) {
    if (StartsWithNoCase(url, p.text)) {
      return url.size() > p.text.size() ? p.scheme : UrlScheme::Unsupported;
    }
  }
  return UrlScheme::Unsupported;
}

bool DesktopUrlOpener::OpenUrl(const std::string& url) {
  const UrlScheme scheme = ClassifyUrl(url);
  if (scheme == UrlScheme::Unsupported) {
    engine::EngineLog::Warning("UrlOpener: refused link '" + url + "'");
    return false;
  }
  engine::EngineLog::Info("UrlOpener: " + url);
  // A desktop has no store application: store links are only logged.
  if (scheme == UrlScheme::Market) return true;
  // Without a display the log line is the whole effect, and the call still reports success.
  if (!HasDisplay()) return true;
  if (!SpawnDesktopOpener(url)) {
    engine::EngineLog::Warning("UrlOpener: could not start the desktop's link opener");
    return false;
  }
  return true;
}

IUrlOpener& UrlOpener() { return *Backend(); }

// Hands the previous opener to the caller, who can pass it back later to restore it; null installs
// a new desktop opener, so Backend is not left empty.
std::unique_ptr<IUrlOpener> SetUrlOpener(std::unique_ptr<IUrlOpener> opener) {
  std::unique_ptr<IUrlOpener> previous = std::move(Backend());
  Backend() = opener ? std::move(opener) : std::make_unique<DesktopUrlOpener>();
  return previous;
}

bool OpenUrl(const std::string& url) {
  if (ClassifyUrl(url) == UrlScheme::Unsupported) {
    engine::EngineLog::Warning("UrlOpener: refused link '" + url + "'");
    return false;
  }
  return UrlOpener().OpenUrl(url);
}

}  // namespace rampline::platform
