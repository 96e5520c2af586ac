#pragma once
// The analytics reporter. Boot attaches it to the root object; until the
// publisher bridge exists it reports nothing and reaches no address.
#include "engine/scene/Scene.h"

namespace TavroSDK {

enum class UseReportType : int32_t { OldReport = 0, NewReport = 1, ALL = 2 };

class ReportManager : public tt::Component {
 public:
  static ReportManager* Instance();
  static inline UseReportType useReportType = UseReportType::ALL;
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace TavroSDK
