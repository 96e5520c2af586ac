#pragma once
// Purchases through the plug-in: start one, confirm an order's delivery. The
// component on "TavroSDKManager" receives the answers and raises them as events.
#include <string>

#include "services/publisher/SdkComponent.h"
#include "services/publisher/SdkEvent.h"

namespace TavroSDK {

class IAPManager : public SdkComponent<IAPManager> {
 public:
  static constexpr const char* codeStr = "code";
  static constexpr const char* tavroOrderNoStr = "tavroOrderNo";
  static constexpr const char* prodIdStr = "prodId";
  static constexpr const char* errorCodeStr = "errorCode";
  static constexpr const char* errorMsgStr = "errorMsg";


  SdkEvent<std::string, std::string> OnPurchaseSucceedCall;  // order number, product id
  SdkEvent<std::string, std::string> OnPurchaseFailedCall;   // error message, product id
  SdkEvent<> NotifyResultSucceed;
  SdkEvent<std::string, std::string, std::string> NotifyResultFailed;  // message, code, message

  static void BuyProduct(const std::string& productID, const std::string& ext);
  static void NotifyProductResult(const std::string& orderId);

  void onPayCompleteCallback(const std::string& data);
  void onPayCompleteCallbackIOS(const std::string& data);
  void onNotifyResultCallback(const std::string& data);
  void onNotifyResultCallbackIOS(const std::string& data);
};

struct IAPAndroid {
  static void BuyProduct(const std::string& productID, const std::string& ext);
  static void NotifyProductResult(const std::string& orderId);
};

struct IAPIOS {
  static void BuyProduct(const std::string&, const std::string&) {}
  static void NotifyProductResult(const std::string&) {}
};

}  // namespace TavroSDK
