#include "services/server/NetSend.h"

#include "engine/core/ProcessState.h"

namespace {
tt::ResettableStatic<NetSend*> g_instance{nullptr};
}

NetSend* NetSend::Instace() { return g_instance.get(); }
void NetSend::Awake() { g_instance = this; }
void NetSend::OnDestroy() {
  if (g_instance.get() == this) g_instance = nullptr;
}
