#pragma once
#include <string>

/// The choice of the networked online services: when the deployment settings
/// name an OpenID Connect provider ("oidcIssuer"), the run's sign-in, cloud
/// and picture services are the networked ones, built from those settings.
namespace NetworkedServices {

/// Installs the networked services when the loaded settings ask for them.
/// Returns false when they do not (the local services are the run's then).
/// A networked setup with a missing or bad setting fills `error` (the run
/// stops with it) and installs nothing.
bool InstallIfConfigured(std::string& error);
/// Removes them again (joins their threads); nothing when not installed.
void Remove();

}  // namespace NetworkedServices
