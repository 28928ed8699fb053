/*
 * Asks the user for consent through configured views and stores the answers. Initialization turns
 * the configuration node into a list of views, each with the types it asks for, sorted by
 * priority; a request then walks that list one view at a time, each view's answer starting the
 * next. Answers gather in a shared request and reach the status controller only after the last
 * view has answered, so an error on the way stores nothing. Continuations hold a weak token that
 * expires when the service stops, and check it before touching the service.
 */
#include "privacy/ConsentService.h"

#include <algorithm>
#include <exception>

#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/Log.h"
#include "framework/core/ReflectionUtility.h"

namespace Talvane::Consent {

namespace {
constexpr const char* kService = "ConsentService";
constexpr const char* kAsk = "AskForConsentAsync";
constexpr const char* kNode = "ConsentConfigNode";

// Gives the position of a single type in kConsentTypeValues, which is also its position in a
// snapshot. A mask of several types or None equals no entry and yields -1, so callers with
// unchecked input must test for that before indexing.
int IndexOf(ConsentType single) {
  for (int i = 0; i < 5; ++i) {
    if (kConsentTypeValues[i] == single) return i;
  }
  return -1;
}
}  // namespace

// The state of one AskForConsentAsync call, shared by the continuations that carry it from view to
// view and completed through `done`.
struct ConsentService::Request {
  ConsentType type = ConsentType::None;
  // The statuses before the first view was shown, in kConsentTypeValues order; ApplyConsentStates
  // compares the answers with these.
  std::vector<ConsentStatus> snapshot;
  std::vector<ConsentState> collected;
  // Index in consentViewsInfo of the next view to consider; it only moves forward, so no view is
  // shown twice for one request.
  std::size_t nextView = 0;
  TaskCompletionSource<ConsentViewResult> done;
};

ConsentService::ConsentService() = default;
ConsentService::~ConsentService() = default;

// A mask ranks by its most urgent type: one holding the types at positions 1 and 3 of
// kPriorityOrder gives 1 and goes before a mask holding only position 2. An empty mask gives 5 and
// sorts last.
int ConsentService::Priority(ConsentType mask) {
  for (int i = 0; i < 5; ++i) {
    if (Intersects(mask, kPriorityOrder[i])) return i;
  }
  return 5;
}

// Null until the start-up request has been made, and still null if no automatic type was found
// Unknown.
const Task<ConsentViewResult>* ConsentService::AutomaticRequest() const {
  return automaticRequest_.get();
}

bool ConsentService::OnInitialize() {
  // A fresh token for each start: continuations left from an earlier run watch the old one, so
  // they stay expired even after the service is initialized again.
  alive_ = std::make_shared<bool>(true);
  auto config = Core::Config();
  if (!config || !config->Tree()->GetPropertyTree(ConsentConfigNode::ConfigKey)) {
    Log::ErrorFormat("'{0}' is not set up. This is required for {1} to work.", kNode, kService);
    return true;  // the service exists but must not be used
  }
  auto node = config->GetNode<ConsentConfigNode>();
  consentStatusController = std::make_shared<ConsentStatusController>(node->consentStatusDataTypeName);
  // The handler captures `this`, so the token is kept for OnDeinitialize to unsubscribe with.
  controllerToken_ = consentStatusController->ConsentStatusChanged.Subscribe(
      [this](ConsentType type, ConsentStatus status) { ConsentStatusChanged(type, status); });

  if (node->consentTypeViewConfigurations) {
    for (const ConsentTypeViewConfiguration& c : *node->consentTypeViewConfigurations) {
      if (c.consentViewTypeName.empty()) continue;
      const ViewInfo* view = ResolveView(c.consentViewTypeName);
      if (!view) continue;
      // Entries naming the same view are merged into one, so the user sees it once for all its
      // types: masks 0b001 and 0b100 become 0b101. The pointer from ResolveView serves only as a
      // found check, as a later push_back may move the elements.
      for (ViewInfo& info : consentViewsInfo) {
        if (info.typeName == c.consentViewTypeName) info.mask = info.mask | c.Types();
      }
      supportedConsentTypes = supportedConsentTypes | c.Types();
    }
  }
  // Sorting has to wait until the masks are complete, since the rank comes from them. Being
  // stable, it keeps the configured order for views of equal rank.
  std::stable_sort(consentViewsInfo.begin(), consentViewsInfo.end(),
                   [](const ViewInfo& a, const ViewInfo& b) {
                     return Priority(a.mask) < Priority(b.mask);
                   });
  if (!node->consentManagementViewTypeName.empty()) {
    const std::string& name = node->consentManagementViewTypeName;
    auto it = std::find_if(consentViewsInfo.begin(), consentViewsInfo.end(),
                           [&name](const ViewInfo& v) { return v.typeName == name; });
    // The management view may be one of the asking views or a type named only for this purpose.
    // Either way it gets its own ViewInfo, independent of the list; the mask plays no part when it
    // is opened.
    if (it != consentViewsInfo.end()) {
      consentConfigurationView = std::make_shared<ViewInfo>(*it);
    } else if (const TypeInfo* type = ReflectionUtility::GetTypeIncludingFormerNames(name);
               type && type->IsA(TypeName<IConsentView>())) {
      consentConfigurationView = std::make_shared<ViewInfo>(ViewInfo{type, name, ConsentType::None});
    } else {
      Log::ErrorFormat("{0} consent view type '{1}' not found. Check '{2}'.", kService, name, kNode);
    }
  }
  // Comes last because the request it may start reads supportedConsentTypes and walks the sorted
  // view list.
  AskForConsentAutomatically(*node);
  return true;
}

// Views are resolved once per distinct name; an unknown one is reported each time it is
// configured, since each such entry is skipped.
const ConsentService::ViewInfo* ConsentService::ResolveView(const std::string& typeName) {
  for (const ViewInfo& info : consentViewsInfo) {
    if (info.typeName == typeName) return &info;
  }
  const TypeInfo* type = ReflectionUtility::GetTypeIncludingFormerNames(typeName);
  if (!type || type->IsAbstract() || !type->IsA(TypeName<IConsentView>())) {
    Log::ErrorFormat("{0} consent view type '{1}' not found. Check '{2}'.", kService, typeName,
                     kNode);
    return nullptr;
  }
  consentViewsInfo.push_back({type, typeName, ConsentType::None});
  return &consentViewsInfo.back();
}

// Clearing the supported types makes later requests for any type fail at once, and dropping the
// token stops the pending ones at their next check. The handler is unsubscribed because the
// controller outlives this call and would go on calling into the service.
void ConsentService::OnDeinitialize() {
  // The status controller stays until the service itself goes: a stopped service still
  // answers the stored statuses.
  if (consentStatusController) consentStatusController->ConsentStatusChanged.Unsubscribe(controllerToken_);
  consentViewsInfo.clear();
  supportedConsentTypes = ConsentType::None;
  consentConfigurationView.reset();
  alive_.reset();
}

// Collects the types marked for asking at start, waits for the stored statuses to be ready, then
// asks only for those still Unknown, so a type already decided is not what triggers a dialog on
// the next start.
void ConsentService::AskForConsentAutomatically(const ConsentConfigNode& node) {
  Log::InfoFormat("{0} {1}", kService, "AskForConsentAutomatically");
  ConsentType automatic = ConsentType::None;
  if (!node.consentTypeViewConfigurations) {
    automatic = ConsentType::All;
  } else {
    for (const ConsentTypeViewConfiguration& c : *node.consentTypeViewConfigurations) {
      if (c.askForConsentAutomatically && !c.consentViewTypeName.empty()) {
        automatic = automatic | c.Types();
      }
    }
  }
  std::weak_ptr<bool> alive = alive_;
  // Held weakly: the wait's continuation lives in the controller's own pending request.
  std::weak_ptr<ConsentStatusController> weakController = consentStatusController;
  consentStatusController->WaitForInitialization().ContinueWith([this, alive, weakController,
                                                                 automatic](const Task<bool>&) {
    auto controller = weakController.lock();
    // The token is tested before any member is used, as `this` may be gone by the time the wait
    // ends.
    if (alive.expired() || !controller) return;
    ConsentType unknown = ConsentType::None;
    for (ConsentType single : kConsentTypeValues) {
      if (Intersects(automatic, single) &&
          controller->GetConsentStatus(single) == ConsentStatus::Unknown) {
        unknown = unknown | single;
      }
    }
    if (unknown == ConsentType::None) return;
    automaticRequest_ = std::make_unique<Task<ConsentViewResult>>(AskForConsentAsync(unknown));
    // Nobody awaits the automatic request: its failure is only worth a line.
    automaticRequest_->ContinueWith([](const Task<ConsentViewResult>& task) {
      if (task.IsFaulted()) {
        // An exception_ptr gives no access to its message, so it is rethrown here just to be
        // caught and logged.
        try {
          std::rethrow_exception(task.Exception());
        } catch (const std::exception& failure) {
          Log::ErrorFormat("{0} {1} failed: {2}", kService, "AskForConsentAutomatically",
                           failure.what());
        } catch (...) {
          Log::ErrorFormat("{0} {1} failed", kService, "AskForConsentAutomatically");
        }
      } else if (task.Result().HasError()) {
        Log::WarningFormat("{0} {1} ended with the error '{2}'", kService,
                           "AskForConsentAutomatically", task.Result().Error());
      }
    });
  });
}

// Takes exactly one type, since a mask could cover types with different statuses. A mask, or a
// service without its configuration, answers Unknown.
ConsentStatus ConsentService::GetConsentStatus(ConsentType type) {
  if (!IsSingle(type)) {
    Log::WarningFormat(
        "{0} {1} invalid '{2}'. {1} method does not support '{2}' parameter in form of bitmask.",
        kService, "GetConsentStatus", "consentType");
    return ConsentStatus::Unknown;
  }
  return consentStatusController ? consentStatusController->GetConsentStatus(type)
                                 : ConsentStatus::Unknown;
}

// Unlike the getter this accepts a mask and gives each type in it the same status; without a
// controller it does nothing.
void ConsentService::SetConsentStatus(ConsentType type, ConsentStatus status) {
  if (!consentStatusController) return;
  for (ConsentType single : kConsentTypeValues) {
    if (Intersects(type, single)) consentStatusController->SetConsentStatus(single, status);
  }
}

// Reads every status in kConsentTypeValues order, so that IndexOf finds a type's entry. The
// controller must exist, which the callers check first.
std::vector<ConsentStatus> ConsentService::Snapshot() {
  std::vector<ConsentStatus> snapshot;
  for (ConsentType single : kConsentTypeValues) {
    snapshot.push_back(consentStatusController->GetConsentStatus(single));
  }
  return snapshot;
}

// Pairs each type of the mask with its status from the snapshot rather than the current one, so
// all views of a request start from the same picture.
std::vector<ConsentState> ConsentService::StatesOf(ConsentType mask,
                                                   const std::vector<ConsentStatus>& snapshot) const {
  std::vector<ConsentState> states;
  for (ConsentType single : kConsentTypeValues) {
    if (Intersects(mask, single)) states.push_back({single, snapshot[IndexOf(single)]});
  }
  return states;
}

// Refuses the whole request if even one type has no view: asking for 0b0111 with 0b0011 supported
// leaves 0b0100 and shows nothing. Otherwise the returned task completes when the last view has
// answered, or earlier on an error, an exception or a stop.
Task<ConsentViewResult> ConsentService::AskForConsentAsync(ConsentType type) {
  const ConsentType unsupported = type & ~supportedConsentTypes;
  if (unsupported != ConsentType::None || !consentStatusController) {
    Log::ErrorFormat(
        "{0} {1} unable to ask for consent of type '{2}'. Supported consent types are '{3}'. "
        "Configure consent views for missing types in '{4}'.",
        kService, kAsk, ToString(unsupported), ToString(supportedConsentTypes), kNode);
    return Task<ConsentViewResult>::FromResult(
        ConsentViewResult::FromError("Unable to ask for consent. Unsupported consent type."));
  }
  auto request = std::make_shared<Request>();
  request->type = type;
  std::weak_ptr<bool> alive = alive_;
  consentStatusController->WaitForInitialization().ContinueWith(
      [this, alive, request](const Task<bool>&) {
        if (alive.expired()) {
          request->done.TrySetResult(ConsentViewResult::FromError("Consent service stopped."));
          return;
        }
        // Taken only after the controller is initialized, so the views and the later comparison
        // work from the stored statuses.
        request->snapshot = Snapshot();
        ShowNext(request);
      });
  return request->done.task();
}

// Shows the next view that covers a requested type and returns; the view's continuation calls this
// again. When no view is left, the collected answers are applied before the task completes, so a
// caller that continues from it finds them stored.
void ConsentService::ShowNext(const std::shared_ptr<Request>& request) {
  while (request->nextView < consentViewsInfo.size() &&
         !Intersects(consentViewsInfo[request->nextView].mask, request->type)) {
    ++request->nextView;
  }
  if (request->nextView >= consentViewsInfo.size()) {
    ApplyConsentStates(request->collected, request->snapshot);
    request->done.TrySetResult(ConsentViewResult(request->collected));
    return;
  }
  // A copy, because OnDeinitialize may clear the list while the view is open. The index moves on
  // now so that the continuation resumes after this view.
  const ViewInfo info = consentViewsInfo[request->nextView++];
  Log::InfoFormat("{0} {1} for type {2} using view {3}.", kService, kAsk, ToString(info.mask),
                  info.typeName);
  std::shared_ptr<IConsentView> view = ReflectionUtility::CreateInstance<IConsentView>(*info.type);
  // The view must support its whole configured mask, not just the requested part, because it is
  // shown with the states of the whole mask.
  if (!view || !Contains(view->SupportedConsentTypes(), info.mask)) {
    // For the log only: the unsupported types narrowed to those requested. With a mask of 0b011, a
    // view supporting 0b001 and a request for 0b010, it is 0b010. If no view could be created, the
    // whole mask is reported.
    const ConsentType missing =
        view ? (info.mask & ~view->SupportedConsentTypes()) & request->type : info.mask;
    Log::ErrorFormat(
        "{0} {1} '{2}' does not support consent types '{3}'. Asking for consent type '{4}' "
        "failed. Fix configuration in '{5}'.",
        kService, kAsk, info.typeName, ToString(missing), ToString(request->type), kNode);
    request->done.TrySetResult(
        ConsentViewResult::FromError("Configuration error. Invalid consent type for view."));
    return;
  }
  Task<ConsentViewResult> shown;
  // A view that throws before returning its task is reported through the request's task, the same
  // way as one whose task fails.
  try {
    shown = view->Show(StatesOf(info.mask, request->snapshot));
  } catch (...) {
    request->done.TrySetException(std::current_exception());
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  // The view is kept until it answers.
  shown.ContinueWith([this, alive, request, info, view](const Task<ConsentViewResult>& task) {
    if (task.IsFaulted()) {
      request->done.TrySetException(task.Exception());
      return;
    }
    const ConsentViewResult& result = task.Result();
    std::string outcome = std::string(kService) + " " + kAsk + " for type " +
                          ToString(info.mask) + " using view " + info.typeName + ". Result is ";
    if (result.HasError()) {
      outcome += "an error: '" + result.Error() + "'.";
    } else {
      for (const ConsentState& state : result.ConsentsStates()) {
        outcome += "\n" + ToString(state.consentType) + " : " + ToString(state.consentStatus);
      }
    }
    Log::Info(outcome);
    // One view's error ends the request: the remaining views are not shown and the answers
    // collected so far are dropped.
    if (result.HasError()) {
      request->done.TrySetResult(result);
      return;
    }
    for (const ConsentState& state : result.ConsentsStates()) request->collected.push_back(state);
    // The view may have been open while the service stopped; its answer is then discarded, since
    // going on would use the service's members.
    if (alive.expired()) {
      request->done.TrySetResult(ConsentViewResult::FromError("Consent service stopped."));
      return;
    }
    ShowNext(request);
  });
}

// Stores only the answers that differ from the snapshot. A view that returns its states unchanged,
// as the advertising-identifier one does, therefore causes no write, log line or event.
void ConsentService::ApplyConsentStates(const std::vector<ConsentState>& states,
                                        const std::vector<ConsentStatus>& snapshot) {
  bool changed = false;
  for (const ConsentState& state : states) {
    const int index = IndexOf(state.consentType);
    if (index < 0) continue;  // a view answered a mask or None: nothing to store
    if (snapshot[index] == state.consentStatus) continue;
    consentStatusController->SetConsentStatus(state.consentType, state.consentStatus);
    // A status the storage refuses (the advertising identifier follows the device) did not
    // change: no line and no event claim it did.
    if (consentStatusController->GetConsentStatus(state.consentType) != state.consentStatus) continue;
    Log::InfoFormat("{0} {1} consent type '{2}' status changed from '{3}' to '{4}'.", kService,
                    "ApplyConsentStatusChange", ToString(state.consentType),
                    ToString(snapshot[index]), ToString(state.consentStatus));
    ConsentStatusChanged(state.consentType, state.consentStatus);
    changed = true;
  }
  // Saves once after the whole batch, and not at all if no status really changed.
  if (changed) consentStatusController->SaveConsentStatuses();
}

// Opens the management view with the states of all types, whatever is configured for asking, and
// applies its answers by the same rules as a request.
Task<ConsentViewResult> ConsentService::OpenConsentManagementAsync() {
  if (!consentConfigurationView || !consentStatusController) {
    return Task<ConsentViewResult>::FromResult(
        ConsentViewResult::FromError("Configuration consent view is not configured."));
  }
  std::vector<ConsentStatus> snapshot = Snapshot();
  auto view = ReflectionUtility::CreateInstance<IConsentView>(*consentConfigurationView->type);
  if (!view) {
    return Task<ConsentViewResult>::FromResult(
        ConsentViewResult::FromError("Configuration consent view is not configured."));
  }
  TaskCompletionSource<ConsentViewResult> done;
  Task<ConsentViewResult> shown;
  try {
    shown = view->Show(StatesOf(ConsentType::All, snapshot));
  } catch (...) {
    done.TrySetException(std::current_exception());
    return done.task();
  }
  std::weak_ptr<bool> alive = alive_;
  shown.ContinueWith([this, alive, snapshot, done, view](const Task<ConsentViewResult>& task) mutable {
    if (task.IsFaulted()) {
      done.TrySetException(task.Exception());
      return;
    }
    // If the service stopped meanwhile, nothing is stored, but the caller still receives the
    // view's own result.
    if (!task.Result().HasError() && !alive.expired()) {
      ApplyConsentStates(task.Result().ConsentsStates(), snapshot);
    }
    done.TrySetResult(task.Result());
  });
  return done.task();
}

}  // namespace Talvane::Consent
