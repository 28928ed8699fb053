#pragma once
// The embedded-square advert: a looping video of the promoted app played by the engine
// into a render texture on a host scene object, inside the game's own screen. Each
// creation counts one impression (which advances the placement's queue) once its first
// picture is drawn; at the end of a video it moves on to the next ready creation, loops,
// or hides, by its flags. A creation that cannot be played is reported through
// creativeFailed (failed for the run, its cached file removed) and skipped. A hidden square is disposed: using it again is reported through the exception
// policy. Main thread (Show moves itself there).
#include <functional>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Texture.h"
#include "framework/crosspromo/CrossPromoTypes.h"
#include "framework/crosspromo/IAd.h"

namespace rampline::engine::video {
class VideoPlayer;
}

namespace Talvane::CrossPromo {

class CrossPromoService;

class EmbeddedSquare : public IAd, public std::enable_shared_from_this<EmbeddedSquare> {
 public:
  static constexpr AdUnit kAdUnit = AdUnit::EmbeddedSquare;
  using HideHandler = std::function<void(EmbeddedSquare&)>;

  explicit EmbeddedSquare(std::weak_ptr<CrossPromoService> service = {});
  ~EmbeddedSquare() override;

  std::string assetUrl;
  bool isVideo = false;
  DisplayedAdInfo currentlyDisplayedAdInfo;
  bool isDestroyed = false;
  bool AutoExecuteImpression = true;
  bool AutoDisplayNextCreation = true;
  bool LoopCreationInManualMode = true;
  // Told when the current creation cannot be played, with the reason; set by the controller
  // that made the square (and taken over from the next square on Next()).
  std::function<void(const std::string& reason)> creativeFailed;

  void Show(std::shared_ptr<rampline::engine::Texture> targetTexture,
            rampline::engine::SceneObject* host, HideHandler hideElementDisplayingAdHandler);
  void Next();

  // Always unsupported: a square needs a texture and a host (the three-argument Show).
  void Show() override;
  void Click() override;
  void Hide() override;
  void Destroy() override { Hide(); }
  void Impress() override;

  bool clickInFlight() const { return currentClickTask_ != nullptr; }
  rampline::engine::video::VideoPlayer* videoPlayer() const { return videoPlayer_.get(); }

 private:
  bool CanBeUsed();
  void StartCreation();
  void OnVideoEnd();
  void OnFirstFrame();
  // The current creation cannot be played: reported, then the square moves on or hides.
  void OnCreativeFailed(const std::string& reason);
  void ExecuteImpression();

  std::weak_ptr<CrossPromoService> service_;
  rampline::engine::Handle<rampline::engine::video::VideoPlayer> videoPlayer_;
  rampline::engine::Handle<rampline::engine::SceneObject> hostObject_;
  std::shared_ptr<rampline::engine::Texture> renderTexture_;
  HideHandler hideElementDisplayingAd_;
  std::shared_ptr<bool> currentClickTask_;  // set while a click run is in flight
  int endToken_ = 0;
  int firstFrameToken_ = 0;
};

}  // namespace Talvane::CrossPromo
