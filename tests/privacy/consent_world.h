#pragma once
// The smallest world the consent code runs in: an engine with a memory preference store,
// the framework started on a "consent" node of the test's choosing with only the privacy
// services, the stand-in settings in a temporary data directory, and views whose answers
// a test scripts.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/ui/Ui.h"
#include "framework/core/ConfigTools.h"
#include "framework/core/Core.h"
#include "framework/core/Exceptions.h"
#include "framework/core/TypeName.h"
#include "platform/StandinSettings.h"
#include "platform/Standins.h"
#include "privacy/ApplicationMetadataService.h"
#include "privacy/ConsentService.h"
#include "privacy/PrivacyTypes.h"
#include "support/TempDirectory.h"

namespace consenttest {

using Talvane::Consent::ConsentState;
using Talvane::Consent::ConsentStatus;
using Talvane::Consent::ConsentType;
using Talvane::Consent::ConsentViewResult;
using Talvane::Consent::Task;
using Talvane::Consent::TaskCompletionSource;

// What the scripted views were shown, across instances, in order.
struct ViewJournal {
  struct Shown {
    std::string view;
    std::vector<ConsentState> states;
  };
  std::vector<Shown> shown;
  // The answer of the next Show: set a status for every state, fail, throw, or wait.
  enum class Mode { Grant, Deny, Error, Throw, FaultedTask, Hold } mode = Mode::Grant;
  TaskCompletionSource<ConsentViewResult> held;
  static ViewJournal& Get() {
    static ViewJournal journal;
    return journal;
  }
};

template <int N, std::uint32_t Supported>
class ScriptedView : public Talvane::Consent::IConsentView {
 public:
  ConsentType SupportedConsentTypes() const override { return static_cast<ConsentType>(Supported); }
  Task<ConsentViewResult> Show(const std::vector<ConsentState>& states) override {
    ViewJournal& journal = ViewJournal::Get();
    journal.shown.push_back({"view" + std::to_string(N), states});
    std::vector<ConsentState> answer = states;
    switch (journal.mode) {
      case ViewJournal::Mode::Grant:
      case ViewJournal::Mode::Deny:
        for (ConsentState& s : answer) {
          s.consentStatus = journal.mode == ViewJournal::Mode::Grant ? ConsentStatus::Granted
                                                                     : ConsentStatus::Denied;
        }
        return Task<ConsentViewResult>::FromResult(ConsentViewResult(answer));
      case ViewJournal::Mode::Error:
        return Task<ConsentViewResult>::FromResult(ConsentViewResult::FromError("user left"));
      case ViewJournal::Mode::Throw:
        throw std::runtime_error("view crashed");
      case ViewJournal::Mode::FaultedTask:
        return Task<ConsentViewResult>::FromException(
            std::make_exception_ptr(std::runtime_error("view failed later")));
      case ViewJournal::Mode::Hold:
        journal.held = {};
        return journal.held.task();
    }
    return {};
  }
};

using PrivacyView = ScriptedView<1, 23>;  // PrivacyPolicy | Analytics | Profiling | Over16
using IdentifierView = ScriptedView<2, 8>;
using NarrowView = ScriptedView<3, 1>;  // supports PrivacyPolicy only

inline std::string ViewName(int n) {
  switch (n) {
    case 1: return Talvane::TypeName<PrivacyView>();
    case 2: return Talvane::TypeName<IdentifierView>();
    case 4: return "Talvane.Consent.AdvertisingIdentifierConsentView";
    default: return Talvane::TypeName<NarrowView>();
  }
}

// Engine log lines at or above a level, while it lives.
struct LogLines {
  explicit LogLines(rampline::engine::LogLevel minimum = rampline::engine::LogLevel::Warning) {
    token = rampline::engine::EngineLog::Subscribe([this, minimum](const rampline::engine::LogEntry& e) {
      if (static_cast<int>(e.level) >= static_cast<int>(minimum)) lines.push_back(e.message);
    });
  }
  ~LogLines() { rampline::engine::EngineLog::Unsubscribe(token); }
  bool Has(const std::string& text) const {
    for (const auto& l : lines) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines;
  int token = 0;
};

class ConsentWorld {
 public:
  // `consentNode` is the JSON of the "consent" node; empty leaves the node out.
  explicit ConsentWorld(const std::string& consentNode, const std::string& extraNodes = "",
                        nlohmann::json standins = nlohmann::json::object()) {
    // The mode a test set before making the world holds for the automatic request.
    ViewJournal::Get().shown.clear();
    Talvane::Consent::RegisterPrivacyTypes();
    Talvane::ReflectionUtility::Register<PrivacyView, Talvane::Consent::IConsentView>();
    Talvane::ReflectionUtility::Register<IdentifierView, Talvane::Consent::IConsentView>();
    Talvane::ReflectionUtility::Register<NarrowView, Talvane::Consent::IConsentView>();
    rampline::engine::EngineConfig config;
    config.prefs = rampline::engine::MakeMemoryPreferenceStore();
    engine = std::make_unique<rampline::engine::Engine>(std::move(config));
    rampline::engine::ui::InstallUi(*engine);  // the popup's buttons and the back key
    rampline::platform::StandinOptions options;
    options.dataDir = dir.Path();
    options.headless = true;
    rampline::platform::InstallStandins(*engine, options);
    rampline::platform::StandinSettings::Set(options, std::move(standins));
    std::string document = R"({"diagnostics": {"throwExceptions": "false"})";
    if (!consentNode.empty()) document += R"(, "consent": )" + consentNode;
    if (!extraNodes.empty()) document += ", " + extraNodes;
    document += "}";
    dir.Write("config.json", document);
    Talvane::ConfigTools::Reset();
    Start();
  }
  ~ConsentWorld() {
    Stop();
    ViewJournal::Get().mode = ViewJournal::Mode::Grant;
    Talvane::Core::SetServiceTypes(std::nullopt);
    Talvane::ConfigTools::Reset();
    Talvane::ConfigTools::SetPreferenceStore(nullptr);  // the engine's store goes with it
    Talvane::Exceptions::SetThrowExceptions(false);
  }

