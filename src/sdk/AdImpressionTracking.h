#pragma once
// Where the mediation provider hands each impression's data for upload to the
// publisher's impression server. The tracker component registers a maker here;
// without one the provider makes no tracker and impressions go to analytics only.
#include <functional>
#include <map>
#include <string>

namespace rampline::engine {
class SceneObject;
}

namespace rampline::sdk {

class IAdImpressionTracker {
 public:
  virtual ~IAdImpressionTracker() = default;
  virtual void Initialize() = 0;
  virtual void TrackImpression(const std::map<std::string, std::string>& data,
                               const std::string& networkName, double revenue) = 0;
};

struct AdImpressionTracking {
  static constexpr const char* kObjectName = "AdImpressionTracker";
  // Adds the tracker to `object` and returns it (owned by the object).
  using Maker = std::function<IAdImpressionTracker*(engine::SceneObject& object)>;
  static const Maker& GetMaker();
  static void SetMaker(Maker maker);
};

}  // namespace rampline::sdk
