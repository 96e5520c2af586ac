/*
 * Starts purchases and delivery confirmations on the platform's plug-in, and turns the answers
 * that come back as text into events. Requests go out through static methods to the class chosen
 * at compile time; answers arrive in the callbacks, which parse them into a dictionary and raise
 * success or failure by its code.
 */
#include "services/publisher/IAPManager.h"

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "services/publisher/PlugCall.h"
#include "services/publisher/Util.h"

namespace TavroSDK {

namespace {
#ifdef TT_PLATFORM_IOS
using Platform = IAPIOS;
#else
using Platform = IAPAndroid;
#endif
}  // namespace


void IAPManager::BuyProduct(const std::string& productID, const std::string& ext) { Platform::BuyProduct(productID, ext); }
void IAPManager::NotifyProductResult(const std::string& orderId) { Platform::NotifyProductResult(orderId); }

void IAPManager::onPayCompleteCallback(const std::string& data) {
  CallbackDic dic;
  // AnswerCode also fills dic, so the fields are read after it. "0" is success and "-1" failure;
  // other codes raise nothing.
  const std::string code = Util::AnswerCode(data, codeStr, "购买回调Code: ", dic);
  if (code == "0") {
    OnPurchaseSucceedCall.Raise(Util::Get(dic, tavroOrderNoStr), Util::Get(dic, prodIdStr));
  } else if (code == "-1") {
    OnPurchaseFailedCall.Raise(Util::Get(dic, errorMsgStr), Util::Get(dic, prodIdStr));
  }
}

void IAPManager::onPayCompleteCallbackIOS(const std::string& data) { onPayCompleteCallback(data); }

void IAPManager::onNotifyResultCallback(const std::string& data) {
  CallbackDic dic;
  const std::string code = Util::AnswerCode(data, codeStr, "通知平台回调Code: ", dic);
  if (code == "0") {
    NotifyResultSucceed.Raise();
  } else if (code == "-1") {
    const std::string message = Util::Get(dic, errorMsgStr);
    // The message fills both the first and the third argument, around the code.
    NotifyResultFailed.Raise(message, Util::Get(dic, errorCodeStr), message);
  }
}

void IAPManager::onNotifyResultCallbackIOS(const std::string& data) { onNotifyResultCallback(data); }

void IAPAndroid::BuyProduct(const std::string& productID, const std::string& ext) {
  // Plug runs the lambda before it returns, so the captured references are still valid.
  detail::Plug([&](ITavroSDKPlug& p) { p.buyProduct(productID, ext); });
}

void IAPAndroid::NotifyProductResult(const std::string& orderId) {
  detail::Plug([&](ITavroSDKPlug& p) { p.notifyProductResult(orderId); });
}

}  // namespace TavroSDK
