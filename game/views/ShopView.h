#pragma once
// The shop page: one gift pack per row of the shop table, in table order, each in
// the layout of its type (standard, special, gold, spacer) with its headline gold,
// its items and its price. Display only: the buy buttons log and sell nothing.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Frame/app/CommonRoot.h"
#include "Frame/assets/AddressMgr.h"
#include "Frame/tables/TXTData.h"
#include "Frame/tables/TXTReadMgr.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/ui/Graphic.h"

namespace game {

// A pack's content text: "id_count" pairs separated by ";", the first the
// headline. Empty entries are skipped; a malformed one is logged and skipped; an id
// repeated in one pack keeps its first count.
struct ShopContent {
  bool hasHead = false;
  int32_t headId = 0;
  int32_t headCount = 0;
  std::vector<std::pair<int32_t, int32_t>> items;  // the other pairs, in content order
};
ShopContent ParseShopContent(const std::string& text, int32_t rowId);

// The layout template of a pack type; "" for a type the shop has no layout for.
std::string GiftLayoutName(int32_t type);

class ShopItem : public std::enable_shared_from_this<ShopItem> {
 public:
  ShopItem(int32_t id, int32_t value) : m_ID(id), m_Value(value) {}
  int32_t m_ID;
  int32_t m_Value;
  tt::Transform* m_Parent = nullptr;
  Utils::Tables::RowPtr<TXTData::TShopIcon> m_TShopIcon;
  tt::Image* ItemIcon = nullptr;
  tt::Text* ItemCount = nullptr;
  bool ModelReady = false;
  void Create();
  void Dispose();
  tt::RectTransform* Rect() const;

 private:
  Utils::Address::AddressGObjPtr m_Obj;
};

class ShopList : public std::enable_shared_from_this<ShopList> {
 public:
  explicit ShopList(Utils::Tables::RowPtr<TXTData::TShop> row);
  tt::Transform* m_Parent = nullptr;
  Utils::Tables::RowPtr<TXTData::TShop> m_Shop;
  int32_t m_GiftType = 0;
  int32_t m_ID = 0;
  int32_t m_Count = 0;
  std::vector<std::pair<int32_t, int32_t>> m_Items;  // id -> count, in content order
  std::vector<std::shared_ptr<ShopItem>> m_ShopItems;
  bool ModelReady = false;
  tt::Text* m_Left = nullptr;
  tt::Text* m_Buy = nullptr;
  tt::Text* m_Coin = nullptr;
  void Create();
  void Dispose();
  bool AllReady() const;
  // Parents the items into the pack's row, side by side.
  void PlaceItems();
  tt::RectTransform* Rect() const;

 private:
  void OnModel(tt::GameObject* go);
  Utils::Address::AddressGObjPtr m_Obj;
  tt::Transform* itemRoot_ = nullptr;
};

class ShopView : public ViewBase {
 public:
  enum Active : int32_t { Loading = 0, RowsRead = 1, Shown = 2 };
  std::string _path() const override { return "ShopView"; }
  tt::Transform* _root() const override { return CommonRoot::FirstUIRoot.get(); }
  UIView _UIType() const override { return UIView::ShopView; }
  void InitCommponent() override;

  std::vector<std::shared_ptr<ShopList>> m_ShopLists;
  tt::Transform* giftParentRoot = nullptr;
  tt::Transform* closeShopBtn = nullptr;
  int32_t m_Active = Loading;

  // Once every pack and item has its model: all parented into the page, top down.
  void ShowWhenReady();
  void DisposeLists();
};

class ShopViewCtrl : public ViewCtrl {
 public:
  UIView _UIType() const override { return UIView::ShopView; }
  std::vector<uint16_t> msgIds() const override { return {ShopMes::shopCloseClick}; }
  void OpenFrom(const tt::Objects& data) override;
  void OpenSuccess() override;
  void CtrlUpdate(float ms) override;
  void ProcessEvent(const MessageBody& msg) override;
  void DisposeFrom(const tt::Objects& data) override;
  ShopView* _View() const { return ViewAs<ShopView>(); }

  bool DoComeBack = false;
  bool FirstOpen = false;
};

}  // namespace game