  void Start() {
    Talvane::CoreEnvironment environment;
    environment.preferences = &engine->prefs();
    environment.paths.persistentDataPath = dir.Path();
    environment.paths.streamingAssetsPath = dir.Path();
    environment.shippedConfigPath = dir.Path() + "/config.json";
    Talvane::Core::SetServiceTypes(std::vector<std::string>{
        Talvane::TypeName<Talvane::Consent::ConsentService>(),
        Talvane::TypeName<Talvane::Consent::ApplicationMetadataService>()});
    Talvane::Core::Initialize(environment);
    Frames(2);  // the platform's advertising-identifier answer
  }
  void Stop() { Talvane::Core::ShutDown(true); }
  // A second run on the same store: the framework stops and starts again.
  void Restart() {
    Stop();
    Talvane::ConfigTools::Reset();
    Start();
  }

  std::shared_ptr<Talvane::Consent::ConsentService> service() const {
    return Talvane::Core::GetService<Talvane::Consent::ConsentService>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->RunFrame(1.0 / 60);
  }

  TempDirectory dir;
  std::unique_ptr<rampline::engine::Engine> engine;
};

// A "consent" node: one entry per (mask, view number, automatic).
inline std::string ConsentNode(const std::vector<std::tuple<int, int, bool>>& views,
                               const std::string& storage =
                                   "Talvane.Consent.PreferencesConsentStatusData") {
  std::string list;
  for (const auto& [mask, view, automatic] : views) {
    if (!list.empty()) list += ", ";
    list += R"({"consentType": )" + std::to_string(mask) + R"(, "consentViewTypeName": ")" +
            (view == 0 ? std::string("No.Such.View") : ViewName(view)) +
            R"(", "askForConsentAutomatically": )" + (automatic ? "true" : "false") + "}";
  }
  return R"({"consentTypeViewConfigurations": [)" + list + R"(], "consentStatusDataTypeName": ")" +
         storage + "\"}";
}

}  // namespace consenttest
