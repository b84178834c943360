/*
 * Holds one Host pointer, which InstallHost sets and CurrentHost needs, throwing std::logic_error
 * while it is null.
 */
#include "platform/host.h"

#include <stdexcept>

namespace {
Host* gHost = nullptr;
}

void InstallHost(Host* host) { gHost = host; }

Host& CurrentHost() {
  if (!gHost) throw std::logic_error("no host installed");
  return *gHost;
}

bool HostInstalled() { return gHost != nullptr; }
