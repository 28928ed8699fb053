/*
 * Plays one video advert on a host scene object and swaps its content in place. Show stores the
 * texture, host and hide handler, then StartCreation wires the player's events and plays. The end
 * of a video, a failure or a click can lead to Next, which loads the following creation into the
 * same square and calls StartCreation again, or Hide when there is none. The service is held
 * weakly, so impressions and clicks are dropped once it is gone.
 */
#include "framework/crosspromo/EmbeddedSquare.h"

#include <exception>

#include "engine/Engine.h"
#include "engine/video/VideoPlayer.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Log.h"
#include "framework/core/ThreadUtility.h"
#include "framework/crosspromo/CrossPromoService.h"

namespace Talvane::CrossPromo {

using rampline::engine::video::VideoPlayer;

EmbeddedSquare::EmbeddedSquare(std::weak_ptr<CrossPromoService> service)
    : service_(std::move(service)) {}

EmbeddedSquare::~EmbeddedSquare() {
  if (auto* player = videoPlayer_.get()) {
    player->loopPointReached.Unsubscribe(endToken_);
    player->firstFrameReady.Unsubscribe(firstFrameToken_);
  }
}

bool EmbeddedSquare::CanBeUsed() {
  if (!isDestroyed) return true;
  Exceptions::Throw(InvalidOperationException(
      "This ad is disposed and should no longer be used. Request new ad through the service."));
  return false;
}

// The arguments are checked before any is stored, so a bad call leaves the square as it was.
// ShowFailed is raised for a disposed square, not for a missing argument.
void EmbeddedSquare::Show(std::shared_ptr<rampline::engine::Texture> targetTexture,
                          rampline::engine::SceneObject* host,
                          HideHandler hideElementDisplayingAdHandler) {
  if (!CanBeUsed()) {
    ShowFailed();
    return;
  }
  if (!hideElementDisplayingAdHandler) {
    Exceptions::Throw(ArgumentNullException("hideElementDisplayingAdHandler"));
    return;
  }
  if (!host) {
    Exceptions::Throw(ArgumentNullException("host"));
    return;
  }
  if (!targetTexture) {
    Exceptions::Throw(ArgumentNullException("targetTexture"));
    return;
  }
  renderTexture_ = std::move(targetTexture);
  hostObject_ = host;
  hideElementDisplayingAd_ = std::move(hideElementDisplayingAdHandler);
  if (Utility::ThreadUtility::IsMainThread()) {
    StartCreation();
  } else {
    // The square may be hidden or released before the main thread runs this, hence the weak
    // pointer and the second isDestroyed check.
    std::weak_ptr<EmbeddedSquare> weak = weak_from_this();
    Utility::ThreadUtility::ExecuteOnMainThread([weak] {
      if (auto self = weak.lock(); self && !self->isDestroyed) self->StartCreation();
    });
  }
}

void EmbeddedSquare::StartCreation() {
  rampline::engine::SceneObject* host = hostObject_.get();
  if (!host) return;
  VideoPlayer* player = videoPlayer_.get();
  if (!player) {
    player = host->AddComponent<VideoPlayer>();
    videoPlayer_ = player;
  }
  player->url = assetUrl;
  player->targetTexture = renderTexture_;
  player->audioEnabled = false;
  player->loopPointReached.Unsubscribe(endToken_);
  // The handlers lock this pointer, so the square must be owned by a shared_ptr; otherwise the
  // lock fails and the player's events are ignored.
  std::weak_ptr<EmbeddedSquare> weak = weak_from_this();
  endToken_ = player->loopPointReached.Subscribe([weak](VideoPlayer&) {
    if (auto self = weak.lock()) self->OnVideoEnd();
  });
  player->firstFrameReady.Unsubscribe(firstFrameToken_);
  firstFrameToken_ = player->firstFrameReady.Subscribe([weak](VideoPlayer&) {
    if (auto self = weak.lock()) self->OnFirstFrame();
  });
  // Automatic advance wins over looping: with the defaults, both flags true, this is false, so the
  // video ends and OnVideoEnd can move on.
  player->isLooping = !AutoDisplayNextCreation && LoopCreationInManualMode;
  player->Play();
  // A failure here runs OnCreativeFailed, Next and possibly StartCreation again, nested in this
  // call. Shown below is raised anew for each creation that gets past this check.
  if (player->failed()) {
    OnCreativeFailed(player->error());
    return;
  }
  Shown();
  Log::Info("[CP] Show embedded square with promoted app id " +
            currentlyDisplayedAdInfo.promotedAppId + ".");
}

void EmbeddedSquare::OnFirstFrame() {
  // The player saw the creation: only now does it count as an impression.
  if (AutoExecuteImpression && !isDestroyed) ExecuteImpression();
}

void EmbeddedSquare::OnCreativeFailed(const std::string& reason) {
  Log::WarningFormat("[CP] Embedded square creation {0} of {1} cannot be played ({2}); "
                     "skipped for this run.",
                     currentlyDisplayedAdInfo.creationId, currentlyDisplayedAdInfo.promotedAppId,
                     reason);
  // Must run before Next, which replaces this callback with the following creation's.
  if (creativeFailed) creativeFailed(reason);
  if (auto* player = videoPlayer_.get()) player->loopPointReached.Unsubscribe(endToken_);
  endToken_ = 0;
  // The failed creation is no longer ready, so the next one (or none) comes up.
  Next();
}

void EmbeddedSquare::ExecuteImpression() {
  if (auto service = service_.lock()) {
    service->ExecuteImpression(AdUnit::EmbeddedSquare, currentlyDisplayedAdInfo);
  }
}

void EmbeddedSquare::OnVideoEnd() {
  VideoPlayer* player = videoPlayer_.get();
  if (player && player->failed()) {
    OnCreativeFailed(player->error());
    return;
  }
  // In manual looping mode neither branch below runs: the player loops on by itself, and its later
  // ends no longer come here.
  if (player) player->loopPointReached.Unsubscribe(endToken_);
  endToken_ = 0;
  if (AutoDisplayNextCreation) {
    Next();
  } else if (!LoopCreationInManualMode) {
    Hide();
  }
}

// The fetched square only carries data: this one keeps its own player, texture, host, flags and
// subscribers. The queue is not advanced here, so without an impression in between the same
// creation can come back.
void EmbeddedSquare::Next() {
  if (!CanBeUsed()) {
    ShowFailed();
    return;
  }
  auto service = service_.lock();
  std::shared_ptr<EmbeddedSquare> next =
      service ? service->GetAd<EmbeddedSquare>(currentlyDisplayedAdInfo.placementIdentifier)
              : nullptr;
  if (!next) {
    Hide();
    return;
  }
  assetUrl = next->assetUrl;
  isVideo = next->isVideo;
  currentlyDisplayedAdInfo = next->currentlyDisplayedAdInfo;
  creativeFailed = next->creativeFailed;
  StartCreation();
}

void EmbeddedSquare::Show() {
  Exceptions::Throw(InvalidOperationException(
      "An embedded square cannot be shown without a texture and a host: treat this ad as an "
      "EmbeddedSquare and call Show(targetTexture, host, hideElementDisplayingAdHandler)."));
}

void EmbeddedSquare::Click() {
  if (isDestroyed || currentClickTask_) return;
  try {
    // The token identifies this click run. It is stored before the service is called, so a run
    // that finishes at once still clears it.
    auto task = std::make_shared<bool>(true);
    currentClickTask_ = task;
    std::weak_ptr<EmbeddedSquare> weak = weak_from_this();
    auto service = service_.lock();
    if (service) {
      service->ExecuteClickAsync(AdUnit::EmbeddedSquare, currentlyDisplayedAdInfo,
                                 [weak, task](bool) {
                                   auto self = weak.lock();
                                   if (self && self->currentClickTask_ == task) {
                                     self->currentClickTask_.reset();
                                   }
                                 });
    } else {
      currentClickTask_.reset();
    }
    Clicked();
    auto node = service ? service->configNode() : nullptr;
    if (!node) {
      Next();
      return;
    }
    switch (node->embeddedSquareConfiguration.behaviourOnClick) {
      case EmbeddedSquareBehaviourOnClick::DoNothing: return;
      case EmbeddedSquareBehaviourOnClick::ShowNextVideo: Next(); return;
      case EmbeddedSquareBehaviourOnClick::Hide: Hide(); return;
    }
    Exceptions::Throw(ArgumentOutOfRangeException("behaviourOnClick", "Unknown click behaviour."));
  } catch (const std::exception& failure) {
    Log::ErrorFormat("[CP] Exception during click.\n{0}", failure.what());
  }
}

void EmbeddedSquare::Hide() {
  if (!CanBeUsed()) return;
  // Set before the callbacks below, so a Hide called from one of them stops at CanBeUsed.
  isDestroyed = true;
  if (VideoPlayer* player = videoPlayer_.get()) {
    player->loopPointReached.Unsubscribe(endToken_);
    player->firstFrameReady.Unsubscribe(firstFrameToken_);
    player->Stop();
    player->engine().Destroy(player);
  }
  videoPlayer_.reset();
  endToken_ = 0;
  if (hideElementDisplayingAd_) hideElementDisplayingAd_(*this);
  hostObject_.reset();
  renderTexture_.reset();
  Hidden();
  // Dropping the subscribers and the handler releases whatever they captured, which could include
  // the square itself.
  Hidden.Clear();
  hideElementDisplayingAd_ = {};
}

// With automatic impressions on, the first frame already counts; counting here too would advance
// the queue twice for one creation.
void EmbeddedSquare::Impress() {
  if (!isDestroyed && !AutoExecuteImpression) ExecuteImpression();
}

}  // namespace Talvane::CrossPromo
