/*
 * Keeps a non-owning pointer to the current host, which CurrentHost needs set first; the default
 * RunChild starts nothing and reports ENOSYS as its error.
 */
#include "platform/machine/host.h"

#include <cerrno>
#include <stdexcept>

#include "platform/machine/exec_error.h"

namespace {
Host* gHost = nullptr;
}

void InstallHost(Host* host) { gHost = host; }

Host& CurrentHost() {
  if (!gHost) throw std::logic_error("no host installed");
  return *gHost;
}

bool HostInstalled() { return gHost != nullptr; }

ChildResult Host::RunChild(const ChildCommand&, const Frame&) {
  ChildResult result;
  result.errorCode = ProgramErrorCode(ENOSYS);
  return result;
}
