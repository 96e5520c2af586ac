/*
 * Carries a view from template request to release. Init asks for the template and InitSuccess
 * finishes the work when the instance arrives. Until then OpenFrom, Close and Dispose at most
 * change m_UIState, which InitSuccess reads to show, hide or release the instance. ViewFactory
 * makes the views from makers registered by name.
 */
#include "Frame/ui/ViewBase.h"

#include <map>

#include "Frame/app/AppConstant.h"
#include "Frame/app/ChangeLayerTool.h"
#include "Frame/app/CommonRoot.h"
#include "Frame/assets/AddressAssetPath.h"
#include "Frame/messages/MessageCtrl.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"

using Utils::Address::AddressMgr;

std::string ViewBase::TemplateKey() const {
  std::string key(Utils::Address::AddressAssetPath::ViewPathHead);
  auto at = key.find("{0}");
  if (at != std::string::npos) key.replace(at, 3, _path());
  return key;
}

namespace {
struct InstantiatorSlot {
  ViewBase::Instantiator fn;
  int gen = -1;
};
// The override is cleared on the first access after the process generation changes.
// SetInstantiator also comes through here, so a new function is stored after the stale one is
// dropped.
InstantiatorSlot& Slot() {
  static InstantiatorSlot s;
  if (s.gen != tt::ProcessState::Generation()) {
    s.fn = nullptr;
    s.gen = tt::ProcessState::Generation();
  }
  return s;
}
}  // namespace

void ViewBase::SetInstantiator(Instantiator f) { Slot().fn = std::move(f); }

void ViewBase::Init(UIViewOpenSucceeCb callback) {
  m_OpenSucceeCb = std::move(callback);
  m_UIState = UIState::Loading;
  // lock() gives null when no shared_ptr owns the view; nothing is requested then, as the
  // completion could not hold it.
  std::shared_ptr<ViewBase> self = weak_from_this().lock();
  if (!self) {
    Log::DebugError(_path() + ": a view must be made by ViewFactory (shared ownership)");
    return;
  }
  // The completion holds the view: a view its controller dropped while loading
  // still gets to release what arrives.
  auto done = [self](tt::GameObject* go) { self->InitSuccess(go); };
  if (auto& f = Slot().fn) m_AddressGObj = f(TemplateKey(), std::move(done));
  else m_AddressGObj = AddressMgr::InstantiateAsync(TemplateKey(), std::move(done));
}

void ViewBase::InitSuccess(tt::GameObject* instance) {
  if (!instance) return;
  auto* rt = dynamic_cast<tt::RectTransform*>(instance->transform());
  if (!rt) Log::DebugError(_path() + ": the template root is not a UI node (it has no \"rect\")");
  _ui = rt;
  instance->transform()->SetParent(_root(), false);

  _UICanvas = instance->GetComponent<tt::Canvas>();
  raycaster = instance->GetComponent<M_GraphicRaycaster>();
  _CanvasRect = _UICanvas ? _UICanvas->rectTransform() : rt;
  if (tt::RectTransform* cr = _CanvasRect.get()) {
    tt::Vector2 size{float(tt::Screen::width), float(tt::Screen::height)};
    // The common root's size takes precedence; the screen size serves only when there is no such
    // root.
    if (auto* root = dynamic_cast<tt::RectTransform*>(CommonRoot::CanvasRectTran.get())) size = root->size();
    cr->setAnchoredPosition({0, 0});
    cr->setSizeDelta(size);
  }

  // Runs before the state is acted on, so nodes and buttons are bound by the time the open
  // callback runs.
  InitCommponent();

  switch (m_UIState) {
    case UIState::ForceDispose:
      Log::Debug(" Dispose");
      if (m_AddressGObj) AddressMgr::DisposeAddressGObj(m_AddressGObj);
      else tt::GameObject::Destroy(instance);
      break;
    case UIState::ForceClosed:
      // Close() hides only an Opened view, so the state passes through Opened to get the instance
      // hidden.
      m_UIState = UIState::Opened;
      Close();
      Log::Debug(" Close");
      break;
    case UIState::Loading: {
      // OpenFrom ignores Loading; from Closed it shows the view and calls back.
      m_UIState = UIState::Closed;
      UIViewOpenSucceeCb cb = m_OpenSucceeCb;
      OpenFrom(cb);
      m_OpenSucceeCb = nullptr;
      break;
    }
    default:
      break;
  }
}

void ViewBase::Show() {
  if (tt::RectTransform* ui = _ui.get()) ChangeLayerTool::ChangeLayer(ui, AppLayers::UI);
  if (auto* r = raycaster.get()) r->setEnabled(true);
  if (tt::RectTransform* cr = _CanvasRect.get()) cr->setAnchoredPosition({0, 0});
}

