#include "services/publisher/ReportManager.h"

#include "engine/core/ProcessState.h"

namespace TavroSDK {

namespace {
tt::ResettableStatic<ReportManager*> g_instance{nullptr};
}

ReportManager* ReportManager::Instance() { return g_instance.get(); }
void ReportManager::Awake() { g_instance = this; }
void ReportManager::OnDestroy() {
  if (g_instance.get() == this) g_instance = nullptr;
}

}  // namespace TavroSDK
