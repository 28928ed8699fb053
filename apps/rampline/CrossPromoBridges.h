#pragma once
// The program joins cross-promotion (a framework library) to the privacy layer above
// it: the connector's consent answers come from the consent service, and the store
// identifier from the application metadata service.
namespace rampline::cli {

// Installs both bridges; they look the services up on every call (the framework may
// restart them).
void InstallCrossPromoBridges();

}  // namespace rampline::cli
