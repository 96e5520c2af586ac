#pragma once
// The message bus: numbered messages posted by views (and a few logic objects) and
// handled synchronously by whoever listens for the number.
//
// Dispatch may change the chains it walks: a handler may post nested messages,
// unregister itself or others, or register new listeners. The walk follows `next`
// from the node it has just served, read after the handler returns, so a node
// removed ahead of the walk is skipped and the node just served still leads to its
// old successor. Nodes unlinked while any dispatch is running are only marked dead
// and freed once the outermost dispatch returns, so the walk never touches freed
// memory. A listener must unregister before it is destroyed.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Frame/messages/MessageIds.h"
#include "engine/core/Box.h"
#include "engine/core/ProcessState.h"

// One posted message; `objs` is empty when the message carries no arguments.
struct MessageBody {
  uint16_t msgId = 0;
  tt::Objects objs;
};

// The listener contract (view controllers implement it).
class IEventLister {
 public:
  virtual ~IEventLister() = default;
  // The ids this listener wants (a fresh array each call).
  virtual std::vector<uint16_t> msgIds() const = 0;
  // Register / unregister `mono` for all of `msgIds()` with the bus.
  virtual void RegistEventListen(IEventLister* mono);
  virtual void UnRegistEventListen(IEventLister* mono);
  virtual void ProcessEvent(const MessageBody& tmpMsg) = 0;
  // Text form used in the bus's log lines; the class name by default.
  virtual std::string ToString() const;
};

struct MessageNode {
  IEventLister* listen = nullptr;
  MessageNode* next = nullptr;
  bool removed = false;  // unlinked during a dispatch, waiting to be freed
};

class MessageCtrl : public tt::Singleton<MessageCtrl> {
 public:
  ~MessageCtrl();

  // Adds `mono` behind the existing listeners of every id, in array order.
  void RegisterEvent(IEventLister* mono, const std::vector<uint16_t>& msgids);
  void UnRegistEventListen(IEventLister* mono, const std::vector<uint16_t>& msgIds);
  // Serves every listener of `msg.msgId`, first to last.
  void ProcessEvent(const MessageBody& msg);

  // Inspection (tests, developer tools).
  bool HasChain(uint16_t msgId) const { return messDic.count(msgId) != 0; }
  // Listeners of one id in chain order.
  std::vector<IEventLister*> Listeners(uint16_t msgId) const;
  int DispatchDepth() const { return dispatchDepth_; }

  // id -> first node of that id's chain.
  std::unordered_map<uint16_t, MessageNode*> messDic;

 private:
  friend class tt::Singleton<MessageCtrl>;
  MessageCtrl();

  void RegisterMes(uint16_t msgId, MessageNode* msg);
  void RemoveEventListen(IEventLister* mono, uint16_t msgId);
  void Release(MessageNode* node);
  void FlushDead();

  int dispatchDepth_ = 0;
  std::vector<MessageNode*> dead_;  // unlinked during dispatch, freed after it
};

// Static front used to post.
class MessageSend {
 public:
  static void Send(uint16_t msgId, tt::Objects objs = {});
  static void SendMessage(const MessageBody& msg);
};