// Each handle is tested by itself, so a template without a canvas or raycaster still gets the
// steps that apply to it.
void ViewBase::Hide() {
  if (tt::RectTransform* ui = _ui.get()) ChangeLayerTool::ChangeLayer(ui, AppLayers::HideUI);
  if (auto* r = raycaster.get()) r->setEnabled(false);
  if (tt::RectTransform* cr = _CanvasRect.get()) cr->setAnchoredPosition({kHiddenOffset, kHiddenOffset});
}

void ViewBase::OpenFrom(UIViewOpenSucceeCb callback) {
  switch (m_UIState) {
    case UIState::Opened:
      // Opening an already open view also re-arms its one-shot buttons.
      oneShotTaken_ = false;
      if (callback) callback();
      break;
    case UIState::ForceClosed:
      // An open cancels the earlier close while the template is still loading. The callback passed
      // here is not kept; the one in m_OpenSucceeCb runs on arrival.
      m_UIState = UIState::Loading;
      break;
    case UIState::Closed:
      Show();
      // Set before the callback, so that code called from it sees IsOpen() as true.
      m_UIState = UIState::Opened;
      oneShotTaken_ = false;
      if (callback) callback();
      break;
    default:
      break;
  }
}

void ViewBase::Close() {
  switch (m_UIState) {
    case UIState::Opened:
      Hide();
      m_UIState = UIState::Closed;
      break;
    case UIState::Loading:
      m_UIState = UIState::ForceClosed;
      break;
    default:
      break;
  }
}

void ViewBase::Dispose() {
  switch (m_UIState) {
    case UIState::Opened:
    case UIState::Closed:
      if (m_AddressGObj) AddressMgr::DisposeAddressGObj(m_AddressGObj);
      else if (tt::RectTransform* ui = _ui.get()) tt::GameObject::Destroy(ui->gameObject());
      break;
    case UIState::Loading:
    case UIState::ForceClosed:
      // Final: no later open or close leaves this state, so the instance is released when it
      // arrives.
      m_UIState = UIState::ForceDispose;
      break;
    default:
      break;
  }
}

// An empty path means the root. Before the instance arrives the result is null, with no error
// logged.
tt::Transform* ViewBase::FindNode(std::string_view path) const {
  tt::RectTransform* ui = _ui.get();
  if (!ui) return nullptr;
  if (path.empty()) return ui;
  tt::Transform* t = ui->Find(path);
  if (!t) LogMissing(path, "node");
  return t;
}

void ViewBase::LogMissing(std::string_view path, const char* what) const {
  Log::DebugError(_path() + ": no " + what + " at \"" + std::string(path) + "\"");
}

// The flag belongs to the view, not to a button: once one guarded button is accepted, the view's
// others are blocked too.
bool ViewBase::OneShot() {
  if (oneShotTaken_) return false;
  oneShotTaken_ = true;
  return true;
}

bool ViewBase::BindButton(const std::string& path, uint16_t msgId, bool oneShot) {
  auto* btn = Find<tt::Button>(path);
  if (!btn) return false;
  // The button lives in the view's own instance, so a strong reference here would let the listener
  // keep the view alive.
  std::weak_ptr<ViewBase> weak = weak_from_this();
  btn->onClick.AddListener([weak, msgId, oneShot] {
    auto self = weak.lock();
    // Tested before OneShot(), so a press on a closed view does not use up the one accepted press.
    if (!self || !self->IsOpen()) return;  // a hidden or dropped view sends nothing
    if (oneShot && !self->OneShot()) return;
    MessageSend::Send(msgId);
  });
  return true;
}

// The canvas owns the routine, or else the root; with neither, it is not started and an empty id
// comes back.
tt::RoutineId ViewBase::StartRoutine(tt::Routine routine) {
  tt::Component* owner = _UICanvas.get();
  if (!owner && _ui) owner = _ui.get();
  if (!owner) return {};
  return tt::Routines::Start(owner, std::move(routine));
}

// ---- ViewFactory ----

namespace {
// Being local, the map is built on first use, so static initialisers in other files can register
// in any order.
std::map<std::string, ViewFactory::Maker>& Makers() {
  static std::map<std::string, ViewFactory::Maker> m;  // configuration: filled at start-up, never reset
  return m;
}
}  // namespace

// A second registration under the same name replaces the first.
void ViewFactory::Register(const std::string& name, Maker maker) { Makers()[name] = std::move(maker); }

bool ViewFactory::Has(const std::string& name) { return Makers().count(name) != 0; }

std::shared_ptr<ViewBase> ViewFactory::Create(const std::string& name) {
  auto it = Makers().find(name);
  if (it == Makers().end() || !it->second) {
    Log::DebugError("ViewFactory: no view class \"" + name + "\"");
    return nullptr;
  }
  return it->second();
}
