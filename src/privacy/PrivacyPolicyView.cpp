/*
 * Shows the native privacy popup and turns its closing into the answer of a task. Show puts its
 * request in one static slot, subscribes to the proxy's PopupClosed event and only then calls the
 * native side. The closing comes back through the proxy, whose handler removes the proxy, frees
 * the slot and completes the task, in that order. The slot is what keeps a request alive while its
 * popup is up.
 */
#include "privacy/PrivacyPolicyView.h"

#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/Log.h"
#include "framework/core/NativeProxyUtility.h"
#include "framework/localization/ILocalizationService.h"
#include "framework/core/TextUtility.h"
#include "framework/localization/BiDi.h"
#include "platform/NativeBridge.h"
#include "platform/PrivacyPopupStandin.h"
#include "privacy/ApplicationMetadataService.h"
#include "privacy/PrivacyPolicyViewConfigNode.h"
#include "privacy/PrivacyPolicyViewController.h"

namespace Talvane::Consent {

// One popup request: the promise to complete, the states to hand back as granted, and the token
// that ends its subscription.
struct PrivacyPolicyView::Pending {
  TaskCompletionSource<ConsentViewResult> completion;
  std::vector<ConsentState> states;
  int token = 0;
};

std::shared_ptr<PrivacyPolicyView::Pending>& PrivacyPolicyView::Open() {
  // Static, so every view instance sees the same slot; null means no popup is open.
  static std::shared_ptr<Pending> open;
  return open;
}

bool PrivacyPolicyView::IsOpen() { return Open() != nullptr; }

namespace {

// Filled by position in TextsFor, and all members are strings, so a changed order here would swap
// texts without a compile error.
struct PopupTexts {
  std::string title, content, termsLabel, privacyLabel, acknowledgeLabel, cancelMessage;
};

PopupTexts TextsFor(const PrivacyPolicyViewConfigNode& node) {
  PopupTexts fallback{node.popupTitleText,
                      node.popupContentText,
                      node.termsOfServiceButtonLabelText,
                      node.privacyPolicyButtonLabelText,
                      node.acknowledgeButtonLabelText,
                      node.cancelMessageText};
  // The choice is all or nothing: either the six literal texts of the node or six lookups by key.
  // The literals also serve when localization is wanted but no service exists.
  if (!node.useLocalizationModule) return fallback;
  auto localization = Core::Localization<Localization::ILocalizationService>();
  if (!localization) {
    Log::Error(
        "There is no Localization module in the project. Check your Privacy Policy View Config "
        "Node.");
    return fallback;
  }
  return {localization->GetString(node.popupTitleKey),
          localization->GetString(node.popupContentKey),
          localization->GetString(node.termsOfServiceButtonLabelKey),
          localization->GetString(node.privacyPolicyButtonLabelKey),
          localization->GetString(node.acknowledgeButtonLabelKey),
          localization->GetString(node.cancelMessageKey)};
}

}  // namespace

Task<ConsentViewResult> PrivacyPolicyView::Show(const std::vector<ConsentState>& states) {
  // A popup whose proxy object is gone (its game ended) is open no longer.
  if (Open() && !Utility::NativeProxyUtility::GetNativeProxy<PrivacyPolicyViewController>(
                    PrivacyPolicyViewController::kProxyName)) {
    // The static slot outlives the game's objects; left filled, it would make every later request
    // fail with kAlreadyOpen.
    Open().reset();
  }
  if (Open()) return Task<ConsentViewResult>::FromResult(ConsentViewResult::FromError(kAlreadyOpen));
  auto* controller =
      Utility::NativeProxyUtility::GetOrAddNativeProxy<PrivacyPolicyViewController>(
          PrivacyPolicyViewController::kProxyName);
  // Checked before the slot is taken, so this error leaves nothing to undo.
  if (!controller) {
    return Task<ConsentViewResult>::FromResult(
        ConsentViewResult::FromError("No running game to show the privacy popup in."));
  }
  auto pending = std::make_shared<Pending>();
  pending->states = states;
  Open() = pending;
  // The handler holds the request weakly, so the subscription doesn't keep it alive once the slot
  // lets go.
  std::weak_ptr<Pending> weak = pending;
  pending->token = controller->PopupClosed.Subscribe([weak](const std::string&) {
    auto closed = weak.lock();
    // Ignores a closing whose request is gone or is no longer the one in the slot, such as a
    // second report for the same popup.
    if (!closed || Open() != closed) return;
    if (auto* proxy = Utility::NativeProxyUtility::GetNativeProxy<PrivacyPolicyViewController>(
            PrivacyPolicyViewController::kProxyName)) {
      proxy->PopupClosed.Unsubscribe(closed->token);
    }
    Utility::NativeProxyUtility::RemoveNativeProxy<PrivacyPolicyViewController>(
        PrivacyPolicyViewController::kProxyName);
    // Freed before the task completes, because continuations run inside TrySetResult and one that
    // calls Show again would otherwise be refused. The local closed keeps the request alive for
    // the lines below.
    Open().reset();
    std::vector<ConsentState> granted = closed->states;
    // The earlier status doesn't matter: PrivacyPolicy Unknown and Analytics Denied both come back
    // Granted.
    for (ConsentState& state : granted) state.consentStatus = ConsentStatus::Granted;
    closed->completion.TrySetResult(ConsentViewResult(std::move(granted)));
  });
  // Both addresses stay empty, and are passed on that way, when there is no metadata service.
  std::string privacyPolicyUrl;
  std::string termsOfServiceUrl;
  if (auto metadata = Core::GetService<IApplicationMetadataService>()) {
    privacyPolicyUrl = metadata->GetPrivacyPolicyUrl();
    termsOfServiceUrl = metadata->GetTermsOfServiceUrl();
  }
  auto config = Core::Config();
  auto node = config ? config->GetNode<PrivacyPolicyViewConfigNode>()
                     : std::make_shared<PrivacyPolicyViewConfigNode>();
  rampline::platform::NativeClasses::CallStatic(kPopupClass, "ConfigureTosAndPrivacyPolicyPopup",
                                      {node->pauseGameWhenDisplayingPopup});
  const PopupTexts texts = TextsFor(*node);
  // The desktop popup draws what it is given; right-to-left texts go in display order.
  rampline::platform::PrivacyPopupStandin::SetTextShaper([](const std::string& text) {
    return Utility::TextUtility::IsAnyCharacterRightToLeft(text) ? Localization::BiDi::ApplyBiDi(text)
                                                                 : text;
  });
  // The arguments go by position and are all strings: terms before privacy, for the labels and for
  // the addresses alike.
  rampline::platform::NativeClasses::CallStatic(
      kPopupClass, "ShowTosAndPrivacyPolicyPopup",
      {texts.title, texts.content, texts.termsLabel, texts.privacyLabel, texts.acknowledgeLabel,
       termsOfServiceUrl, privacyPolicyUrl, texts.cancelMessage});
  // The returned task shares its state with the completion, so it still gets its answer after the
  // request is released.
  return pending->completion.task();
}

}  // namespace Talvane::Consent
