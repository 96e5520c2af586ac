/*
 * Delivers a numbered message to its listeners within the sender's own call. Each id has a linked
 * chain of nodes: registration appends to it, removal unlinks from it, and a post walks it from
 * the head. The dispatch depth is shared by all ids and decides whether an unlinked node is
 * deleted at once or parked until the outermost walk ends. The bus owns the nodes but not the
 * listeners they point to.
 */
#include "Frame/messages/MessageCtrl.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/Log.h"

void IEventLister::RegistEventListen(IEventLister* mono) {
  MessageCtrl::Instance().RegisterEvent(mono, msgIds());
}

void IEventLister::UnRegistEventListen(IEventLister* mono) {
  MessageCtrl::Instance().UnRegistEventListen(mono, msgIds());
}

std::string IEventLister::ToString() const {
  const char* raw = typeid(*this).name();
  int status = 0;
  // The demangled name comes in a malloc buffer, hence `free` as the deleter; on failure the raw
  // type name is used.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(raw);
}

MessageCtrl::MessageCtrl() { dead_.reserve(16); }

MessageCtrl::~MessageCtrl() {
  for (auto& [id, head] : messDic) {
    for (MessageNode* n = head; n;) {
      MessageNode* next = n->next;
      delete n;
      n = next;
    }
  }
  for (MessageNode* n : dead_) delete n;
}

void MessageCtrl::RegisterEvent(IEventLister* mono, const std::vector<uint16_t>& msgids) {
  if (!mono) {
    Log::DebugError("MessageCtrl.RegisterEvent: null listener");
    return;
  }
  for (uint16_t id : msgids) RegisterMes(id, new MessageNode{mono, nullptr, false});
}

void MessageCtrl::RegisterMes(uint16_t msgId, MessageNode* msg) {
  auto it = messDic.find(msgId);
  if (it == messDic.end() || !it->second) {
    messDic[msgId] = msg;
    return;
  }
  MessageNode* last = nullptr;
  for (MessageNode* n = it->second; n; n = n->next) {
    // One pass finds both a duplicate and the tail. A duplicate keeps its old place, and the new
    // node is freed here.
    if (n->listen == msg->listen) {
      Log::DebugError(" 已经被注册过的消息体" + msg->listen->ToString());
      delete msg;
      return;
    }
    last = n;
  }
  last->next = msg;
}

void MessageCtrl::UnRegistEventListen(IEventLister* mono, const std::vector<uint16_t>& msgIds) {
  for (uint16_t id : msgIds) {
    if (messDic.count(id)) {
      RemoveEventListen(mono, id);
    } else {
      Log::Debug("注销的消息不存在 msgid==" + std::to_string(id));
    }
  }
}

void MessageCtrl::RemoveEventListen(IEventLister* mono, uint16_t msgId) {
  auto it = messDic.find(msgId);
  if (it == messDic.end()) return;
  MessageNode* prev = nullptr;
  for (MessageNode* n = it->second; n; prev = n, n = n->next) {
    if (n->listen != mono) continue;
    if (!prev) {
      if (n->next) {
        it->second = n->next;
      } else {
        // An id without listeners loses its entry, so the next post takes the "not registered"
        // path.
        messDic.erase(it);
      }
    } else {
      prev->next = n->next;
    }
    // `n->next` is left as it was: a walk standing on `n` still reaches its old successor.
    Release(n);
    return;
  }
}

void MessageCtrl::Release(MessageNode* node) {
  // The depth counts walks on any id, since an outer walk may be standing on this node while a
  // nested one runs.
  if (dispatchDepth_ > 0) {
    node->removed = true;
    dead_.push_back(node);
  } else {
    delete node;
  }
}

void MessageCtrl::FlushDead() {
  for (MessageNode* n : dead_) delete n;
  dead_.clear();
}

void MessageCtrl::ProcessEvent(const MessageBody& msg) {
  auto it = messDic.find(msg.msgId);
  if (it == messDic.end()) {
    Log::DebugError("没有注册当前ID = " + std::to_string(msg.msgId));
    return;
  }
  // Keeps the depth right even when a handler throws (the throw reaches the sender).
  struct Depth {
    MessageCtrl& bus;
    explicit Depth(MessageCtrl& b) : bus(b) { ++bus.dispatchDepth_; }
    ~Depth() {
      // With a nested post the depth goes 2 to 1 first, and nothing is freed until it reaches 0.
      if (--bus.dispatchDepth_ == 0) bus.FlushDead();
    }
  } depth(*this);

  // The map is read only once, for the head, so a handler may erase this entry or add ids without
  // upsetting the loop.
  for (MessageNode* n = it->second; n; n = n->next) {
    if (n->removed) continue;
    n->listen->ProcessEvent(msg);
  }
}

std::vector<IEventLister*> MessageCtrl::Listeners(uint16_t msgId) const {
  std::vector<IEventLister*> out;
  auto it = messDic.find(msgId);
  if (it == messDic.end()) return out;
  for (MessageNode* n = it->second; n; n = n->next) out.push_back(n->listen);
  return out;
}

void MessageSend::Send(uint16_t msgId, tt::Objects objs) {
  SendMessage(MessageBody{msgId, std::move(objs)});
}

void MessageSend::SendMessage(const MessageBody& msg) { MessageCtrl::Instance().ProcessEvent(msg); }
