#pragma once
// The program joins cross-promotion (a framework library) to the layers above it: the
// connector's consent answers come from the consent service, the store identifier from
// the application metadata service, and the SDK's advert mechanisms take their
// cross-promotion turns from the service's adverts.
namespace rampline::cli {

// Installs the three bridges; they look the services up on every call (the framework may
// restart them).
void InstallCrossPromoBridges();

}  // namespace rampline::cli
