#pragma once
// The framework's consent service. At its start it reads the "consent" node, makes the
// status controller, builds the table of views (one per view class, with the mask of
// every type configured for it, in priority order) and asks the automatic types whose
// status is still Unknown. Requests show each matching view in turn and apply what the
// views answered against a snapshot taken before the first view: one change event per
// changed type, then one save. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "framework/core/CoreService.h"
#include "privacy/ConsentConfigNode.h"
#include "privacy/ConsentStatusController.h"
#include "privacy/IConsentService.h"
#include "privacy/IConsentView.h"

namespace Talvane {
class TypeInfo;
}

namespace Talvane::Consent {

class ConsentService : public IConsentService, public CoreService {
 public:
  // Views in priority order by the first of these types their mask holds.
  static constexpr ConsentType kPriorityOrder[] = {
      ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
      ConsentType::Over16YearsOld, ConsentType::AdvertisingIdentifier};

  struct ViewInfo {
    const TypeInfo* type = nullptr;
    std::string typeName;
    ConsentType mask = ConsentType::None;
  };

  ConsentService();
  ~ConsentService() override;

  ConsentStatus GetConsentStatus(ConsentType type) override;
  void SetConsentStatus(ConsentType type, ConsentStatus status) override;
  Task<ConsentViewResult> AskForConsentAsync(ConsentType type) override;
  Task<ConsentViewResult> OpenConsentManagementAsync() override;

  ConsentType SupportedConsentTypes() const { return supportedConsentTypes; }
  const std::vector<ViewInfo>& ConsentViewsInfo() const { return consentViewsInfo; }
  // The automatic request of the start, once formed (tests, automation).
  const Task<ConsentViewResult>* AutomaticRequest() const;

  // A view's priority: the position of the first priority type in its mask; 5 for none.
  static int Priority(ConsentType mask);

 protected:
  bool OnInitialize() override;
  void OnDeinitialize() override;

 private:
  struct Request;
  void AskForConsentAutomatically(const ConsentConfigNode& node);
  void ShowNext(const std::shared_ptr<Request>& request);
  void ApplyConsentStates(const std::vector<ConsentState>& states,
                          const std::vector<ConsentStatus>& snapshot);
  std::vector<ConsentStatus> Snapshot();
  std::vector<ConsentState> StatesOf(ConsentType mask,
                                     const std::vector<ConsentStatus>& snapshot) const;
  const ViewInfo* ResolveView(const std::string& typeName);

  std::vector<ViewInfo> consentViewsInfo;
  ConsentType supportedConsentTypes = ConsentType::None;
  std::shared_ptr<ViewInfo> consentConfigurationView;
  std::shared_ptr<ConsentStatusController> consentStatusController;
  int controllerToken_ = 0;
  std::shared_ptr<bool> alive_;  // requests in flight check it before touching the service
  std::unique_ptr<Task<ConsentViewResult>> automaticRequest_;
};

}  // namespace Talvane::Consent
