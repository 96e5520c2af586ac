/*
 * Builds the shop page from two tables and many separately loaded models. InitCommponent reads the
 * icon table, then the shop table, and creates one ShopList per row; each list parses its content
 * when its model arrives and may create ShopItems, which load in turn. Nothing is placed until
 * everything is ready: CtrlUpdate polls ShowWhenReady, which lays the page out once. m_Active
 * moves from Loading through RowsRead to Shown and guards each stage. Disposing the controller
 * releases the lists and their items.
 */
#include "game/views/ShopView.h"

#include <set>
#include <sstream>

#include "Frame/assets/AddressAssetPath.h"
#include "Frame/tables/TXTParse.h"
#include "Frame/ui/UIManager.h"
#include "engine/core/Log.h"
#include "game/views/ViewKit.h"

namespace game {

using Utils::Address::AddressAssetPath;
using Utils::Address::AddressMgr;
using Utils::Tables::TXTReadMgr;

namespace {
constexpr float kListGap = 24;
constexpr float kItemGap = 16;

std::string PriceText(float price) {
  std::ostringstream s;
  // Default stream formatting drops trailing zeros: 6 gives "¥6" and 6.5 gives "¥6.5".
  s << "¥" << price;
  return s.str();
}

// Instantiates a gift-panel template; `done` gets the instance unless `alive` is gone.
template <class Owner>
Utils::Address::AddressGObjPtr Instantiate(const std::string& name, const std::shared_ptr<Owner>& owner,
                                           void (*done)(Owner&, tt::GameObject*)) {
  // A weak reference, so a pending load neither keeps a discarded owner alive nor calls into it.
  std::weak_ptr<Owner> alive = owner;
  return AddressMgr::InstantiateAsync(AddressAssetPath::Format(AddressAssetPath::GiftPath, name),
                                      [alive, done](tt::GameObject* go) {
                                        if (auto o = alive.lock()) done(*o, go);
                                      });
}

tt::RectTransform* RectOf(const Utils::Address::AddressGObjPtr& obj) {
  // Null until the model has arrived, and for a pack that has no layout; the placing loops skip
  // such entries.
  tt::GameObject* go = obj ? obj->Instance() : nullptr;
  return go ? views::RT(go->transform()) : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- content

ShopContent ParseShopContent(const std::string& text, int32_t rowId) {
  using Utils::Tables::ParseInt;
  using Utils::Tables::SplitCells;
  using Utils::Tables::Trim;
  ShopContent out;
  std::set<int32_t> seen;
  // For example "1_500;3_2;;3_9;x_1" gives headline 1 with 500 and the single item 3 with 2: the
  // blank is passed over, the second 3 draws a warning and "x_1" an error.
  for (std::string_view entry : SplitCells(text, ';')) {
    entry = Trim(entry);
    if (entry.empty()) continue;
    auto kv = SplitCells(entry, '_');
    int32_t id = 0, count = 0;
    std::string why;
    // Exactly two non-empty whole numbers are required. A count of zero is accepted, a negative
    // one is not.
    if (kv.size() != 2 || Trim(kv[0]).empty() || Trim(kv[1]).empty() || !ParseInt(Trim(kv[0]), id, why) ||
        !ParseInt(Trim(kv[1]), count, why) || count < 0) {
      Log::DebugError("Tables/Shop " + std::to_string(rowId) + ": \"" + std::string(entry) +
                      "\" is not an id_count pair; skipped");
      continue;
    }
    // The headline's id is in the set too, so repeating it later adds no item. Malformed entries
    // never get here and reserve no id.
    if (!seen.insert(id).second) {
      Log::Warning("Tables/Shop " + std::to_string(rowId) + ": item " + std::to_string(id) +
                   " again; the first count stands");
      continue;
    }
    // The headline is the first valid pair, which need not be the first entry in the text.
    if (!out.hasHead) {
      out.hasHead = true;
      out.headId = id;
      out.headCount = count;
    } else {
      out.items.emplace_back(id, count);
    }
  }
  return out;
}

std::string GiftLayoutName(int32_t type) {
  switch (type) {
    case 0: return "Gift_Stand";
    case 1: return "Gift_Special";
    case 2: return "Gift_Gold";
    case 3: return "Shop_Space";
    default: return "";
  }
}

// ---------------------------------------------------------------- one item

void ShopItem::Create() {
  // shared_from_this needs a shared_ptr owner to exist already, so loading starts here and not in
  // the constructor.
  m_Obj = Instantiate<ShopItem>("ShopItem", shared_from_this(), [](ShopItem& self, tt::GameObject* go) {
    tt::Transform* t = go->transform();
    auto find = [t](const char* path) -> tt::GameObject* {
      tt::Transform* c = t->Find(path);
      return c ? c->gameObject() : nullptr;
    };
    if (tt::GameObject* icon = find("ItemIcon")) self.ItemIcon = icon->GetComponent<tt::Image>();
    if (tt::GameObject* count = find("Image/Text")) self.ItemCount = count->GetComponent<tt::Text>();
    // InitCommponent requests the shop rows only after the icon table has been delivered, so the
    // cached copy is expected here. A missing table is treated like a missing row.
    auto icons = TXTReadMgr<TXTData::TShopIcon>::Cached(std::string(AddressAssetPath::ShopIconPath));
    self.m_TShopIcon = icons ? icons->Find(self.m_ID) : nullptr;
    if (!self.m_TShopIcon)
      Log::DebugError("Tables/ShopIcon: no row for item " + std::to_string(self.m_ID));
    else if (self.ItemIcon && !self.ItemIcon->SetSpriteByName("Aims/" + self.m_TShopIcon->IconName))
      Log::DebugError("Tables/ShopIcon: no sprite \"" + self.m_TShopIcon->IconName + "\" in Aims");
    views::SetText(self.ItemCount, "x" + std::to_string(self.m_Value));
    // Set even when the icon or its row is missing, because one item that never became ready would
    // hold back the whole page.
    self.ModelReady = true;
  });
}

void ShopItem::Dispose() {
  if (m_Obj) AddressMgr::DisposeAddressGObj(m_Obj);
  // Clearing the handle makes a second Dispose do nothing and lets Rect return null.
  m_Obj = nullptr;
}

tt::RectTransform* ShopItem::Rect() const { return RectOf(m_Obj); }

// ---------------------------------------------------------------- one pack

ShopList::ShopList(Utils::Tables::RowPtr<TXTData::TShop> row) : m_Shop(std::move(row)) { m_GiftType = m_Shop->Type; }

void ShopList::Create() {
  const std::string layout = GiftLayoutName(m_GiftType);
  if (layout.empty()) {
    Log::DebugError("Tables/Shop " + std::to_string(m_Shop->ID) + ": no layout for pack type " +
                    std::to_string(m_GiftType) + "; not shown");
    // Counts as ready although nothing loads, so the other packs still appear; Rect stays null and
    // ShowWhenReady leaves no gap for it.
    ModelReady = true;
    return;
  }
  m_Obj =
      Instantiate<ShopList>(layout, shared_from_this(), [](ShopList& self, tt::GameObject* go) { self.OnModel(go); });
}

void ShopList::OnModel(tt::GameObject* go) {
  // Covers the pack's own model only. AllReady also waits for the items, which are added further
  // down in this same call.
  ModelReady = true;
  if (m_GiftType == 3) return;  // a spacer is its layout alone
  tt::Transform* t = go->transform();
  auto text = [t](const char* path) -> tt::Text* {
    tt::Transform* c = t->Find(path);
    return c ? c->gameObject()->GetComponent<tt::Text>() : nullptr;
  };
  const ShopContent content = ParseShopContent(m_Shop->Content, m_Shop->ID);
  m_ID = content.headId;
  m_Count = content.headCount;
  m_Items = content.items;
  if (tt::Transform* buy = t->Find("Btn_Buy"))
    if (auto* b = buy->gameObject()->GetComponent<tt::Button>())
      b->onClick.AddListener([id = m_Shop->ID] { Log::Debug("___Buy:" + std::to_string(id)); });
  m_Buy = text("Btn_Buy/Text");
  m_Coin = text("Coin/Text");
  views::SetText(m_Buy, PriceText(m_Shop->Price));
  views::SetText(m_Coin, std::to_string(m_Count));
  // Type 2, the gold layout, gets no name text, so m_Left stays null there.
  if (m_GiftType != 2) {
    m_Left = text("Left");
    views::SetText(m_Left, m_Shop->Name);
  }
  itemRoot_ = t->Find("Scroll View/Viewport/Content");
  // The headline is not in m_Items: "1_500;3_2" holds one item and makes no tiles, "1_500;3_2;4_1"
  // makes two.
  if (m_Items.size() < 2) return;  // a single item is told by the headline and the name
  for (auto [id, count] : m_Items) {
    auto item = std::make_shared<ShopItem>(id, count);
    // Only noted here; the item is attached to the row in PlaceItems, once everything has loaded.
    item->m_Parent = itemRoot_;
    m_ShopItems.push_back(item);
    item->Create();
  }
}

bool ShopList::AllReady() const {
  if (!ModelReady) return false;
  for (auto& i : m_ShopItems)
    if (!i->ModelReady) return false;
  return true;
}

void ShopList::PlaceItems() {
  // x is the left edge of the next item. Two items 100 wide are placed at 50 and 166 and leave x
  // at 232; taking off the last gap of 16 makes the row 216 wide.
  float x = 0;
  for (auto& item : m_ShopItems) {
    tt::RectTransform* rt = item->Rect();
    if (!rt || !item->m_Parent) continue;
    rt->SetParent(item->m_Parent, false);
    rt->setAnchors({0, 0.5f}, {0, 0.5f});  // left to right from the row's start
    const float w = rt->sizeDelta().x;
    rt->setAnchoredPosition({x + w / 2, 0});
    x += w + kItemGap;
  }
  // With no items x is 0, and the lower bound keeps the width from becoming -16.
  if (auto* content = views::RT(itemRoot_))
    content->setSizeDelta({std::max(0.0f, x - kItemGap), content->sizeDelta().y});
}

void ShopList::Dispose() {
  // Items go before the pack, since PlaceItems has put them below the pack's own object.
  for (auto& i : m_ShopItems) i->Dispose();
  m_ShopItems.clear();
  if (m_Obj) AddressMgr::DisposeAddressGObj(m_Obj);
  m_Obj = nullptr;
}

tt::RectTransform* ShopList::Rect() const { return RectOf(m_Obj); }

// ---------------------------------------------------------------- the page

void ShopView::InitCommponent() {
  views::LoadViewAtlases();
  giftParentRoot = FindNode("Scroll View/Viewport/Content");
  closeShopBtn = FindNode("Title/Image/Button");
  BindButton("Title/Image/Button", ShopMes::shopCloseClick, true);
  // The tables may arrive after the page is gone, so both callbacks hold it weakly.
  std::weak_ptr<ViewBase> alive = shared_from_this();
  // The icons first, so every item finds its row when it arrives.
  TXTReadMgr<TXTData::TShopIcon>::GetData(std::string(AddressAssetPath::ShopIconPath), [alive](const auto&) {
    TXTReadMgr<TXTData::TShop>::GetData(std::string(AddressAssetPath::ShopPath), [alive](const auto& rows) {
      auto self = std::static_pointer_cast<ShopView>(alive.lock());
      // Rows are taken only in the Loading state, so a repeated delivery cannot add the packs
      // twice.
      if (!self || self->m_Active != Loading) return;
      for (const auto& row : rows) {
        auto list = std::make_shared<ShopList>(row);
        list->m_Parent = self->giftParentRoot;
        self->m_ShopLists.push_back(list);
        list->Create();
      }
      // Set after all lists exist, so ShowWhenReady cannot lay out a partly filled page. An empty
      // table also gets here and gives an empty page.
      self->m_Active = RowsRead;
    });
  });
}

void ShopView::ShowWhenReady() {
  // Called on every update; before the rows are read, and again after the page is laid out, it
  // returns at once.
  if (m_Active != RowsRead) return;
  for (auto& l : m_ShopLists)
    if (!l->AllReady()) return;
  // y is the depth used so far. Two packs 300 high are placed at -150 and -474, and the page
  // becomes 648 high, with a gap of 24 left below the last.
  float y = 0;
  for (auto& l : m_ShopLists) {
    tt::RectTransform* rt = l->Rect();
    if (!rt || !giftParentRoot) continue;
    rt->SetParent(giftParentRoot, false);
    rt->setAnchors({0.5f, 1}, {0.5f, 1});  // top down from the page's start
    const float h = rt->sizeDelta().y;
    rt->setAnchoredPosition({0, -(y + h / 2)});
    y += h + kListGap;
    l->PlaceItems();
  }
  if (auto* content = views::RT(giftParentRoot)) content->setSizeDelta({content->sizeDelta().x, y});
  m_Active = Shown;
}

void ShopView::DisposeLists() {
  for (auto& l : m_ShopLists) l->Dispose();
  m_ShopLists.clear();
}

// ---------------------------------------------------------------- controller

void ShopViewCtrl::OpenFrom(const tt::Objects& data) {
  // Both flags are stored before the base class goes on with opening, because OpenSuccess uses
  // FirstOpen to show or hide the close button.
  DoComeBack = tt::BoxBool(data, 0);
  FirstOpen = tt::BoxBool(data, 1);
  ViewCtrl::OpenFrom(data);
}

void ShopViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  NeedUpdate = true;
  if (ShopView* v = _View()) views::SetActive(v->closeShopBtn, FirstOpen);
}

void ShopViewCtrl::CtrlUpdate(float) {
  if (ShopView* v = _View()) v->ShowWhenReady();
}

void ShopViewCtrl::ProcessEvent(const MessageBody& msg) {
  ShopView* v = _View();
  if (msg.msgId != ShopMes::shopCloseClick || !v || !v->IsOpen()) return;
  views::ClickSound();
  UIManager<ShopViewCtrl>::CloseFrom();
}

void ShopViewCtrl::DisposeFrom(const tt::Objects& data) {
  // The packs are released before the base class disposes of the view, while the lists can still
  // be reached through it.
  if (ShopView* v = _View()) v->DisposeLists();
  ViewCtrl::DisposeFrom(data);
}

}  // namespace game
