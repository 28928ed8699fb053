#pragma once
// Where the mediation provider hands each impression's data for upload to the
// publisher's impression server. The tracker component registers a maker here;
// without one the provider makes no tracker and impressions go to analytics only.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace rampline::engine {
class SceneObject;
}

namespace rampline::sdk {

class IAdImpressionTracker {
 public:
  virtual ~IAdImpressionTracker() = default;
  virtual void Initialize() = 0;
  // `data` keeps the network's own types; a negative revenue means the network gave none.
  virtual void TrackImpression(const nlohmann::ordered_json& data, const std::string& networkName,
                               double revenue) = 0;
};

struct AdImpressionTracking {
  static constexpr const char* kObjectName = "AdImpressionTracker";
  // Adds the tracker to `object` and returns it (owned by the object).
  using Maker = std::function<IAdImpressionTracker*(engine::SceneObject& object)>;
  static const Maker& GetMaker();
  static void SetMaker(Maker maker);
};

}  // namespace rampline::sdk
