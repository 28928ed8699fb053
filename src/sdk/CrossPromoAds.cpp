/*
 * Keeps the one registered cross-promotion source in an atomic pointer, so a concurrent reader
 * gets either the old or the new one.
 */
#include "sdk/CrossPromoAds.h"

#include <atomic>

namespace rampline::sdk {
namespace {
std::atomic<ICrossPromoAdSource*> source{nullptr};
}  // namespace

ICrossPromoAdSource* CrossPromoAds::Source() { return source.load(); }
void CrossPromoAds::SetSource(ICrossPromoAdSource* newSource) { source.store(newSource); }

}  // namespace rampline::sdk
