#pragma once
// Registers the app layer's component types with the content registry (once).
namespace rampline::app {
void RegisterAppTypes();
}
